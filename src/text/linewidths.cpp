#include "text/linewidths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    // Every column takes at most four bytes, tabs fewer.
    if (line.size() / 4 >= cap)
        return cap;
    if (!std::memchr(line.data(), '\t', size_t(line.size()))) {
        // Without tabs, the columns are the bytes that start a character: a
        // loop without branches, which the compiler can vectorise.
        qsizetype starts = 0;
        for (const char c : line)
            starts += (std::uint8_t(c) & 0xC0) != 0x80;
        return int(std::min<qsizetype>(starts, cap));
    }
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
    const char* const end = p + lines.size();
    while (p < end) {
        // A line ends at LF, CR LF or a CR alone; memchr finds them fast.
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
        const char* lineEnd = cr ? cr : stop;
        countLine(columns(QByteArrayView(p, lineEnd - p), m_cap, m_tabWidth), sign);
        if (cr && cr + 1 != lf)
            p = cr + 1;
        else
            p = lf ? lf + 1 : end;
    }
}

void LineWidths::countLine(int width, int sign)
{
    if (width > 0)
        m_lines[size_t(std::min(width, m_cap))] += sign;
}
