// What Scintilla keeps with a document rather than with the view that shows
// it: code page, line end mode, tabs and indentation, read-only, and the
// lexer with its properties and word lists. A document filled elsewhere and
// then shown in the editor has none of it; these carry the editor's over.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QsciScintilla;

struct DocumentSettings {
    long codePage = 0;
    long eolMode = 0;
    long tabWidth = 8;
    long indent = 0;
    bool useTabs = true;
    bool tabIndents = true;
    bool backspaceUnindents = false;
    bool readOnly = false;
    long lexer = 0;  // Scintilla's lexer id
    QList<QPair<QByteArray, QByteArray>> properties;

    // The settings of the document `editor` shows now.
    static DocumentSettings of(const QsciScintilla& editor);
    // Gives them to the document `editor` shows now, with the word lists of
    // its lexer object. Nothing is restyled at once (QsciScintilla::setLexer
    // would style the whole text): the styling starts again from the top of
    // the view as it would after any edit there.
    void applyTo(QsciScintilla& editor) const;
};
