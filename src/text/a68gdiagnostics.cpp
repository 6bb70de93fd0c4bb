// The a68g output parser: a state machine over output lines that holds the
// echoed source line and its marker lines until a message claims them, and
// maps a marker back to the source by counting non-blank characters.
#include "text/a68gdiagnostics.h"

#include <QByteArrayView>
#include <QHash>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// a68g prints line numbers with "%-5d " modulo this.
constexpr int LineModulus = 100000;
// "%-5d " before the text of an echoed line and before a marker line.
constexpr qsizetype EchoPrefix = 6;
// ".k   " before each further segment of a long echoed line.
constexpr qsizetype SegmentPrefix = 5;
// More segments than a68g ever prints (it stops at .9); output that claims
// more is not a68g's.
constexpr size_t MaxSegments = 16;
// a68g's messages name one or two other lines; program output that looks
// like a message may name any number.
constexpr qsizetype MaxRelatedLines = 16;
// A message wrapped at a terminal's width takes a few lines; program output
// that looks like a wrapped message is cut off here.
constexpr int MaxContinuationLines = 32;

constexpr char HexDigits[] = "0123456789abcdef";

struct SeverityWord {
    QByteArrayView word;
    A68gSeverity severity;
};
// The words a68g puts between the program name and the number.
constexpr SeverityWord SeverityWords[] = {
    {"syntax error", A68gSeverity::Error},
    {"runtime error", A68gSeverity::RuntimeError},
    {"math error", A68gSeverity::RuntimeError},
    {"math exception", A68gSeverity::RuntimeError},
    {"math warning", A68gSeverity::Warning},
    {"error", A68gSeverity::Error},
    {"warning", A68gSeverity::Warning},
};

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

struct Column {
    int column = 1;
    int byteOffset = 0;
};

// The character column of byte `offset` of `line`. An offset inside a
// multi-byte character is moved back to that character's first byte.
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

// The checked text as the editor counts its lines. a68g drops a CR only in
// front of an LF and joins a line that ends in '\' with the next one.
class CheckedLines {
public:
    explicit CheckedLines(const QByteArray& text) : m_data(text.constData()), m_size(text.size())
    {
        m_starts.push_back(0);
        for (const char* p = m_data; (p = static_cast<const char*>(std::memchr(p, '\n', m_data + m_size - p)));)
            m_starts.push_back(++p - m_data);
    }

    int count() const { return int(m_starts.size()); }

    // Line i (0-based) without its line end.
    QByteArrayView line(int i) const
    {
        const qsizetype begin = m_starts[size_t(i)];
        qsizetype end = i + 1 < count() ? m_starts[size_t(i) + 1] - 1 : m_size;
        if (i + 1 < count() && end > begin && m_data[end - 1] == '\r')
            --end;
        return QByteArrayView(m_data + begin, end - begin);
    }

    bool joinsNext(int i) const
    {
        if (i + 1 >= count())
            return false;
        const QByteArrayView l = line(i);
        return !l.isEmpty() && l.back() == '\\';
    }

    bool isContinuation(int i) const { return i > 0 && joinsNext(i - 1); }

private:
    const char* m_data;
    qsizetype m_size;
    std::vector<qsizetype> m_starts;
};

struct BytePos {
    int line = 0;  // 0-based physical line
    qsizetype offset = 0;
};

// The bytes of one line as a68g reads it: physical lines joined where one
// ends in '\' (the '\' and the line end dropped).
class LogicalLine {
public:
    LogicalLine(const CheckedLines& source, int first) : m_source(source), m_line(first) { load(); }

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

    const CheckedLines& m_source;
    int m_line;
    QByteArrayView m_text;
    bool m_joins = false;
    qsizetype m_pos = 0;
};

struct Segment {
    QByteArrayView text;
    QByteArrayView marker;  // the whole marker line; empty when none followed
};

// An echoed source line with its marker lines, waiting for its messages.
struct Block {
    bool open = false;
    int number = 0;  // as printed, modulo 100000
    bool awaitingMarker = false;
    bool truncated = false;  // a68g printed "..." in place of the rest
    std::vector<Segment> segments;
    // Where it lies in the checked text, found when the first message
    // needs it.
    bool resolved = false;
    bool matched = false;
    int firstLine = 0;  // 0-based physical line the logical line starts on

