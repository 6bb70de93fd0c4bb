#include "editor/lexers/stylefaces.h"

bool StyleFaces::setBase(const QFont& font)
{
    if (font == m_base)
        return false;
    m_base = font;
    return true;
}

bool StyleFaces::setHeld(bool held)
{
    if (held == m_held)
        return false;
    m_held = held;
    return true;
}

QFont StyleFaces::font(bool bold, bool italic) const
{
    QFont font = m_base;
    font.setBold(bold && !m_held);
    font.setItalic(italic && !m_held);
    return font;
}
