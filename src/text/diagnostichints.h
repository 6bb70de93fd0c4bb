// What a learner can read under a68g's own message: a hint in plain words
// for the reports met most, the spot where the learner probably has to act
// when a68g points elsewhere, the names that may have been meant, and an
// edit that fixes the fault where that is certain enough.
//
// A report the hints do not understand gets none: better nothing than a
// wrong hint. Any diagnostic with any text gives a hint or none, never a
// crash, and every place and edit lies inside the text.
#pragma once

#include "text/a68gdiagnostics.h"
#include "text/namecandidates.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

enum class HintKind {
    MissingSeparator,
    UndeclaredName,
    UndeclaredMode,  // a bold word a68g did not find: a mode, or (not as a declarer) a mode or operator
    CannotCoerce,
    UnclosedOpener,
    ExtraCloser,
    UnterminatedString,
    UnterminatedComment,
    UnworthyCharacter,
    BadDenotation,
    HidesPrelude,
    HidesDeclaration,
    UnusedName,
    DivisionByZero,
    IndexOutOfBounds,
    Uninitialised,
    StackOverflow,
    EndOfInput,
    TimeLimit,
    OutOfMemory,  // a68g's heap was too small, for the program's text or for what it made as it ran
    // A learner's slips (learnerhints.h).
    LowerCaseBoldWords,
    ForeignOperator,   // == != && || <> where Algol 68 writes = /= AND OR
    RowOfValues,       // print (a, b) for print ((a, b))
    ArgumentCount,
    ConstantAssigned,
    StringPlusNumber,
    SingleQuotes,
    LettersForNumber,  // at run time, what was typed where a number is read
};

// A place in the text: as in A68gDiagnostic, a 1-based line and character
// column, and the 0-based byte offset within the line.
struct TextPlace {
    int line = 0;
    int column = 0;
    int byteOffset = 0;
    friend bool operator==(const TextPlace& a, const TextPlace& b)
    {
        return a.line == b.line && a.column == b.column && a.byteOffset == b.byteOffset;
    }
};

// One edit of the text: `removed` bytes from `position` (a byte position in
// the whole text) give way to `inserted`.
struct HintFix {
    qsizetype position = 0;
    qsizetype removed = 0;
    QByteArray inserted;
    QString label;  // what the menu says: Insert ";" at the end of line 2
    // The line (1-based) the edit is on, and the whole of that line as it
    // was (without its line end): an edit is only applied to the line as
    // the hint saw it.
    int line = 0;
    int lineOffset = 0;  // `position` within that line
    QByteArray lineText;
    // For an edit over more than that line, the bytes it removes as they
    // were, which it is only applied to.
    QByteArray removedText;
    friend bool operator==(const HintFix& a, const HintFix& b)
    {
        return a.position == b.position && a.removed == b.removed && a.inserted == b.inserted &&
               a.label == b.label && a.line == b.line && a.lineOffset == b.lineOffset && a.lineText == b.lineText &&
               a.removedText == b.removedText;
    }
};

struct DiagnosticHint {
    HintKind kind = HintKind::MissingSeparator;
    QString text;  // a sentence or two in plain words
    // Where to act, when that is not where a68g points.
    std::optional<TextPlace> spot;
    QList<NameCandidate> suggestions;  // for an undeclared name or mode
    std::optional<HintFix> fix;
};

// The hints for many diagnostics of one text, which is read once.
class DiagnosticHints {
public:
    // `source` is the text a68g read, as the diagnostics' places count it.
    explicit DiagnosticHints(const QByteArray& source);
    ~DiagnosticHints();
    DiagnosticHints(const DiagnosticHints&) = delete;
    DiagnosticHints& operator=(const DiagnosticHints&) = delete;

    std::optional<DiagnosticHint> hintFor(const A68gDiagnostic& diagnostic) const;

    // The text read into lines, styles and tokens (opaque to callers).
    struct Text;

private:
    std::unique_ptr<Text> m_text;
};

// One diagnostic's hint; for many, a DiagnosticHints is cheaper.
std::optional<DiagnosticHint> hintFor(const A68gDiagnostic& diagnostic, const QByteArray& source);
// Each diagnostic's hint, in order.
QList<std::optional<DiagnosticHint>> hintsFor(const QList<A68gDiagnostic>& diagnostics, const QByteArray& source);

// The place a note line of `zorvik --check` names: the hint's spot, else
// the diagnostic's own.
TextPlace hintPlace(const A68gDiagnostic& diagnostic, const DiagnosticHint& hint);

// The GNU note after a diagnostic: "FILE:LINE:COLUMN: note: TEXT".
QString gnuNote(const QString& file, const A68gDiagnostic& diagnostic, const DiagnosticHint& hint);

// The hint's one line for the list and for a screen reader: its text, the
// names that may have been meant with their lines, and the spot's line.
QString hintLine(const DiagnosticHint& hint);