    void reset(int printed)
    {
        open = true;
        number = printed;
        awaitingMarker = true;
        truncated = false;
        segments.clear();
        resolved = false;
        matched = false;
        firstLine = 0;
    }
};

struct MarkerHit {
    bool found = false;
    bool exact = false;
    size_t segment = 0;
    qsizetype index = 0;  // within the segment's text
};

// Where the message numbered `number` points: its digit on a marker line,
// or failing that a '*', which a68g prints where several share a place.
// With more than one '*' it cannot be told which is this message's.
MarkerHit findMarker(const Block& block, unsigned number)
{
    MarkerHit hit;
    if (number < 16) {
        const char digit = HexDigits[number];
        for (size_t s = 0; s < block.segments.size(); ++s) {
            const qsizetype i = block.segments[s].marker.indexOf(digit, EchoPrefix);
            if (i >= 0)
                return {true, true, s, i - EchoPrefix};
        }
    }
    int stars = 0;
    for (size_t s = 0; s < block.segments.size(); ++s) {
        const QByteArrayView marker = block.segments[s].marker;
        for (qsizetype i = marker.indexOf('*', EchoPrefix); i >= 0; i = marker.indexOf('*', i + 1)) {
            if (stars++ == 0)
                hit = {true, true, s, i - EchoPrefix};
        }
    }
    hit.exact = stars == 1;
    return hit;
}

