// The fonts of a lexer's styles: one base font, bold or italic as each
// style needs. Each face is a font file of its own to load, and loading is
// a good part of the editor's start-up; while the faces are held, every
// style draws in the base face alone, so that the editor can show itself
// first and load the others just after.
#pragma once

#include <QFont>

class QsciLexer;

class StyleFaces {
public:
    // The lexer's defaultFont() answers with font().
    explicit StyleFaces(QsciLexer& lexer) : m_lexer(lexer) {}

    // Each sets the lexer's styles' fonts again when they change.
    void setBase(const QFont& font);
    void setHeld(bool held);

    QFont font(bool bold, bool italic) const;

private:
    void restyle();

    QsciLexer& m_lexer;
    QFont m_base;
    bool m_hasBase = false;
    bool m_held = false;
};
