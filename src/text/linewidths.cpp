#include "text/linewidths.h"

#include <algorithm>
#include <cstdint>

LineWidths::LineWidths(int cap, int tabWidth)
    : m_cap(std::max(cap, 1)), m_tabWidth(std::max(tabWidth, 1)), m_lines(size_t(m_cap) + 1, 0)
{
}

void LineWidths::clear()
{
    std::fill(m_lines.begin(), m_lines.end(), 0);
}

int LineWidths::widest() const
{
    for (int width = m_cap; width > 0; --width)
        if (m_lines[size_t(width)] > 0)
            return width;
    return 0;
}

int LineWidths::columns(QByteArrayView line, int cap, int tabWidth)
{
    int column = 0;
    for (const char c : line) {
        const auto byte = std::uint8_t(c);
        if (byte == '\t')
            column = (column / tabWidth + 1) * tabWidth;
        else if ((byte & 0xC0) != 0x80)  // not a UTF-8 continuation byte
            ++column;
        if (column >= cap)
            return cap;
    }
    return column;
}

void LineWidths::count(QByteArrayView lines, int sign)
{
    const char* p = lines.data();
    const char* end = p + lines.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        countLine(columns(QByteArrayView(p, lineEnd - p), m_cap, m_tabWidth), sign);
        p = lineEnd;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
}

void LineWidths::countLine(int width, int sign)
{
    if (width > 0)
        m_lines[size_t(std::min(width, m_cap))] += sign;
}