// Where a backtrace's frame was: the '-' under the unit it was running.
MarkerHit findFrameMarker(const Block& block)
{
    for (size_t s = 0; s < block.segments.size(); ++s) {
        const qsizetype i = block.segments[s].marker.indexOf('-', EchoPrefix);
        if (i >= 0)
            return {true, true, s, i - EchoPrefix};
    }
    return {};
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

// a68g pads a REAL's exponent ("+2.5e  +0"): the blanks go.
QByteArray cleanValue(QByteArrayView value)
{
    QByteArray clean = trimmed(value).toByteArray();
    for (qsizetype e = clean.indexOf("e "); e >= 0; e = clean.indexOf("e ", e + 1)) {
        qsizetype sign = e + 1;
        while (sign < clean.size() && clean[sign] == ' ')
            ++sign;
        if (sign < clean.size() && (clean[sign] == '+' || clean[sign] == '-'))
            clean.remove(e + 1, sign - e - 1);
    }
    return clean;
}

// The names a backtrace lists under its frames, with their values, from
// lines such as `     frame(752=672+80) INT "n" +0`. A name that refers to
// a local value (a variable) gets that value, which a68g lists by its
// address, in its frame or another, before or after the name: the frames'
// texts are made once the whole backtrace is read. Routines are left out,
// and so is a name whose value a68g did not list.
class BacktraceNames {
public:
    // A line under the header of frame `frame` (a diagnostic's index);
    // false for a line of no such form.
    bool add(int frame, QByteArrayView line)
    {
        const QByteArrayView text = trimmed(line);
        if (!text.startsWith("frame(")) {
            if (text.contains(" element(s) written"))
                return true;
            return field(text);
        }
        m_open.clear();
        const qsizetype equals = text.indexOf('=');
        const qsizetype close = text.indexOf(") ");
        if (equals < 0 || close < equals)
            return false;
        const QByteArray address = text.sliced(6, equals - 6).toByteArray();
        const QByteArrayView rest = text.sliced(close + 2);
        if (rest.startsWith("LOC ")) {
            m_locals.insert(address, rest.sliced(4).toByteArray());
            m_open = address;
            return true;
        }
        const qsizetype open = rest.indexOf('"');
        const qsizetype end = open < 0 ? -1 : rest.indexOf('"', open + 1);
        if (open <= 0 || end < 0 || rest.startsWith("PROC") || rest.startsWith("REF PROC") || rest.startsWith("internal "))
            return true;
        Name name{frame, trimmed(rest.first(open)).toByteArray(), rest.sliced(open + 1, end - open - 1).toByteArray(), {}, {}};
        const QByteArrayView after = trimmed(rest.sliced(end + 1));
        if (name.mode.startsWith("REF ") && after.startsWith("refers to ")) {
            name.mode.remove(0, 4);
            const qsizetype to = after.indexOf(')');
            if (to < 0)
                return true;
            if (after.startsWith("refers to frame("))
                name.address = after.sliced(16, to - 16).toByteArray();
            else
                name.value = cleanValue(after.sliced(to + 1));
        } else {
            name.value = cleanValue(after);
        }
        m_names.push_back(std::move(name));
        return true;
    }

    // Each frame's names with their values become its message, a long list
    // cut short.
    void fill(QList<A68gDiagnostic>& diagnostics) const
    {
        static constexpr int MaxFrameNames = 8;
        std::vector<int> shown(size_t(diagnostics.size()), 0);
        for (const Name& name : m_names) {
            const QByteArray text = describe(name);
            if (text.isEmpty() || name.frame < 0 || name.frame >= diagnostics.size())
                continue;
            QString& message = diagnostics[name.frame].message;
            int& count = shown[size_t(name.frame)];
            if (count < MaxFrameNames)
                message += (message.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromUtf8(text);
            else if (count == MaxFrameNames)
                message += QStringLiteral("; ...");
            ++count;
        }
    }

private:
    struct Name {
        int frame;
        QByteArray mode;
        QByteArray name;
        QByteArray value;    // as listed with the name
        QByteArray address;  // of the local value it refers to, when that is listed apart
    };

    // A structure's field under its local value: `REAL "x" +1.5e+0`.
    bool field(QByteArrayView text)
    {
        const qsizetype open = text.indexOf('"');
        const qsizetype end = open < 0 ? -1 : text.indexOf('"', open + 1);
        if (m_open.isEmpty() || open <= 0 || end < 0)
            return false;
        // A field that is a structure itself has its own fields below it.
        const QByteArray value = cleanValue(text.sliced(end + 1));
        if (!value.isEmpty())
            m_fields[m_open] << text.sliced(open + 1, end - open - 1).toByteArray() + " = " + value;
        return true;
    }

    // "INT n = +0", "[] INT a, 3 element(s)", "STRUCT (REAL x, REAL y) p = (x = +1.5e+0, y = +2e+0)";
    // empty when the value is not known.
    QByteArray describe(const Name& name) const
    {
        QByteArray value = name.value;
        if (!name.address.isEmpty()) {
            const auto local = m_locals.constFind(name.address);
            if (local == m_locals.cend())
                return {};
            QByteArrayView rest = *local;
            if (rest.startsWith(name.mode))
                rest = rest.sliced(name.mode.size());
            const auto fields = m_fields.constFind(name.address);
            if (fields != m_fields.cend())
                value = "(" + fields->join(", ") + ")";
            else if (rest.startsWith(","))
                return name.mode + " " + name.name + rest.toByteArray();
            else
                value = cleanValue(rest);
        }
        if (value.isEmpty())
            return {};
        return name.mode + " " + name.name + " = " + value;
    }

    std::vector<Name> m_names;
    QHash<QByteArray, QByteArray> m_locals;      // by address: what follows "LOC "
    QHash<QByteArray, QByteArrayList> m_fields;  // by address: a structure's fields
    QByteArray m_open;  // the address of the local value whose fields may follow
};

// Non-blank characters of the echo before the marker.
qsizetype nonBlanksBefore(const Block& block, const MarkerHit& hit)
{
    qsizetype k = 0;
    for (size_t s = 0; s < hit.segment; ++s)
        k += nonBlanks(block.segments[s].text);
    const QByteArrayView text = block.segments[hit.segment].text;
    return k + nonBlanks(text.first(qMin(hit.index, text.size())));
}

// The source bytes the echo stands for, read back from the printed text up
// to the marker: an escape is one byte, every other character one byte. A
// tab cannot be told from the blanks it became, so this is a guess.
QByteArray echoBytesBefore(const Block& block, const MarkerHit& hit)
{
    QByteArray bytes;
    const auto hexValue = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t s = 0; s <= hit.segment && s < block.segments.size(); ++s) {
        QByteArrayView text = block.segments[s].text;
        if (s == hit.segment)
            text = text.first(qMin(hit.index, text.size()));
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

// Whether a68g's rendering of the logical line starting at `first` is the
// echo, blanks aside. A truncated echo needs only to be its beginning.
bool renderingMatches(const CheckedLines& source, int first, const Block& block)
{
    LogicalLine line(source, first);
    char rendered[3];
    int have = 0, used = 0;
    for (const Segment& segment : block.segments) {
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
    if (block.truncated)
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

struct Message {
    QByteArrayView file;
    const SeverityWord* severity = nullptr;  // null: a68g printed none
    unsigned number = 0;
    QByteArrayView text;
};

// "N: text" with N in lower-case hex.
bool parseNumberAndText(QByteArrayView rest, Message& m)
{
    qsizetype i = 0;
    unsigned number = 0;
    while (i < rest.size() && i < 8) {
        const char c = rest[i];
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            break;
        number = number * 16 + unsigned(v);
        ++i;
    }
    if (i == 0 || !rest.sliced(i).startsWith(": "))
        return false;
    m.number = number;
    m.text = rest.sliced(i + 2);
    return true;
}

// "SEVERITY: N: text", or without a severity word "N: text".
bool parseNumbered(QByteArrayView rest, Message& m, bool severityNeeded)
{
    for (const SeverityWord& w : SeverityWords) {
        if (rest.startsWith(w.word) && rest.sliced(w.word.size()).startsWith(": ") &&
            parseNumberAndText(rest.sliced(w.word.size() + 2), m)) {
            m.severity = &w;
            return true;
        }
    }
    m.severity = nullptr;
    return !severityNeeded && parseNumberAndText(rest, m);
}

bool isAbsolutePath(QByteArrayView path)
{
    return path.startsWith('/') ||
           (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
}

// A message after the program name: numbered, numbered for an included
// file ("FILE: ..."), or neither (a global one). The forms without a file
// go first, so that a severity word is never taken for a file name.
bool parseMessage(QByteArrayView rest, Message& m)
{
    if (parseNumbered(rest, m, false))
        return true;
    for (qsizetype colon = rest.indexOf(": "); colon > 0; colon = rest.indexOf(": ", colon + 1)) {
        const QByteArrayView file = rest.first(colon);
        if (parseNumbered(rest.sliced(colon + 2), m, !isAbsolutePath(file))) {
            m.file = file;
            return true;
        }
    }
    return false;
}

QList<int> relatedLines(QByteArrayView text, int lineCount)
{
    QList<int> lines;
    static constexpr QByteArrayView Marker = "in line ";
    for (qsizetype i = text.indexOf(Marker); i >= 0 && lines.size() < MaxRelatedLines;
         i = text.indexOf(Marker, i + 1)) {
        qsizetype j = i + Marker.size();
        qint64 n = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && n <= INT_MAX / 10)
            n = n * 10 + (text[j++] - '0');
        if (j > i + Marker.size() && n >= 1 && n <= lineCount && !lines.contains(int(n)))
            lines << int(n);
    }
    return lines;
}

// Whether a message's text is complete: a68g ends each with one '.', while
// ".." shortens a mode name in the middle.
bool endsMessage(QByteArrayView text)
{
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text.endsWith('.') && !text.endsWith("..");
}

class Parser {
public:
    Parser(const QString& programName, const QByteArray& source, A68gReport report, bool frames)
        : m_prefix((programName.isEmpty() ? QStringLiteral("a68g") : programName).toUtf8() + ": "), m_source(source),
          m_report(report), m_frames(frames)
    {
        m_block.segments.reserve(MaxSegments);
    }

    void feed(QByteArrayView line)
    {
        if (m_wrapped.lines > 0) {
            if (continuesMessage(line)) {
                continueMessage(line);
                return;
            }
            m_wrapped = {};
        }
        if (const qsizetype prefix = messagePrefix(line)) {
            message(line.sliced(prefix));
            m_block.awaitingMarker = false;
            return;
        }
        if (m_block.open && m_block.awaitingMarker && isMarker(line)) {
            m_block.segments.back().marker = line;
            m_block.awaitingMarker = false;
            return;
        }
        if (m_block.open && isSegment(line) && m_block.segments.size() < MaxSegments && !m_block.truncated) {
            const QByteArrayView text = line.sliced(SegmentPrefix);
            // a68g stops after nine segments and prints ".9   ..." for the rest.
            if (line[1] == '9' && text == "...")
                m_block.truncated = true;
            else
                m_block.segments.push_back({text, {}});
            m_block.awaitingMarker = true;
            return;
        }
        if (m_frames && m_block.open && !m_block.awaitingMarker && line.startsWith("Stack frame ")) {
            frame();
            return;
        }
        if (m_frame >= 0 && m_names.add(m_frame, line))
            return;
        int number = 0;
        if (isEcho(line, number)) {
            m_frame = -1;
            m_block.reset(number);
            m_block.segments.push_back({line.sliced(EchoPrefix), {}});
            return;
        }
        // Program output, a backtrace's text, or anything else.
        m_block.open = false;
    }

    QList<A68gDiagnostic> take()
    {
        m_names.fill(m_diagnostics);
        return std::move(m_diagnostics);
    }

private:
    // The length of the "NAME: " before one of a68g's messages; 0 for a line
    // that is none. a68g started as itself says its name, and another name
    // is the program's own output; a chosen program of another name may be a
    // wrapper, or start a68g under a name of its own, so there a68g's name
    // counts too, and any one-word name before a message of a68g's form.
    qsizetype messagePrefix(QByteArrayView line) const
    {
        static constexpr QByteArrayView OwnPrefix = "a68g: ";
        if (line.startsWith(m_prefix))
            return m_prefix.size();
        if (m_prefix == OwnPrefix)
            return 0;
        if (line.startsWith(OwnPrefix))
            return OwnPrefix.size();
        const qsizetype colon = line.indexOf(QByteArrayView(": "));
        if (colon <= 0 || line.first(colon).contains(' '))
            return 0;
        Message m;
        return parseMessage(line.sliced(colon + 2), m) ? colon + 2 : 0;
    }

    static bool isEcho(QByteArrayView line, int& number)
    {
        if (line.size() < EchoPrefix || line[EchoPrefix - 1] != ' ')
            return false;
        qsizetype i = 0;
        number = 0;
        while (i < EchoPrefix - 1 && line[i] >= '0' && line[i] <= '9')
            number = number * 10 + (line[i++] - '0');
        if (i == 0)
            return false;
        while (i < EchoPrefix - 1 && line[i] == ' ')
            ++i;
        return i == EchoPrefix - 1;
    }

    static bool isSegment(QByteArrayView line)
    {
        return line.size() >= SegmentPrefix && line[0] == '.' && line[1] >= '1' && line[1] <= '9' &&
               line.sliced(2, 3) == "   ";
    }

    // A line after a message that a terminal's wrap split off it.
    bool continuesMessage(QByteArrayView line) const
    {
        int number = 0;
        return !line.isEmpty() && messagePrefix(line) == 0 && !isEcho(line, number) && !isSegment(line) &&
               m_wrapped.lines <= MaxContinuationLines;
    }

    void continueMessage(QByteArrayView line)
    {
        m_wrapped.text += line;
        ++m_wrapped.lines;
        A68gDiagnostic& d = m_diagnostics.back();
        d.message = QString::fromUtf8(m_wrapped.text);
        d.relatedLines = relatedLines(m_wrapped.text, d.file.isEmpty() ? m_source.count() : INT_MAX);
        if (endsMessage(m_wrapped.text))
            m_wrapped = {};
    }

    static bool isMarker(QByteArrayView line)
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

    // A frame of a backtrace, where its block's '-' points.
    void frame()
    {
        A68gDiagnostic d;
        d.severity = A68gSeverity::Frame;
        locate(d, findFrameMarker(m_block), true);
        m_block.open = false;
        m_frame = int(m_diagnostics.size());
        m_diagnostics.push_back(std::move(d));
    }

    void message(QByteArrayView rest)
    {
        m_frame = -1;
        A68gDiagnostic d;
        Message m;
        if (rest.startsWith("exiting: ") || !parseMessage(rest, m)) {
            // "error: unrecognised option ..." and the like: the word goes,
            // as for numbered messages.
            if (rest.startsWith("error: "))
                rest = rest.sliced(7);
            d.message = QString::fromUtf8(rest);
            m_diagnostics.push_back(std::move(d));
            return;
        }
        d.severity = m.severity ? m.severity->severity : A68gSeverity::Error;
        d.file = QString::fromUtf8(m.file);
        QByteArrayView text = m.text;
        // An option a pragmat rejects: "N: error: text".
        if (!m.severity && text.startsWith("error: "))
            text = text.sliced(7);
        d.message = QString::fromUtf8(text);
        d.relatedLines = relatedLines(text, m.file.isEmpty() ? m_source.count() : INT_MAX);
        if (m_block.open)
            locate(d, findMarker(m_block, m.number), m.severity != nullptr);
        m_diagnostics.push_back(std::move(d));
        if (m_report == A68gReport::Terminal && !endsMessage(text))
            m_wrapped = {text.toByteArray(), 1};
    }

    void locate(A68gDiagnostic& d, const MarkerHit& hit, bool trustColumn)
    {
        if (!d.file.isEmpty()) {
            // Not the checked text: the place as printed.
            d.line = m_block.number == 0 ? LineModulus : m_block.number;
            const QByteArray before = hit.found ? echoBytesBefore(m_block, hit) : QByteArray();
            const Column c = columnAt(before, before.size());
            d.column = c.column;
            d.byteOffset = c.byteOffset;
            d.columnExact = false;
            return;
        }
        resolve();
        BytePos place;
        bool exact = false;
        if (m_block.matched) {
            const qsizetype k = hit.found ? nonBlanksBefore(m_block, hit) : 0;
            LogicalLine line(m_source, m_block.firstLine);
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
            exact = exact && landed && hit.found && hit.exact && trustColumn;
        } else {
            place.line = m_block.firstLine;
            const QByteArrayView text = m_source.line(place.line);
            if (hit.found)
                place.offset = qMin(echoBytesBefore(m_block, hit).size(), text.size());
            else
                while (place.offset < text.size() && renderedWidth(uchar(text[place.offset])) == 0)
                    ++place.offset;
        }
        const Column c = columnAt(m_source.line(place.line), place.offset);
        d.line = place.line + 1;
        d.column = c.column;
        d.byteOffset = c.byteOffset;
        d.columnExact = exact;
    }

    // Finds the block's line in the text: the printed number is the true
    // one modulo 100000, so every candidate is compared with the echo.
    void resolve()
    {
        if (m_block.resolved)
            return;
        m_block.resolved = true;
        const qint64 count = m_source.count();
        for (qint64 n = m_block.number == 0 ? LineModulus : m_block.number; n <= count; n += LineModulus) {
            if (!m_source.isContinuation(int(n - 1)) && renderingMatches(m_source, int(n - 1), m_block)) {
                m_block.matched = true;
                m_block.firstLine = int(n - 1);
                return;
            }
        }
        m_block.firstLine = m_block.number >= 1 && m_block.number <= count ? m_block.number - 1 : int(count - 1);
    }

    QByteArray m_prefix;
    CheckedLines m_source;
    A68gReport m_report;
    bool m_frames;  // a backtrace's frames are wanted
    Block m_block;
    QList<A68gDiagnostic> m_diagnostics;
    // The backtrace's frame whose names are being read, or -1.
    int m_frame = -1;
    BacktraceNames m_names;
    // The last message while a terminal's wrap may still continue it: its
    // text so far and its number of lines; none when lines is 0.
    struct Wrapped {
        QByteArray text;
        int lines = 0;
    } m_wrapped;
};

QList<A68gDiagnostic> parse(const QByteArray& output, const QString& programName, const QByteArray& source,
                            A68gReport report, bool frames)
{
    Parser parser(programName, source, report, frames);
    const char* p = output.constData();
    const char* const end = p + output.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* next = eol ? eol + 1 : end;
        if (!eol)
            eol = end;
        if (eol > p && eol[-1] == '\r')
            --eol;
        parser.feed(QByteArrayView(p, eol - p));
        p = next;
    }
    return parser.take();
}

}  // namespace

int characterColumn(QByteArrayView line, qsizetype byteOffset)
{
    return columnAt(line, byteOffset).column;
}

QList<A68gDiagnostic> parseA68gDiagnostics(const QByteArray& output, const QString& programName,
                                           const QByteArray& source)
{
    return parseA68gDiagnostics(output, programName, source, A68gReport::Piped);
}

QList<A68gDiagnostic> parseA68gDiagnostics(const QByteArray& output, const QString& programName,
                                           const QByteArray& source, A68gReport report)
{
    return parse(output, programName, source, report, false);
}

QList<A68gDiagnostic> parseA68gRun(const QByteArray& output, const QString& programName, const QByteArray& source)
{
    return parse(output, programName, source, A68gReport::Piped, true);
}
