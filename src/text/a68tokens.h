// The tokens of Algol 68 text, from one pass of the lexing core over a
// line: every run the lexer styles as something (comments, pragmats and
// format texts too), the parts of a name written with blanks ("max int")
// joined into one, operator runs cut into the symbols a68g reads, and each
// word or bracket of a construct a token of its own with its part in the
// construct. Blanks and line ends are no tokens.
#pragma once

#include "text/a68lexer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace a68 {

enum class TokenKind : std::uint8_t {
    // Program text.
    Identifier,
    Bold,            // a bold word: reserved, a mode, an operator
    OperatorSymbol,  // + <= +:= =: ... (a68g's symbols, with an assigning tail)
    Open,            // ( [ {
    Close,           // ) ] }
    Comma,
    Semicolon,
    Colon,
    Equals,   // = alone
    Becomes,  // :=
    Bar,      // |
    BarColon, // |:
    Number,
    String,
    Other,  // . .. and the like
    // Not program text: the analysis of names passes these over.
    Format,   // $ ... $ and what stands in it, apart from the code of its items
    Comment,  // a comment, or a run of them
    Pragmat,
    Error,    // what a68g rejects: a stray byte, a string cut off by the line end
};

// The bold words the name analysis looks for, told apart once when read.
enum class BoldWord : std::uint8_t {
    None, Long, Short, Ref, Flex, Struct, Union, Proc, Loc, Heap, Mode, Prio, Op, Exit, Of, Go, Goto, Skip, Nil,
    True, False, Empty, Is, Isnt, At, Par,
};

struct Token {
    qsizetype start = 0;  // byte positions in the text
    qsizetype end = 0;
    int line = 0;         // 0-based, of the token's start
    TokenKind kind = TokenKind::Other;
    Style style = Style::Default;          // the lexer's style of its first byte
    Structure structure = Structure::None; // its part in a construct, as the pair matcher reads it
    BoldWord word = BoldWord::None;
    char bracket = 0;          // ( ) [ ] { } for Open and Close
    bool formatAfter = false;  // the text right after it is inside a format text

    // Program text (as the name analysis reads it), not a comment,
    // pragmat, format text or error.
    bool isCode() const { return kind < TokenKind::Format; }
    qsizetype length() const { return end - start; }
};

// Lexes one line (its bytes with its line end) from `startState`, once,
// and appends its tokens to `out`, their positions `base` bytes on and on
// line `lineNumber`. `styles` is room the caller keeps between calls; it
// holds the line's styles afterwards.
LineResult lexTokens(QByteArrayView line, qsizetype base, int lineNumber, int startState, std::vector<Token>& out,
                     std::vector<std::uint8_t>& styles);

// A token's text from its bytes: an identifier's without the blanks a68g
// drops inside it.
QByteArray tokenText(const Token& token, QByteArrayView bytes);

}  // namespace a68
