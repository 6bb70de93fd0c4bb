// The echo reader: a mark is mapped back to the source by counting the
// non-blank characters a68g printed before it, each source byte standing
// for as many as a68g prints for it.
#include "text/a68gecho.h"

#include <cstring>

using namespace a68gecho;

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// How many non-blank characters a68g prints for a source byte: a tab and a
// space print as blanks only, printable ASCII as itself, anything else as a
// three-character escape (\^x or \xx).
int renderedWidth(unsigned char b)
{
    if (b == ' ' || b == '\t')
        return 0;
    return b >= 0x21 && b <= 0x7e ? 1 : 3;
}

// a68g's rendering of a source byte, blanks left out; returns its length.
int render(unsigned char b, char out[3])
{
    const int width = renderedWidth(b);
    if (width == 1)
        out[0] = char(b);
    else if (width == 3) {
        out[0] = '\\';
        if (b >= 0x01 && b <= 0x1a) {
            out[1] = '^';
            out[2] = char('a' + b - 1);
        } else {
            out[1] = HexDigits[b >> 4];
            out[2] = HexDigits[b & 15];
        }
    }
    return width;
}

qsizetype nonBlanks(QByteArrayView text)
{
    qsizetype n = 0;
    for (const char c : text)
        n += c != ' ';
    return n;
}

// Length of the UTF-8 sequence at s[0]: 1 for a byte that starts no
// well-formed sequence (the editor shows such a byte as one character).
int utf8Length(const unsigned char* s, qsizetype left)
{
    const auto cont = [&](qsizetype j, unsigned char lo = 0x80, unsigned char hi = 0xbf) {
        return j < left && s[j] >= lo && s[j] <= hi;
    };
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf)
        return cont(1) ? 2 : 1;
    if (c == 0xe0)
        return cont(1, 0xa0) && cont(2) ? 3 : 1;
    if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef)
        return cont(1) && cont(2) ? 3 : 1;
    if (c == 0xed)
        return cont(1, 0x80, 0x9f) && cont(2) ? 3 : 1;
    if (c == 0xf0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 1;
    if (c >= 0xf1 && c <= 0xf3)
        return cont(1) && cont(2) && cont(3) ? 4 : 1;
    if (c == 0xf4)
        return cont(1, 0x80, 0x8f) && cont(2) && cont(3) ? 4 : 1;
    return 1;
}

// Non-blank characters of the echo before the mark.
qsizetype nonBlanksBefore(const A68gEcho& echo, const A68gMark& mark)
{
    qsizetype k = 0;
    for (size_t s = 0; s < mark.segment; ++s)
        k += nonBlanks(echo.segments[s].text);
    const QByteArrayView text = echo.segments[mark.segment].text;
    return k + nonBlanks(text.first(qMin(mark.index, text.size())));
}

// The source bytes the echo stands for, read back from the printed text up
// to the mark: an escape is one byte, every other character one byte. A
// tab cannot be told from the blanks it became, so this is a guess.
QByteArray echoBytesBefore(const A68gEcho& echo, const A68gMark& mark)
{
    QByteArray bytes;
    const auto hexValue = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t s = 0; s <= mark.segment && s < echo.segments.size(); ++s) {
        QByteArrayView text = echo.segments[s].text;
        if (s == mark.segment)
            text = text.first(qMin(mark.index, text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 2 < text.size()) {
                if (text[i + 1] == '^' && text[i + 2] >= 'a' && text[i + 2] <= 'z') {
                    bytes += char(text[i + 2] - 'a' + 1);
                    i += 2;
                    continue;
                }
                const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
                if (hi >= 0 && lo >= 0) {
                    bytes += char(hi * 16 + lo);
                    i += 2;
                    continue;
                }
            }
            bytes += text[i];
        }
    }
    return bytes;
}

}  // namespace

