// The a68g output parser: a state machine over output lines that holds the
// echoed source line and its marker lines (a68gecho.h) until a message
// claims them.
#include "text/a68gdiagnostics.h"

#include "text/a68gecho.h"

#include <QByteArrayView>
#include <QHash>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// a68g's messages name one or two other lines; program output that looks
// like a message may name any number.
constexpr qsizetype MaxRelatedLines = 16;
// A message wrapped at a terminal's width takes a few lines; program output
// that looks like a wrapped message is cut off here.
constexpr int MaxContinuationLines = 32;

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
// A word in that place that is none of the above: a later a68g's kind of
// message ("notice"), a row of its own that is never an error.
constexpr SeverityWord UnknownWord = {"", A68gSeverity::Note};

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

struct Message {
    QByteArrayView file;
    const SeverityWord* severity = nullptr;  // null: a68g printed none
    QByteArrayView word;  // as printed, for UnknownWord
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

// The length of a word a later a68g may put where the severity goes:
// lower-case words, at most three, with a letter that is no hex digit (a
// word of a to f alone is the number of a message without one); 0 for
// anything else.
qsizetype unknownWordLength(QByteArrayView rest)
{
    qsizetype i = 0;
    int words = 1;
    bool letter = false;
    for (; i < rest.size() && i < 32; ++i) {
        const char c = rest[i];
        if (c == ' ' && i > 0 && rest[i - 1] != ' ' && ++words <= 3)
            continue;
        if (c < 'a' || c > 'z')
            break;
        letter = letter || c > 'f';
    }
    return letter && i > 0 && rest[i - 1] != ' ' ? i : 0;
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
    if (!severityNeeded && parseNumberAndText(rest, m))
        return true;
    const qsizetype word = unknownWordLength(rest);
    if (word > 0 && rest.sliced(word).startsWith(": ") && parseNumberAndText(rest.sliced(word + 2), m)) {
        m.severity = &UnknownWord;
        m.word = rest.first(word);
        return true;
    }
    return false;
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
        if (m_block.take(line)) {
            if (!m_block.awaitingMarker && !m_block.segments.empty())
                m_blockMarked = m_blockMarked || marksMessage(m_block.segments.back().marker);
            return;
        }
        if (m_frames && m_block.open && !m_block.awaitingMarker && line.startsWith("Stack frame ")) {
            frame();
            return;
        }
        if (m_frame >= 0 && m_names.add(m_frame, line))
            return;
        int number = 0;
        if (a68gecho::isEchoLine(line, &number)) {
            m_frame = -1;
            closeBlock();
            m_block.start(line, number);
            m_blockClaimed = false;
            m_blockMarked = false;
            return;
        }
        // Program output, a backtrace's text, or anything else.
        closeBlock();
    }

    QList<A68gDiagnostic> take()
    {
        m_names.fill(m_diagnostics);
        return std::move(m_diagnostics);
    }
    // The echoed lines, with their markers, that no message took: what the
    // report holds that the parser could not read.
    QList<QByteArray> takeUnread()
    {
        closeBlock();
        return std::move(m_unread);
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

    // A line after a message that a terminal's wrap split off it.
    bool continuesMessage(QByteArrayView line) const
    {
        int number = 0;
        return !line.isEmpty() && messagePrefix(line) == 0 && !a68gecho::isEchoLine(line, &number) &&
               !a68gecho::isSegmentLine(line) &&
               m_wrapped.lines <= MaxContinuationLines;
    }

    void continueMessage(QByteArrayView line)
    {
        m_wrapped.text += line;
        ++m_wrapped.lines;
        A68gDiagnostic& d = m_diagnostics.back();
        d.message = QString::fromUtf8(m_wrapped.text);
        d.relatedLines = relatedLines(m_wrapped.text, d.file.isEmpty() ? m_source.lineCount() : INT_MAX);
        if (endsMessage(m_wrapped.text))
            m_wrapped = {};
    }

    // A marker with a message's number or a '*'; a '-' alone marks where a
    // backtrace's frame or the monitor was, with no message to follow.
    static bool marksMessage(QByteArrayView marker)
    {
        if (marker.size() <= a68gecho::EchoPrefix)
            return false;
        for (const char c : marker.sliced(a68gecho::EchoPrefix))
            if (c != ' ' && c != '-')
                return true;
        return false;
    }

    void closeBlock()
    {
        static constexpr qsizetype MaxUnread = 16;
        if (m_block.open && m_blockMarked && !m_blockClaimed && m_unread.size() < MaxUnread)
            m_unread << m_block.segments.front().text.toByteArray();
        m_block.open = false;
    }

    // A frame of a backtrace, where its block's '-' points.
    void frame()
    {
        A68gDiagnostic d;
        d.severity = A68gSeverity::Frame;
        locate(d, findUnitMark(m_block), true);
        m_blockClaimed = true;
        closeBlock();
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
        d.word = QString::fromUtf8(m.word);
        d.file = QString::fromUtf8(m.file);
        QByteArrayView text = m.text;
        // An option a pragmat rejects: "N: error: text".
        if (!m.severity && text.startsWith("error: "))
            text = text.sliced(7);
        d.message = QString::fromUtf8(text);
        d.relatedLines = relatedLines(text, m.file.isEmpty() ? m_source.lineCount() : INT_MAX);
        if (m_block.open) {
            locate(d, findMessageMark(m_block, m.number), m.severity != nullptr);
            m_blockClaimed = true;
        }
        m_diagnostics.push_back(std::move(d));
        if (m_report == A68gReport::Terminal && !endsMessage(text))
            m_wrapped = {text.toByteArray(), 1};
    }

    void locate(A68gDiagnostic& d, const A68gMark& mark, bool trustColumn)
    {
        // Another file's line: the place as printed.
        const A68gPlace place =
            d.file.isEmpty() ? m_source.place(m_block, mark, trustColumn) : A68gEchoSource::printedPlace(m_block, mark);
        d.line = place.line;
        d.column = place.column;
        d.byteOffset = place.byteOffset;
        d.columnExact = place.exact;
    }

    QByteArray m_prefix;
    A68gEchoSource m_source;
    A68gReport m_report;
    bool m_frames;  // a backtrace's frames are wanted
    A68gEcho m_block;
    // A message or a backtrace's frame has taken the echo; one left without
    // is output the parser cannot read, when a marker with a message's
    // number followed it.
    bool m_blockClaimed = false;
    bool m_blockMarked = false;
    QList<A68gDiagnostic> m_diagnostics;
    QList<QByteArray> m_unread;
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

void feedLines(Parser& parser, const QByteArray& output)
{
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
}

QList<A68gDiagnostic> parse(const QByteArray& output, const QString& programName, const QByteArray& source,
                            A68gReport report, bool frames)
{
    Parser parser(programName, source, report, frames);
    feedLines(parser, output);
    return parser.take();
}

}  // namespace

int characterColumn(QByteArrayView line, qsizetype byteOffset)
{
    return a68gecho::columnAt(line, byteOffset).column;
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

A68gCheckReading readA68gCheck(const QByteArray& standardOutput, const QByteArray& standardError,
                               const QString& programName, const QByteArray& source)
{
    A68gCheckReading reading;
    for (const QByteArray* stream : {&standardOutput, &standardError}) {
        Parser parser(programName, source, A68gReport::Piped, false);
        feedLines(parser, *stream);
        reading.diagnostics += parser.take();
        reading.unread += parser.takeUnread();
    }
    return reading;
}
