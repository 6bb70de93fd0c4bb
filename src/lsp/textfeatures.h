// What the server knows of a program beyond a68g's check: the completion
// list, the signature of the call being written, the description of a
// name, its declaration, the outline and the folds. This file and its
// source are the only place the server reads the program's text through
// text/: everything here is in byte offsets of the document's text, and
// the rest of the server turns them into the protocol's positions.
//
// Each document has one analysed text (text/analysedtext.h), which reads
// the document's own bytes and is told each edit, so that what an answer
// reads again after an edit grows with what the edit touched. The
// program's names are read as far as a request's budget of time lets
// them; the server reads on, a slice at a time, once changes pause. An
// answer given before all is read says so: never an empty one that looks
// like nothing is there.
#pragma once

#include "lsp/lspdocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

// What a name or word offered is.
enum class NameSort {
    Identifier,  // INT n = 3, or a prelude value (pi)
    Variable,    // INT n := 3; parameters and loop counters too
    Procedure,   // a procedure of the program, or one of the prelude
    Label,
    Mode,
    Operator,
    Priority,
    Field,       // a field of a STRUCT
    Word,        // a reserved word
};

struct CompletionOffer {
    QByteArray name;  // what is inserted
    QByteArray mode;  // may be empty
    QString description;  // plain words; may be empty
    NameSort sort = NameSort::Identifier;
};

struct CompletionAnswer {
    qsizetype wordStart = 0;  // the word being written: [wordStart, the position)
    QList<CompletionOffer> offers;  // in the order to show them
    // Whether the program's names were all read: otherwise the offers are
    // of what was read, and asking again later may give more.
    bool complete = true;
};

struct SignatureAnswer {
    QByteArray label;  // name (A a, B b) R
    QString documentation;  // plain words; may be empty
    QList<std::pair<qsizetype, qsizetype>> parameters;  // each one's bytes in `label`
    int active = -1;  // the parameter being written; -1 past the last
};

struct ByteSpan {
    qsizetype start = 0;
    qsizetype end = 0;
};

struct HoverAnswer {
    QStringList code;   // Algol 68: the mode, the declarations; may be empty
    QStringList words;  // plain words: where it is declared, the prelude's note,
                        // that the names are still being read
    ByteSpan span;      // the name hovered
};

// A question that needs all the program's names: its answer, or that they
// are not read yet.
template <typename T>
struct NamesAnswer {
    bool read = false;  // false: the names are still being read, `value` is empty
    T value{};
};

struct SymbolAnswer {
    QByteArray name;    // as written
    QByteArray detail;  // the mode
    NameSort sort = NameSort::Procedure;
    ByteSpan extent;    // the whole declaration
    ByteSpan nameSpan;  // its name
    QList<SymbolAnswer> children;
};

struct FoldAnswer {
    int startLine = 0;  // the line that stays in view
    int endLine = 0;    // the last line folded away
    bool comment = false;
};

class TextFeatures {
public:
    // How long each request may read the names for: a completion list and
    // a hover within what a client waits for as one types or points, the
    // questions that need every name (the declaration, the outline) more.
    static constexpr std::chrono::microseconds ListBudget{15000};
    static constexpr std::chrono::microseconds HoverBudget{7000};
    static constexpr std::chrono::microseconds WholeBudget{250000};
    // One slice of reading on, between the server's messages.
    static constexpr std::chrono::microseconds SliceBudget{6000};
    // What a partial answer says.
    static const char NotReadYet[];

    explicit TextFeatures(const LspDocument& document);
    ~TextFeatures();
    TextFeatures(const TextFeatures&) = delete;
    TextFeatures& operator=(const TextFeatures&) = delete;

    // The document's text is all new.
    void replaced();
    // The document took this edit (its text holds it already).
    void edited(const ByteEdit& edit);
    // Reads the names for at most `budget` (none: to the end); whether
    // they are all read now.
    bool readNames(std::optional<std::chrono::microseconds> budget = std::nullopt);

    // None where nothing is offered: inside a comment, string, pragmat or
    // format.
    std::optional<CompletionAnswer> completions(qsizetype position);
    std::optional<SignatureAnswer> signature(qsizetype position);
    std::optional<HoverAnswer> hover(qsizetype position);
    // The declaration's name, or none when the program does not declare
    // the name (the prelude's have no place in the text) or its operands
    // do not tell which it is.
    NamesAnswer<std::optional<ByteSpan>> definition(qsizetype position);
    NamesAnswer<QList<SymbolAnswer>> symbols();
    QList<FoldAnswer> folds();

private:
    struct Analysis;
    std::unique_ptr<Analysis> m;
};
