#include "toolchain/backtracefilter.h"

#include "text/a68gecho.h"

#include <QList>
#include <utility>

namespace {

// a68g begins its dump on a line of its own, after a line end even when
// the program's output had just ended one.
constexpr QByteArrayView Header = "\nStack backtrace\n";
bool isEcho(QByteArrayView line)
{
    return a68gecho::isEchoLine(line);
}

// A marker line under an echo, or a further segment of a long echoed line.
bool isMarkerOrSegment(QByteArrayView line)
{
    return a68gecho::isMarkerLine(line) || a68gecho::isSegmentLine(line);
}

// The lines of `text` and where each starts; the last one may be unended.
struct Lines {
    QList<QByteArrayView> text;
    QList<qsizetype> start;
};

Lines linesOf(QByteArrayView text)
{
    Lines lines;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        lines.text << text.sliced(from, end - from);
        lines.start << from;
        from = end + 1;
    }
    return lines;
}

}  // namespace

BacktraceFilter::BacktraceFilter(const QByteArray& programName)
    : m_prefix((programName.isEmpty() ? QByteArray("a68g") : programName) + ": ")
{
}

QByteArray BacktraceFilter::shown(QByteArray bytes)
{
    if (!bytes.isEmpty())
        m_last = bytes.back();
    return bytes;
}

// The dump's first frame: an echoed line, its marker, the frame's header.
BacktraceFilter::Dump BacktraceFilter::lookAtDump() const
{
    const Lines lines = linesOf(QByteArrayView(m_held).sliced(Header.size()));
    const qsizetype complete = m_held.endsWith('\n') ? lines.text.size() : lines.text.size() - 1;
    if (complete < 1)
        return Dump::Unknown;
    if (!isEcho(lines.text[0]))
        return Dump::No;
    qsizetype i = 1;
    while (i < complete && isMarkerOrSegment(lines.text[i]))
        ++i;
    if (i >= complete)
        return Dump::Unknown;
    return i > 1 && lines.text[i].startsWith("Stack frame ") ? Dump::Yes : Dump::No;
}

QByteArray BacktraceFilter::feed(QByteArrayView bytes)
{
    m_held += bytes;
    QByteArray out;
    for (;;) {
        if (!m_inDump) {
            const qsizetype at = m_held.indexOf(Header);
            if (at < 0) {
                // Keep back what may be the header's beginning.
                qsizetype keep = qMin(m_held.size(), Header.size() - 1);
                while (keep > 0 && !Header.startsWith(QByteArrayView(m_held).last(keep)))
                    --keep;
                out += shown(m_held.chopped(keep));
                m_held.remove(0, m_held.size() - keep);
                return out;
            }
            out += shown(m_held.left(at));
            m_held.remove(0, at);
            m_inDump = true;
        }
        if (m_confirmed)
            return out;
        switch (lookAtDump()) {
        case Dump::Unknown: return out;
        case Dump::Yes: m_confirmed = true; return out;
        case Dump::No:
            // The program's own line: on from just after where it began.
            out += shown(m_held.left(1));
            m_held.remove(0, 1);
            m_inDump = false;
            break;
        }
    }
}

QByteArray BacktraceFilter::release()
{
    m_inDump = false;
    m_confirmed = false;
    return shown(std::exchange(m_held, {}));
}

// From the dump's header to the echoed line of the last message's block
// goes; the line end before the header stays where the program's output
// had not ended its line, as a plain run ends it before a68g's report.
QByteArray BacktraceFilter::finish()
{
    if (!m_confirmed)
        return release();
    const Lines lines = linesOf(m_held);
    qsizetype message = lines.text.size() - 1;
    while (message >= 0 && !lines.text[message].startsWith(m_prefix))
        --message;
    if (message < 0)
        return release();
    qsizetype block = message;
    while (block > 0 && isMarkerOrSegment(lines.text[block - 1]))
        --block;
    if (block > 0 && block < message && isEcho(lines.text[block - 1]))
        --block;
    const QByteArray report = m_held.mid(lines.start[block]);
    const QByteArray lineEnd = m_last == '\n' ? QByteArray() : QByteArray("\n");
    m_held.clear();
    m_inDump = false;
    m_confirmed = false;
    return shown(lineEnd + report);
}
