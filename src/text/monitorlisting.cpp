// The monitor's stops and stack listings: lines read back from the end for a
// stop, frame blocks and their names for a listing. Where a place must be
// found in the text, the a68g output parser's backtrace reading does it, so
// that tabs, long lines and non-ASCII text are counted as it counts them.
#include "text/monitorlisting.h"

#include "text/a68gdiagnostics.h"

#include <QByteArrayView>
#include <QHash>
#include <QRegularExpression>
#include <list>
#include <memory>
#include <vector>

namespace {

struct Line {
    qsizetype start;
    QByteArrayView text;
};

std::vector<Line> linesOf(const QByteArray& text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back({start, line});
        start = end + 1;
    }
    return lines;
}

bool isEcho(QByteArrayView line)
{
    return line.size() > 6 && line[0] >= '0' && line[0] <= '9' && line[5] == ' ';
}

bool isMarkerOrSegment(QByteArrayView line)
{
    return line.startsWith("      ") || (line.size() > 1 && line[0] == '.' && line[1] >= '1' && line[1] <= '9');
}

// Where an echoed line with its '-' marker points, as the backtrace reader
// finds it.
bool placeOf(const QByteArray& block, const QByteArray& source, int& line, int& column, int& byteOffset)
{
    const QList<A68gDiagnostic> found =
        parseA68gRun(block + "\nStack frame 0 at frame(0)\n", QStringLiteral("a68g"), source);
    for (const A68gDiagnostic& d : found) {
        if (d.severity == A68gSeverity::Frame && d.hasLocation()) {
            line = d.line;
            column = d.column;
            byteOffset = d.byteOffset;
            return true;
        }
    }
    return false;
}

QString cleanValue(QByteArrayView text)
{
    static const QRegularExpression exponent(QStringLiteral("e\\s+([+-])"));
    QString value = QString::fromUtf8(text).trimmed();
    value.replace(exponent, QStringLiteral("e\\1"));
    return value;
}

// `MODE "name" rest`: the mode, the name and what follows; false for a line
// without a quoted name.
bool splitNamed(QByteArrayView text, QByteArrayView& mode, QByteArrayView& name, QByteArrayView& rest)
{
    const qsizetype open = text.indexOf('"');
    const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
    if (open <= 0 || close < 0)
        return false;
    mode = text.first(open).trimmed();
    name = text.sliced(open + 1, close - open - 1);
    rest = text.sliced(close + 1).trimmed();
    return true;
}

// "3 element(s)" after a row's mode.
int elementCount(QByteArrayView rest)
{
    static const QRegularExpression count(QStringLiteral("^,\\s*(\\d+) element\\(s\\)$"));
    const QRegularExpressionMatch m = count.match(QString::fromUtf8(rest));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int indentOf(QByteArrayView line)
{
    int n = 0;
    while (n < line.size() && line[n] == ' ')
        ++n;
    return n;
}

// A line inside a value: a row's element ("[2] +2", "[1]") or a
// structure's field (`REAL "x" +1.5`).
MonitorValue innerValue(QByteArrayView text)
{
    MonitorValue v;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        v.name = QString::fromUtf8(close < 0 ? text : text.first(close + 1));
        if (close >= 0)
            v.value = cleanValue(text.sliced(close + 1));
        return v;
    }
    QByteArrayView mode, name, rest;
    if (splitNamed(text, mode, name, rest)) {
        v.name = QString::fromUtf8(name);
        v.mode = QString::fromUtf8(mode);
        v.value = cleanValue(rest);
    } else {
        v.value = cleanValue(text);
    }
    return v;
}

// A local value that a name refers to: its text after "LOC ", and what its
// lines below hold.
struct Local {
    QByteArray text;
    QList<MonitorValue> children;
};

class FrameReader {
public:
    explicit FrameReader(MonitorFrame& frame) : m_frame(frame) {}

    void entry(QByteArrayView line)
    {
        // "     frame(688=240+448) TEXT"
        m_inner.clear();
        m_target = nullptr;
        const qsizetype open = line.indexOf('(');
        const qsizetype equals = line.indexOf('=', open);
        const qsizetype close = line.indexOf(") ", open);
        if (open < 0 || equals < 0 || close < 0)
            return;
        const QByteArray address = line.sliced(open + 1, equals - open - 1).toByteArray();
        const QByteArrayView text = line.sliced(close + 2);
        if (text.startsWith("LOC ")) {
            Local& local = m_locals[address];
            local.text = text.sliced(4).toByteArray();
            m_target = &local.children;
            return;
        }
        if (text.startsWith("PROC") || text.startsWith("internal ") || text.startsWith("REF PROC"))
            return;
        QByteArrayView mode, name, rest;
        if (!splitNamed(text, mode, name, rest))
            return;
        Named named;
        named.value.name = QString::fromUtf8(name);
        named.value.mode = QString::fromUtf8(mode.startsWith("REF ") ? mode.sliced(4) : mode);
        if (rest.startsWith("refers to frame(")) {
            const qsizetype end = rest.indexOf(')');
            named.local = rest.sliced(16, end - 16).toByteArray();
        } else if (rest.startsWith("refers to ")) {
            const qsizetype end = rest.indexOf(')');
            named.value.value = cleanValue(end < 0 ? QByteArrayView() : rest.sliced(end + 1));
        } else {
            named.value.value = cleanValue(rest);
        }
        m_named.push_back(std::move(named));
        m_target = &m_named.back().value.children;
    }

