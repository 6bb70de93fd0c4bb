// The tokens of Algol 68 code as the lexer sees it, for the hints' scans
// of words (openers and their closers, the unit before a missing
// separator, how a bold word stands), which need the lexer's errors and
// formats as tokens too: comments, pragmats and blanks left out, the parts
// of a name written with blanks ("max int") joined into one.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace a68 {

enum class CodeTokenKind {
    Keyword,          // BEGIN, IF, PROC, MODE ...
    Mode,             // INT, REAL, STRING ...
    PreludeOperator,  // ABS, OVER, UPB ...
    BoldWord,         // a user's mode or operator
    Identifier,
    Number,
    String,
    Format,
    Operator,  // a run of operator bytes (:= +:= <=), but ; and , alone
    Bracket,   // one bracket or bar
    Error,     // what a68g rejects (a stray byte, a string cut off)
};

struct CodeToken {
    CodeTokenKind kind = CodeTokenKind::Error;
    // The token's bytes (a joined name with its blanks), not a copy: valid
    // while the text they came from is.
    QByteArray text;
    qsizetype start = 0;  // byte positions in the text
    qsizetype end = 0;
    int line = 1;  // 1-based; lines end after LF (or CR LF), as in A68gDiagnostic
};

// The text's tokens from the styles the lexer gave it, one a byte.
std::vector<CodeToken> codeTokens(const QByteArray& text, const std::uint8_t* styles);

}  // namespace a68
