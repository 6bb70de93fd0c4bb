// The fonts of a lexer's styles: one base font, bold or italic as each
// style needs. Each face is a font file of its own to load, and loading is
// a good part of the editor's start-up; while the faces are held, every
// style draws in the base face alone, so that the editor can show itself
// first and load the others just after.
#pragma once

#include <QFont>

class StyleFaces {
public:
    // Each is true when the fonts changed: the lexer then sets its styles'
    // fonts again.
    bool setBase(const QFont& font);
    bool setHeld(bool held);

    QFont font(bool bold, bool italic) const;

private:
    QFont m_base;
    bool m_held = false;
};