    // A line below an entry: an element, a field, or the count a row's
    // listing ends with.
    void inner(QByteArrayView line)
    {
        if (!m_target || line.trimmed().endsWith("written (") || line.contains(" element(s) written"))
            return;
        const int indent = indentOf(line);
        MonitorValue value = innerValue(line.sliced(indent));
        while (!m_inner.empty() && m_inner.back().indent >= indent)
            m_inner.pop_back();
        QList<MonitorValue>* into = m_inner.empty() ? m_target : m_inner.back().children;
        into->push_back(std::move(value));
        m_inner.push_back({indent, &into->back().children});
    }

    void finish()
    {
        for (Named& named : m_named) {
            if (!named.local.isEmpty()) {
                const auto found = m_locals.constFind(named.local);
                if (found != m_locals.cend()) {
                    QByteArrayView rest = found->text;
                    const QByteArray mode = named.value.mode.toUtf8();
                    if (rest.startsWith(mode))
                        rest = rest.sliced(mode.size());
                    const int elements = elementCount(rest.trimmed());
                    if (elements >= 0)
                        named.value.elements = elements;
                    else
                        named.value.value = cleanValue(rest);
                    named.value.children = found->children;
                }
            }
            m_frame.names.push_back(std::move(named.value));
        }
    }

private:
    struct Named {
        MonitorValue value;
        QByteArray local;  // the address of the local value it refers to
    };
    struct Open {
        int indent;
        QList<MonitorValue>* children;
    };

    MonitorFrame& m_frame;
    // A list, so that the pointers into it stay good as it grows.
    std::list<Named> m_named;
    QHash<QByteArray, Local> m_locals;
    QList<MonitorValue>* m_target = nullptr;
    std::vector<Open> m_inner;
};

}  // namespace

MonitorStop parseMonitorStop(const QByteArray& text, const QByteArray& source, qsizetype* stopStart)
{
    MonitorStop stop;
    if (stopStart)
        *stopStart = -1;
    const std::vector<Line> lines = linesOf(text);
    int i = int(lines.size()) - 1;
    if (i < 2 || lines[i].text != MonitorPrompt || lines[i - 1].text != "This is the main thread")
        return stop;
    i -= 2;
    if (i >= 0 && lines[i].text.startsWith(MonitorTerminateQuestion)) {
        stop.reason = MonitorStop::Reason::Paused;
        --i;
    }
    const int markerEnd = i;
    while (i >= 0 && isMarkerOrSegment(lines[i].text))
        --i;
    if (i < 0 || i == markerEnd || !isEcho(lines[i].text))
        return stop;
    const int echo = i;
    const QByteArray block =
        text.mid(lines[echo].start, lines[markerEnd].start + lines[markerEnd].text.size() - lines[echo].start);
    if (!placeOf(block, source, stop.line, stop.column, stop.byteOffset))
        return stop;
    --i;
    if (stop.reason != MonitorStop::Reason::Paused && i >= 0) {
        const QByteArrayView word = lines[i].text;
        if (word.startsWith("Breakpoint"))
            stop.reason = MonitorStop::Reason::Breakpoint;
        else if (word.startsWith("Temporary breakpoint"))
            stop.reason = MonitorStop::Reason::Step;
        else if (word.startsWith("Monitor entered after an error"))
            stop.reason = MonitorStop::Reason::Error;
        else if (word.startsWith("Watchpoint"))
            stop.reason = MonitorStop::Reason::Other;
        if (!word.isEmpty())
            --i;
    }
    // The monitor's own line ends before its message.
    int first = i + 1;
    while (i >= 0 && lines[i].text.isEmpty() && stop.reason != MonitorStop::Reason::Error)
        first = i--;
    if (stopStart)
        *stopStart = lines[first].start;
    return stop;
}

QList<MonitorFrame> parseMonitorStack(const QByteArray& listing, const QByteArray& source)
{
    QList<MonitorFrame> frames;
    // The places, in the order of the frames' headers.
    QList<A68gDiagnostic> places;
    for (const A68gDiagnostic& d : parseA68gRun(listing, QStringLiteral("a68g"), source))
        if (d.severity == A68gSeverity::Frame)
            places << d;
    static const QRegularExpression header(QStringLiteral("^Stack frame (\\d+) at .*level=(\\d+)"));
    std::unique_ptr<FrameReader> reader;
    bool inEntries = false;
    for (const Line& line : linesOf(listing)) {
        const QByteArrayView text = line.text;
        if (text.startsWith("Stack frame ")) {
            if (reader)
                reader->finish();
            MonitorFrame frame;
            const QRegularExpressionMatch m = header.match(QString::fromUtf8(text));
            frame.number = m.captured(1).toInt();
            frame.level = m.captured(2).toInt();
            if (frames.size() < places.size()) {
                const A68gDiagnostic& place = places[frames.size()];
                frame.line = place.line;
                frame.column = place.column;
                frame.byteOffset = place.byteOffset;
            }
            frames.push_back(frame);
            reader = std::make_unique<FrameReader>(frames.back());
            inEntries = false;
            continue;
        }
        if (!reader)
            continue;
        if (text.startsWith("Procedure frame="))
            frames.back().procedure = text.endsWith("yes");
        else if (text.startsWith("In main thread") || text.startsWith("In thread"))
            inEntries = true;
        else if (inEntries && text.startsWith("     frame("))
            reader->entry(text);
        else if (inEntries && isEcho(text)) {
            // The next frame's echoed line: this frame's names are done.
            reader->finish();
            reader.reset();
            inEntries = false;
        } else if (inEntries && text.startsWith("    ") && !text.trimmed().isEmpty())
            reader->inner(text);
    }
    if (reader)
        reader->finish();
    return frames;
}
