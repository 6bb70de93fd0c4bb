// A piece of an analysed text: whole lines, each with the lexer's state at
// its start, their tokens while they are kept, and what the name analysis
// found in them. Positions inside a piece count from its start, so that an
// edit moves nothing after it but the pieces' starts.
#pragma once

#include "text/a68lexer.h"
#include "text/a68tokens.h"
#include "text/nameparse.h"

#include <cstdint>
#include <vector>

namespace a68 {

// The fold regions a line closes and opens (see LineResult).
struct LineFold {
    std::uint8_t closes = 0;
    std::uint8_t opens = 0;
    std::uint8_t closesAfter = 0;
};

struct StoredToken {
    int start = 0;  // from the piece's start
    int end = 0;
    int line = 0;   // from the piece's first line
    TokenKind kind = TokenKind::Other;
    Style style = Style::Default;
    Structure structure = Structure::None;
    BoldWord word = BoldWord::None;
    char bracket = 0;
    bool formatAfter = false;
};

struct Chunk {
    qsizetype length = 0;
    // Each line that starts in the piece, from its start; the first is 0.
    std::vector<int> lineStarts;
    bool scanned = false;  // lineStarts are those of the text now
    std::vector<int> states;  // the lexer's state at each line's start
    std::vector<LineFold> folds;
    int endState = 0;
    bool lexed = false;  // states (past the first), folds and endState as lexing from states[0] gives
    std::vector<StoredToken> tokens;
    bool hasTokens = false;  // the tokens are kept (they may be let go and lexed again)
    std::uint64_t lastUse = 0;
    // The bold words the piece declares as operators or priorities, and as
    // modes, as a first look finds them.
    std::vector<QByteArray> operatorWords;
    std::vector<QByteArray> modeWords;
    PieceNames names;
    int order = 0;  // the piece's number in its text, kept by the name analysis
};

}  // namespace a68
