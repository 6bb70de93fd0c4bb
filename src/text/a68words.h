// The bold words a68g 3.1.2 knows under upper stropping: its 83 reserved
// words (mode words among them), DOUBLE and QUAD, and the bold operators its
// standard prelude declares. Any other bold word is a user's mode or
// operator indicant.
#pragma once

#include "text/a68lexer.h"

#include <cstdint>
#include <vector>

namespace a68 {

// How a bold word acts on the lexer beyond its style.
enum class BoldRole : std::uint8_t {
    Plain,
    Go,           // GO, which turns a following TO into part of GOTO
    CommentCo,    // CO: a comment up to the next letters CO
    CommentWord,  // COMMENT: a comment up to the next letters COMMENT
    PragmatPr,    // PR: a pragmat up to the next letters PR
    PragmatWord,  // PRAGMAT: a pragmat up to the next letters PRAGMAT
};

struct BoldWordInfo {
    Style style = Style::BoldWord;
    Structure token = Structure::None;
    BoldRole role = BoldRole::Plain;
};

// Classifies the bold word text[0, length), given without the trailing
// underscores a68g drops from it.
BoldWordInfo classifyBoldWord(const char* text, int length);

// The reserved words and mode words a program can write, for completion:
// the table's words of those two styles, in its order.
std::vector<const char*> reservedBoldWords();

}  // namespace a68
