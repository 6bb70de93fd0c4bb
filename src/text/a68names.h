// The program's own names, read from its text without a68g: declarations
// (identifiers and variables with their modes, procedures with their
// parameters and result, modes, operators, priorities, labels, loop
// counters) and the ranges they are visible in (serial and enclosed
// clauses, the parts of conditional, case and loop clauses, routine texts).
// The text is read with the lexing core under upper stropping, as the
// highlighter reads it; a text that is unfinished (unbalanced brackets, a
// half-typed declaration, an open string or comment) gives what can be read
// up to there, its open ranges running to the end of the text.
//
// A name is visible in the whole of the range it is declared in, before its
// declaration too (a mode used before it is declared), and in the ranges
// inside that, unless one of them declares the same name again.
#pragma once

#include "text/a68lexer.h"
#include "text/a68sourcelines.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <utility>
#include <vector>

namespace a68 {

enum class NameKind : std::uint8_t {
    Identifier,  // an identity declaration: INT n = 3
    Variable,    // INT n := 3, INT n
    Procedure,   // PROC f = (INT a) INT: ...
    Parameter,   // a routine text's formal parameter
    LoopCounter, // FOR i
    Label,
    Mode,
    Operator,
    Priority,
};

struct Declaration {
    NameKind kind = NameKind::Identifier;
    QByteArray name;  // an identifier without its blanks; a bold word or symbol
    // The mode: REF INT for a variable, PROC (INT, REAL) INT for a
    // procedure, what a mode stands for, an operator's PROC mode, a
    // priority's digit. Empty for a label.
    QByteArray mode;
    // A routine's parameters as written (`INT a`), or the parameter modes
    // of a PROC mode; hasParameters tells a `PROC INT` apart from a
    // mode with no list.
    QByteArrayList parameters;
    QByteArray result;
    bool isProc = false;
    qsizetype position = 0;  // the name's first byte
    int line = 0;            // 0-based
    int range = 0;
};

// One range: [start, end) of the text, inside its parent (-1 for the
// whole text's).
struct NameRange {
    qsizetype start = 0;
    qsizetype end = 0;
    int parent = -1;
};

// A word of the text as the analysis reads it.
struct NameToken {
    enum Kind : std::uint8_t {
        Identifier, Bold, OperatorSymbol, Open, Close, Comma, Semicolon, Colon, Equals, Becomes, Bar, BarColon,
        Number, String, Other
    };
    // The bold words the analysis looks for, told apart once when read.
    enum Word : std::uint8_t { NoWord, Long, Short, Ref, Flex, Struct, Union, Proc, Loc, Heap, ModeWord, Prio, Op, Exit };
    Kind kind = Other;
    char bracket = 0;  // ( ) [ ] { } for Open and Close
    Word word = NoWord;
    Token structure = Token::None;  // a bold word's part in a construct (BEGIN, THEN ...)
    Style style = Style::Default;   // a bold word's: Keyword, Mode, PreludeOperator or BoldWord
    int line = 0;      // 0-based, of the token's start
    qsizetype start = 0;
    qsizetype end = 0;
};

// Reads one line's words into `out`: `line`, line number `lineNumber`,
// starts `base` bytes into the text; returns the lexer state at its end.
int readNameTokens(QByteArrayView line, int lineNumber, qsizetype base, int startState, std::vector<NameToken>& out);

class NameIndex {
public:
    NameIndex() = default;
    // Reads the whole text (lines end as in Scintilla: LF, CR LF or CR).
    explicit NameIndex(QByteArrayView text) { read(text); }
    // Reads a text anew, in the room the last one took.
    void read(QByteArrayView text);

    const std::vector<NameRange>& ranges() const { return m_ranges; }
    const std::vector<Declaration>& declarations() const { return m_declarations; }
    const std::vector<NameToken>& tokens() const { return m_tokens; }

    // The innermost range holding a position.
    int rangeAt(qsizetype position) const;
    // Everything visible at a position, innermost range first; a name
    // declared again inside hides the outer one. Every visible declaration
    // of an operator is listed, with the priorities.
    QList<const Declaration*> visibleAt(qsizetype position) const;
    // The declaration a name used at a position refers to, or nullptr.
    // Identifiers are compared without blanks; `bold` looks among modes,
    // operators and priorities instead of identifiers and labels.
    const Declaration* resolve(QByteArrayView name, qsizetype position, bool bold) const;
    // Every visible declaration of an operator symbol or bold operator,
    // its priorities included.
    QList<const Declaration*> operatorsAt(QByteArrayView symbol, qsizetype position) const;
    // The token holding a position (or ending right at it), or -1.
    int tokenAt(qsizetype position) const;
    // A token's text, identifiers without blanks.
    QByteArray tokenText(int token) const;

    // Follows an edit of the text that keeps its structure: letters, digits
    // and underscores typed or deleted inside one identifier that stays an
    // identifier (the name being typed). Everything after it moves; the
    // identifier, and a declaration it names, take the new text. False,
    // changing nothing, for any other edit: read the text again then.
    // `position` and `removed` are in the text as the index has it.
    bool applyEdit(qsizetype position, qsizetype removed, QByteArrayView inserted);

private:
    friend class NameParser;
    // Where the signature of the procedure a parameter belongs to lists it
    // as written; null when that cannot be told.
    QByteArray* signatureEntry(size_t parameter);

    QByteArray m_text;  // a copy: the index outlives the editor's buffer
    std::vector<NameRange> m_ranges;
    std::vector<Declaration> m_declarations;
    std::vector<std::vector<int>> m_rangeDeclarations;
    std::vector<NameToken> m_tokens;
    // The tokens [first, last) each mode text was written from: a name in
    // one (a field's) is in a declaration's mode too.
    std::vector<std::pair<int, int>> m_modeSpans;  // sorted
    std::vector<int> m_modeSpanReach;              // the furthest last of the spans up to each
};

// A call being written at a position: the name of the procedure whose
// bracket is open there and which of its parameters is being typed.
struct CallAt {
    QByteArray name;        // empty when the position is in no call
    qsizetype nameStart = -1;
    qsizetype open = -1;    // the call's opening bracket
    int argument = 0;       // 0-based
};
// Looks back from `position` over at most `maxLines` lines, through nested
// brackets and displays: `print ((x, |` is in print's first argument.
CallAt callAt(const SourceLines& lines, qsizetype position, int maxLines = 40);

}  // namespace a68