namespace a68gecho {

bool isEchoLine(QByteArrayView line, int* number)
{
    if (line.size() < EchoPrefix || line[EchoPrefix - 1] != ' ')
        return false;
    qsizetype i = 0;
    int n = 0;
    while (i < EchoPrefix - 1 && line[i] >= '0' && line[i] <= '9')
        n = n * 10 + (line[i++] - '0');
    if (i == 0)
        return false;
    while (i < EchoPrefix - 1 && line[i] == ' ')
        ++i;
    if (i != EchoPrefix - 1)
        return false;
    if (number)
        *number = n;
    return true;
}

bool isSegmentLine(QByteArrayView line)
{
    return line.size() >= SegmentPrefix && line[0] == '.' && line[1] >= '1' && line[1] <= '9' &&
           line.sliced(2, 3) == "   ";
}

bool isMarkerLine(QByteArrayView line)
{
    if (line.size() <= EchoPrefix || !line.startsWith("      "))
        return false;
    bool any = false;
    for (const char c : line.sliced(EchoPrefix)) {
        if (c == ' ')
            continue;
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '*' || c == '-'))
            return false;
        any = true;
    }
    return any;
}

Column columnAt(QByteArrayView line, qsizetype offset)
{
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    Column c;
    qsizetype i = 0;
    while (i < offset && i < line.size()) {
        const int len = utf8Length(s + i, line.size() - i);
        if (i + len > offset)
            break;
        i += len;
        ++c.column;
    }
    c.byteOffset = int(i);
    return c;
}

}  // namespace a68gecho

void A68gEcho::start(QByteArrayView line, int printedNumber)
{
    open = true;
    number = printedNumber;
    awaitingMarker = true;
    truncated = false;
    segments.clear();
    segments.push_back({line.sliced(EchoPrefix), {}});
    resolved = false;
    matched = false;
    firstLine = 0;
}

bool A68gEcho::take(QByteArrayView line)
{
    if (!open)
        return false;
    if (awaitingMarker && isMarkerLine(line)) {
        segments.back().marker = line;
        awaitingMarker = false;
        return true;
    }
    if (isSegmentLine(line) && segments.size() < MaxSegments && !truncated) {
        const QByteArrayView text = line.sliced(SegmentPrefix);
        // a68g stops after nine segments and prints ".9   ..." for the rest.
        if (line[1] == '9' && text == "...")
            truncated = true;
        else
            segments.push_back({text, {}});
        awaitingMarker = true;
        return true;
    }
    return false;
}

A68gMark findMessageMark(const A68gEcho& echo, unsigned number)
{
    A68gMark hit;
    if (number < 16) {
        const char digit = HexDigits[number];
        for (size_t s = 0; s < echo.segments.size(); ++s) {
            const qsizetype i = echo.segments[s].marker.indexOf(digit, EchoPrefix);
            if (i >= 0)
                return {true, true, s, i - EchoPrefix};
        }
    }
    int stars = 0;
    for (size_t s = 0; s < echo.segments.size(); ++s) {
        const QByteArrayView marker = echo.segments[s].marker;
        for (qsizetype i = marker.indexOf('*', EchoPrefix); i >= 0; i = marker.indexOf('*', i + 1)) {
            if (stars++ == 0)
                hit = {true, true, s, i - EchoPrefix};
        }
    }
    hit.exact = stars == 1;
    return hit;
}

A68gMark findUnitMark(const A68gEcho& echo)
{
    for (size_t s = 0; s < echo.segments.size(); ++s) {
        const qsizetype i = echo.segments[s].marker.indexOf('-', EchoPrefix);
        if (i >= 0)
            return {true, true, s, i - EchoPrefix};
    }
    return {};
}

struct BytePos {
    int line = 0;  // 0-based physical line
    qsizetype offset = 0;
};

// The bytes of one line as a68g reads it: physical lines joined where one
// ends in '\' (the '\' and the line end dropped).
class A68gLogicalLine {
public:
    A68gLogicalLine(const A68gEchoSource& source, int first) : m_source(source), m_line(first) { load(); }

    // Whether a byte is left; skips the joins.
    bool more()
    {
        while (m_pos >= m_text.size()) {
            if (!m_joins)
                return false;
            ++m_line;
            load();
        }
        return true;
    }
    unsigned char peek() const { return static_cast<unsigned char>(m_text[m_pos]); }
    void step() { ++m_pos; }
    // The next byte's place, or after the end the place after the last byte.
    BytePos where() const { return {m_line, m_pos}; }

private:
    void load()
    {
        m_text = m_source.line(m_line);
        m_joins = m_source.joinsNext(m_line);
        if (m_joins)
            m_text.chop(1);
        m_pos = 0;
    }

