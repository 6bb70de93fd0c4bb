// The program's own names, read from its text without a68g: declarations
// (identifiers and variables with their modes, procedures with their
// parameters and result, modes, operators, priorities, labels, loop
// counters, the fields of structures) and the ranges they are visible in
// (serial and enclosed clauses, the parts of conditional, case and loop
// clauses, routine texts). The text is read from the analysed text's
// tokens; a text that is unfinished (unbalanced brackets, a half-typed
// declaration, an open string or comment) gives what can be read up to
// there, its open ranges running to the end of the text.
//
// A name is visible in the whole of the range it is declared in, before
// its declaration too (a mode used before it is declared), and in the
// ranges inside that, unless one of them declares the same name again. A
// loop's counter is visible from its WHILE or DO on, not in its FROM, BY
// or TO parts, as in a68g. A bold word is an operator where the program
// declares it as one (OP or PRIO, anywhere), a mode where it declares it
// as a mode, and otherwise what the prelude makes it.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace a68 {

class AnalysedText;
struct Chunk;
struct ParseState;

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
    Field,       // a field of a STRUCT, where the STRUCT is written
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
    qsizetype position = 0;   // the name's first byte
    // Where the mode is written (its declarer's first byte), or -1: a
    // mode's, a field's, a variable's, a parameter's declarer.
    qsizetype modeAt = -1;
    int line = 0;             // 0-based
    // The range it is declared in: in a NameTable, its number there; in
    // the analysis's answers, a name of the range that orders nothing.
    int range = 0;
};

// One range: [start, end] of the text, inside its parent (-1 for the
// whole text's).
struct NameRange {
    qsizetype start = 0;
    qsizetype end = 0;
    int parent = -1;
};

// Every declaration and range of a text at once, numbered: what a test or
// a scan over the whole text reads.
struct NameTable {
    std::vector<Declaration> declarations;  // in the order of the text
    std::vector<Declaration> fields;        // the fields of the STRUCTs, in the order of the text
    std::vector<NameRange> ranges;          // in the order of their starts; the whole text's first
    // The innermost range holding a position.
    int rangeAt(qsizetype position) const;
    // Everything visible at a position, as NameAnalysis::visibleAt.
    QList<const Declaration*> visibleAt(qsizetype position) const;
    // The ranges holding a position, innermost first.
    std::vector<int> rangesHolding(qsizetype position) const;
};

// The names of an analysed text; see the file's comment. Every question
// is answered from what is read: a text read only in part (see
// AnalysedText::readNames) gives what its read part declares.
class NameAnalysis {
public:
    explicit NameAnalysis(const AnalysedText& text);
    ~NameAnalysis();

    // Everything visible at a position, innermost range first; a name
    // declared again inside hides the outer one. Every visible declaration
    // of an operator is listed, with the priorities.
    QList<Declaration> visibleAt(qsizetype position) const;
    // The visible names that start with `prefix` (blanks aside): bold
    // words (modes and operators) or the others, innermost first, each once.
    QList<Declaration> visibleStartingWith(qsizetype position, QByteArrayView prefix, bool bold) const;
    // The declaration a name used at a position refers to. Identifiers are
    // compared without blanks; `bold` looks among modes and operators
    // instead of identifiers and labels.
    std::optional<Declaration> resolve(QByteArrayView name, qsizetype position, bool bold) const;
    // Every visible declaration of an operator symbol or bold operator,
    // its priorities included.
    QList<Declaration> operatorsAt(QByteArrayView symbol, qsizetype position) const;
    // The declaration whose name starts at a position (a defining
    // occurrence), fields included.
    std::optional<Declaration> declaredAt(qsizetype position) const;
    // The field of that name written inside [start, end) (a STRUCT's).
    std::optional<Declaration> fieldIn(QByteArrayView name, qsizetype start, qsizetype end) const;
    // Every declaration and range, numbered.
    NameTable table() const;
    // Whether the program declares a bold word as an operator (or
    // priority), or as a mode.
    bool declaresOperator(QByteArrayView word) const;
    bool declaresMode(QByteArrayView word) const;

    // For the analysed text.
    void clear();
    void edited(int chunk, qsizetype position);
    void forget(Chunk& c);
    void forgetBoldWords(Chunk& c);
    void chunksChanged(int from, bool renumbered);
    void tokensChanged(int chunk);
    void lookAtDeclarations(int chunk);
    bool read(std::optional<std::chrono::nanoseconds> budget, qsizetype upTo = -1) const;
    bool isRead() const;
    qsizetype readUpTo() const;

private:
    friend class NameParser;
    struct Ref {
        Chunk* chunk;
        int index;
    };
    // The open ranges at a position, outermost first.
    std::vector<std::uint32_t> scopeAt(qsizetype position) const;
    Declaration absolute(const Ref& ref) const;
    std::map<QByteArray, std::vector<Ref>>& mapFor(NameKind kind) const;
    int chunkIndex(const Chunk* c) const;
    void index(Chunk& c) const;
    void unindex(Chunk& c) const;
    void invalidateFrom(int chunk) const;
    bool readRun(std::optional<std::chrono::nanoseconds> budget, int limit) const;
    template <typename Visit>
    void forEachNamed(QByteArrayView key, bool bold, Visit visit) const;

    // The texts of the declarations (names, modes), each once, by number;
    // and the routines' parameters as written with their results.
    int intern(const QByteArray& text) const;
    int routine(const QByteArrayList& parameters, const QByteArray& result) const;
    struct Routine {
        QByteArrayList parameters;
        QByteArray result;
    };

    const AnalysedText& m_text;
    mutable std::vector<QByteArray> m_strings;
    mutable QHash<QByteArray, int> m_stringNumbers;
    mutable std::vector<Routine> m_routines;
    mutable QHash<QByteArray, int> m_routineNumbers;
    // The pieces before this one are read from the right states.
    mutable int m_readUpTo = 0;
    mutable std::uint32_t m_nextRange = 1;
    // Declarations by key: identifiers and labels, bold words, priorities;
    // fields apart. std::map for the names starting with a prefix.
    mutable std::map<QByteArray, std::vector<Ref>> m_names;
    mutable std::map<QByteArray, std::vector<Ref>> m_bold;
    mutable std::map<QByteArray, std::vector<Ref>> m_priorities;
    mutable std::map<QByteArray, std::vector<Ref>> m_fields;
    // The bold words the pieces declare as operators and as modes, counted.
    QHash<QByteArray, int> m_operatorWords;
    QHash<QByteArray, int> m_modeWords;
    // Those the pieces read now were read with.
    mutable QSet<QByteArray> m_classifiedOperators;
    mutable QSet<QByteArray> m_classifiedModes;
    mutable qsizetype m_longestReach = 0;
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
CallAt callAt(const AnalysedText& text, qsizetype position, int maxLines = 40);

}  // namespace a68
