#include "editor/lexers/stylefaces.h"

#include <Qsci/qscilexer.h>

void StyleFaces::setBase(const QFont& font)
{
    if (m_hasBase && font == m_base)
        return;
    m_base = font;
    m_hasBase = true;
    restyle();
}

void StyleFaces::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // Before the base font there is nothing to set again: setBase() sets it all.
    if (m_hasBase)
        restyle();
}

QFont StyleFaces::font(bool bold, bool italic) const
{
    QFont font = m_base;
    font.setBold(bold && !m_held);
    font.setItalic(italic && !m_held);
    return font;
}

void StyleFaces::restyle()
{
    for (int style = 0; style < 128; ++style)
        m_lexer.setFont(m_lexer.defaultFont(style), style);
}