    const A68gEchoSource& m_source;
    int m_line;
    QByteArrayView m_text;
    bool m_joins = false;
    qsizetype m_pos = 0;
};

// a68g drops a CR only in front of an LF and joins a line that ends in '\'
// with the next one.
A68gEchoSource::A68gEchoSource(const QByteArray& text) : m_text(text)
{
    m_starts.push_back(0);
    const char* data = m_text.constData();
    const char* end = data + m_text.size();
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));)
        m_starts.push_back(++p - data);
}

QByteArrayView A68gEchoSource::line(int i) const
{
    const qsizetype begin = m_starts[size_t(i)];
    qsizetype end = i + 1 < lineCount() ? m_starts[size_t(i) + 1] - 1 : m_text.size();
    if (i + 1 < lineCount() && end > begin && m_text[end - 1] == '\r')
        --end;
    return QByteArrayView(m_text.constData() + begin, end - begin);
}

bool A68gEchoSource::joinsNext(int i) const
{
    if (i + 1 >= lineCount())
        return false;
    const QByteArrayView l = line(i);
    return !l.isEmpty() && l.back() == '\\';
}

// Whether a68g's rendering of the logical line starting at `first` is the
// echo, blanks aside. A truncated echo needs only to be its beginning.
bool A68gEchoSource::renderingMatches(int first, const A68gEcho& echo) const
{
    A68gLogicalLine line(*this, first);
    char rendered[3];
    int have = 0, used = 0;
    for (const A68gEchoSegment& segment : echo.segments) {
        for (const char c : segment.text) {
            if (c == ' ')
                continue;
            while (used == have) {
                if (!line.more())
                    return false;
                have = render(line.peek(), rendered);
                used = 0;
                line.step();
            }
            if (rendered[used++] != c)
                return false;
        }
    }
    if (echo.truncated)
        return true;
    if (used != have)
        return false;
    while (line.more()) {
        if (renderedWidth(line.peek()) > 0)
            return false;
        line.step();
    }
    return true;
}

void A68gEchoSource::resolve(const A68gEcho& echo) const
{
    if (echo.resolved)
        return;
    echo.resolved = true;
    const qint64 count = lineCount();
    for (qint64 n = echo.number == 0 ? LineModulus : echo.number; n <= count; n += LineModulus) {
        if (!isContinuation(int(n - 1)) && renderingMatches(int(n - 1), echo)) {
            echo.matched = true;
            echo.firstLine = int(n - 1);
            return;
        }
    }
    echo.firstLine = echo.number >= 1 && echo.number <= count ? echo.number - 1 : int(count - 1);
}

A68gPlace A68gEchoSource::place(const A68gEcho& echo, const A68gMark& mark, bool trustColumn) const
{
    resolve(echo);
    BytePos place;
    bool exact = false;
    if (echo.matched) {
        const qsizetype k = mark.found ? nonBlanksBefore(echo, mark) : 0;
        A68gLogicalLine line(*this, echo.firstLine);
        qsizetype seen = 0;
        bool landed = false;
        while (line.more()) {
            const int w = renderedWidth(line.peek());
            if (w > 0 && seen >= k) {
                landed = true;
                exact = seen == k;
                break;
            }
            seen += w;
            line.step();
        }
        place = line.where();
        exact = exact && landed && mark.found && mark.exact && trustColumn;
    } else {
        place.line = echo.firstLine;
        const QByteArrayView text = line(place.line);
        if (mark.found)
            place.offset = qMin(echoBytesBefore(echo, mark).size(), text.size());
        else
            while (place.offset < text.size() && renderedWidth(uchar(text[place.offset])) == 0)
                ++place.offset;
    }
    const Column c = columnAt(line(place.line), place.offset);
    return {place.line + 1, c.column, c.byteOffset, exact};
}

A68gPlace A68gEchoSource::printedPlace(const A68gEcho& echo, const A68gMark& mark)
{
    const QByteArray before = mark.found ? echoBytesBefore(echo, mark) : QByteArray();
    const Column c = columnAt(before, before.size());
    return {echo.number == 0 ? LineModulus : echo.number, c.column, c.byteOffset, false};
}
