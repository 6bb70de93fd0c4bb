// What Scintilla keeps with a document rather than with the view that shows
// it: code page, line end mode, tabs and indentation, and the lexer with its
// properties and word lists. A document filled elsewhere, to be shown in the
// editor later, has none of it; these carry the editor's over. (Read-only is
// the document's too, but a read-only document takes no text: the editor
// carries it over itself when it takes the document.)
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QsciLexer;
class QsciScintillaBase;

struct DocumentSettings {
    long codePage = 0;
    long eolMode = 0;
    long tabWidth = 8;
    long indent = 0;
    bool useTabs = true;
    bool tabIndents = true;
    bool backspaceUnindents = false;
    long lexerId = 0;
    QList<QPair<QByteArray, QByteArray>> properties;

    // The settings of the document `editor` shows now.
    static DocumentSettings of(const QsciScintillaBase& editor);
    // Gives them to the document `target` shows now, with the word lists of
    // `lexerObject` (the editor's, which keeps them). Nothing is restyled
    // (QsciScintilla::setLexer would style the whole text at once).
    void applyTo(QsciScintillaBase& target, const QsciLexer* lexerObject) const;
};
