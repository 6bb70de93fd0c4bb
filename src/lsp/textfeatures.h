// What the server knows of a program beyond a68g's check: the completion
// list, the signature of the call being written, the description of a
// name, its declaration, the outline and the folds. This file and its
// source are the only place the server reads the program's text through
// text/: everything here is in byte offsets of the document's text, and
// the rest of the server turns them into the protocol's positions.
#pragma once

#include "lsp/lspdocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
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
    QStringList code;   // Algol 68: the mode, the declarations
    QStringList words;  // plain words: where it is declared, the prelude's note
    ByteSpan span;      // the name hovered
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
    // Texts beyond this size get the prelude's names only, and no
    // declarations, as in the editor.
    static constexpr qsizetype MaxAnalysedBytes = 2 * 1024 * 1024;

    explicit TextFeatures(const LspDocument& document);
    ~TextFeatures();
    TextFeatures(const TextFeatures&) = delete;
    TextFeatures& operator=(const TextFeatures&) = delete;

    // The document's text is all new.
    void replaced();
    // The document took this edit (its text holds it already).
    void edited(const ByteEdit& edit);
    // Reads what an edit made stale, so that the next answer is quick.
    void refresh();

    // None where nothing is offered: inside a comment, string, pragmat or
    // format.
    std::optional<CompletionAnswer> completions(qsizetype position);
    std::optional<SignatureAnswer> signature(qsizetype position);
    std::optional<HoverAnswer> hover(qsizetype position);
    // The declaration's name, or none when the program does not declare
    // the name (the prelude's have no place in the text).
    std::optional<ByteSpan> definition(qsizetype position);
    QList<SymbolAnswer> symbols();
    QList<FoldAnswer> folds();

private:
    struct Analysis;
    std::unique_ptr<Analysis> m;
};
