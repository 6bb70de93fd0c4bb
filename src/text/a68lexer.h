// The Algol 68 lexing core: reads source text the way a68g 3.1.2 does under
// its default upper stropping and gives one style per byte, line by line.
//
// A line is lexed on its own from the state at its start and yields the state
// at its end, so a caller stores one int per line (Scintilla's line state)
// and can restart at any line. The state carries what runs over a line end:
// the three comment forms, both pragmat forms, a string continued by a `\`
// at the line end, and format texts with the code inside their n(...),
// f(...), g(...) and h(...) items (a string or comment may sit in either).
//
// Limits, where a68g reads further than one line: a `\` line join is only
// followed inside a string (a bold word or a comment closer split by a join
// is not joined, nor a string inside a pragmat); blanks inside a number are
// followed within a line only, as are the blanks that a68g drops inside an
// identifier.
#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace a68 {

// What a byte is drawn as. The values fit a style byte of Scintilla's.
enum class Style : std::uint8_t {
    Default,          // blanks and line ends
    Keyword,          // a reserved bold word: BEGIN, IF, MODE, SKIP ...
    Mode,             // INT, REAL, STRING ... and DOUBLE, QUAD
    PreludeOperator,  // a bold operator of the standard prelude: ABS, OVER, UPB ...
    BoldWord,         // any other bold word: a user mode or operator
    Identifier,
    Number,           // INT, REAL and BITS denotations (16rff)
    String,
    Comment,          // # ... #, CO ... CO, COMMENT ... COMMENT
    Pragmat,          // PR ... PR, PRAGMAT ... PRAGMAT
    Format,           // $ ... $, apart from the strings, comments and code inside
    Operator,         // operator symbols and punctuation: + := , ; ..
    Bracket,          // ( ) [ ] { } | |:
    Error,            // what a68g rejects: a string cut off by the line end,
                      // a stray apostrophe, a non-ASCII byte outside text ...
};
inline constexpr int StyleCount = 14;

// The words and symbols that open, continue or close a construct, as the
// pair matcher sees them. Keywords inside format texts are not reported,
// nor the TO of GO TO; brackets and bars are reported everywhere outside
// comments, pragmats and strings, and `$` as it opens or closes a format.
enum class Structure : std::uint8_t {
    None,
    Begin, End,
    If, Then, Elif, Else, Fi,
    Case, In, Ouse, Out, Esac,
    For, From, By, To, Downto, While, Do, Until, Od,
    Code, Edoc,
    OpenParen, CloseParen, Bar, BarColon,
    OpenBracket, CloseBracket, OpenBrace, CloseBrace,
    FormatOpen, FormatClose,
};

// Receives the structural tokens of a line, in order; start and end are
// byte offsets into the line. A format text's depth (0 outside one, 1 in
// its text, 2 in the code of one of its items, and so on) is told as it
// changes, with the offset the byte that changes it ends at.
class StructureSink {
public:
    virtual void token(Structure token, int start, int end) = 0;
    virtual void formatDepth(int end, int depth)
    {
        Q_UNUSED(end);
        Q_UNUSED(depth);
    }
    // A string painted as one but inside a pragmat: part of the pragmat's
    // text, not a denotation of the program.
    virtual void pragmatString(int start, int end)
    {
        Q_UNUSED(start);
        Q_UNUSED(end);
    }

protected:
    ~StructureSink() = default;
};

// The state at the start of a text's first line (where `#!` starts a line
// that a68g skips). Every other line starts with the end state of the line
// before it.
inline constexpr int TextStartState = 1;

struct LineResult {
    int endState = 0;
    // Fold regions (BEGIN...END, IF...FI, CASE...ESAC, a loop from its
    // first header word, FOR ... or DO alone, to OD, and a comment over
    // several lines) that the line closes, of those open at its
    // start, and then opens and leaves open at its end. A region opened and
    // closed within the line counts neither way, and `FI; IF x THEN` counts
    // one of each. A comment from the lines before that ends in this line is
    // counted apart, in foldClosesAfter: the line with a clause's closing
    // word stays outside the clause's region (a folded IF shows its FI),
    // while a comment's last line belongs to the comment. The fold level
    // after the line is the level before it, minus foldCloses, plus
    // foldOpens, minus foldClosesAfter.
    int foldCloses = 0;
    int foldOpens = 0;
    int foldClosesAfter = 0;
};

// Lexes one line: `line` holds its bytes with its line end (CR LF, LF, CR or
// none), `styles` receives one Style per byte of it (line.size() bytes).
// `startState` is TextStartState for the first line and the previous line's
// endState after that; any other int is read as some valid state.
LineResult lexLine(QByteArrayView line, int startState, std::uint8_t* styles, StructureSink* tokens = nullptr);

// Lexes a whole text from its start, line by line as Scintilla splits it,
// carrying the state between lines in full rather than as an int: the
// reference that lexing line by line through stored states must equal.
void lexText(QByteArrayView text, std::uint8_t* styles);

// What a state is inside of at a line end: for callers that care whether the
// next line starts inside a comment, a string and so on.
// Error: inside what a68g rejects (a string cut off by the line end, a
// stray byte), which no state is inside of.
enum class Context : std::uint8_t { Code, Comment, Pragmat, String, Format, Error };
Context contextOf(int state);
// The format depth a state is at (see StructureSink::formatDepth).
int formatDepthOf(int state);

}  // namespace a68
