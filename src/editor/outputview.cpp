#include "editor/outputview.h"

#include "editor/editoraccessible.h"

#include <QFont>
#include <QFontDatabase>
#include <algorithm>

using Sci = QsciScintillaBase;

namespace {

int styleOf(OutputView::Kind kind)
{
    return static_cast<int>(kind);
}

}  // namespace

OutputView::OutputView(QWidget* parent) : QsciScintillaBase(parent)
{
    installEditorAccessibleFactory();
    setAccessibleName(QStringLiteral("Output"));
    call(SCI_SETCODEPAGE, SC_CP_UTF8);
    call(SCI_SETUNDOCOLLECTION, 0);
    // No modification notices: QScintilla's own accessibility code would
    // count the characters from the start of the text on every append,
    // which grows with the tail. The accessible text reads the view as it
    // is when asked.
    call(SCI_SETMODEVENTMASK, 0);
    call(SCI_SETREADONLY, 1);
    call(SCI_SETWRAPMODE, SC_WRAP_NONE);
    call(SCI_SETEOLMODE, SC_EOL_LF);
    // No lexer: the view styles each piece as it adds it.
    call(SCI_SETLEXER, 0);  // SCLEX_CONTAINER
    for (int margin = 0; margin < 5; ++margin)
        call(SCI_SETMARGINWIDTHN, margin, 0);
    call(SCI_SETCARETSTYLE, CARETSTYLE_LINE);
    call(SCI_SETSCROLLWIDTHTRACKING, 1);
    call(SCI_SETSCROLLWIDTH, 1);
    setFontSize(10);
    m_flush.setSingleShot(true);
    m_flush.setInterval(FlushMs);
    connect(&m_flush, &QTimer::timeout, this, &OutputView::flush);
}

OutputView::~OutputView() = default;

long OutputView::call(unsigned int message, unsigned long wParam, long lParam) const
{
    return SendScintilla(message, wParam, lParam);
}

void OutputView::setFontSize(int points)
{
    const QByteArray family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toUtf8();
    call(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<long>(family.constData()));
    call(SCI_STYLESETSIZE, STYLE_DEFAULT, points);
    call(SCI_STYLECLEARALL);
    call(SCI_STYLESETFORE, styleOf(Kind::Error), 0x1E1EB4);   // BGR: a dark red
    call(SCI_STYLESETFORE, styleOf(Kind::Input), 0x207020);   // a dark green
    call(SCI_STYLESETBOLD, styleOf(Kind::Input), 1);
    call(SCI_STYLESETFORE, styleOf(Kind::Note), 0x707070);    // grey
    call(SCI_STYLESETITALIC, styleOf(Kind::Note), 1);
}

int OutputView::lineHeight() const
{
    return int(const_cast<OutputView*>(this)->SendScintilla(SCI_TEXTHEIGHT, 0UL));
}

void OutputView::append(Kind kind, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    queue(kind, bytes);
    if (!m_flush.isActive())
        m_flush.start();
}

void OutputView::note(const QString& text)
{
    QByteArray line = text.toUtf8() + '\n';
    // The IDE's line starts a line of its own, after a half-written one.
    if (!m_pending.empty() ? !m_pending.back().bytes.endsWith('\n') : m_endsInLine)
        line.prepend('\n');
    queue(Kind::Note, line);
    flush();
}

void OutputView::clear()
{
    m_flush.stop();
    m_pending.clear();
    m_pendingBytes = 0;
    m_dropped = 0;
    m_notedDropped = 0;
    m_clearShown = false;
    m_noteLength = 0;
    m_lineLength = 0;
    m_endsInLine = false;
    call(SCI_SETREADONLY, 0);
    call(SCI_CLEARALL);
    call(SCI_SETREADONLY, 1);
}

void OutputView::queue(Kind kind, const QByteArray& bytes)
{
    if (!m_pending.empty() && m_pending.back().kind == kind && m_pending.back().bytes.size() < FlushBytes)
        m_pending.back().bytes += bytes;
    else
        m_pending.push_back({kind, bytes});
    m_pendingBytes += bytes.size();
    // More than the tail waits: the front of it could never be shown.
    if (m_pendingBytes > TailBytes)
        dropPending(m_pendingBytes - TailBytes);
}

void OutputView::dropPending(qsizetype bytes)
{
    while (bytes > 0 && !m_pending.empty()) {
        Piece& front = m_pending.front();
        const qsizetype take = std::min(bytes, front.bytes.size());
        if (take == front.bytes.size())
            m_pending.pop_front();
        else
            front.bytes.remove(0, take);
        bytes -= take;
        m_pendingBytes -= take;
        m_dropped += take;
    }
    // What is shown came before what was dropped: it goes too.
    m_clearShown = true;
}

// At most FlushBytes now; the rest after the window has had its events.
void OutputView::flush()
{
    if (m_pending.empty())
        return;
    const bool follow = atEnd();
    call(SCI_SETREADONLY, 0);
    if (m_clearShown) {
        m_clearShown = false;
        const long shown = call(SCI_GETLENGTH) - m_noteLength;
        call(SCI_DELETERANGE, m_noteLength, shown);
        m_dropped += shown;
        // The view ends with the note's line now.
        m_lineLength = 0;
        m_endsInLine = false;
    }
    qsizetype budget = FlushBytes;
    while (budget > 0 && !m_pending.empty()) {
        Piece& front = m_pending.front();
        if (front.bytes.size() <= budget) {
            budget -= front.bytes.size();
            m_pendingBytes -= front.bytes.size();
            show(front);
            m_pending.pop_front();
        } else {
            // A cut inside a UTF-8 sequence would show two wrong blobs.
            qsizetype cut = budget;
            while (cut > 0 && (uchar(front.bytes[cut]) & 0xC0) == 0x80)
                --cut;
            if (cut == 0)
                cut = budget;
            show({front.kind, front.bytes.first(cut)});
            front.bytes.remove(0, cut);
            m_pendingBytes -= cut;
            budget = 0;
        }
    }
    trim();
    if (m_dropped != m_notedDropped)
        writeDroppedNote();
    call(SCI_SETREADONLY, 1);
    // Down to the end, without measuring where the caret stands across
    // the line: lines are short, but the view need not know.
    if (follow) {
        call(SCI_SETEMPTYSELECTION, call(SCI_GETLENGTH));
        call(SCI_SETFIRSTVISIBLELINE, std::max(0L, call(SCI_GETLINECOUNT) - call(SCI_LINESONSCREEN)));
    }
    if (!m_pending.empty())
        m_flush.start(0);
}

// A line longer than MaxLineBytes is shown broken into lines of that
// length, as a terminal wraps it: Scintilla lays out a whole line to paint
// any of it, and one of megabytes would hold the window for seconds.
QByteArray OutputView::brokenLines(const QByteArray& bytes)
{
    QByteArray out;
    qsizetype copied = 0;  // bytes of `bytes` already in `out`
    qsizetype line = m_lineLength;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype eol = bytes.indexOf('\n', i);
        const qsizetype end = eol < 0 ? bytes.size() : eol;
        if (line + (end - i) <= MaxLineBytes) {
            line = eol < 0 ? line + (end - i) : 0;
            i = eol < 0 ? end : eol + 1;
            continue;
        }
        // Not inside a UTF-8 sequence, which would show as two wrong blobs.
        qsizetype cut = i + (MaxLineBytes - line);
        while (cut > i && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == i && line == 0)
            cut = i + MaxLineBytes;
        out += QByteArrayView(bytes).sliced(copied, cut - copied);
        out += '\n';
        copied = cut;
        line = 0;
        i = cut;
    }
    m_lineLength = line;
    if (copied == 0)
        return bytes;
    out += QByteArrayView(bytes).sliced(copied);
    return out;
}

void OutputView::show(const Piece& piece)
{
    const QByteArray text = brokenLines(piece.bytes);
    const long start = call(SCI_GETLENGTH);
    call(SCI_APPENDTEXT, text.size(), reinterpret_cast<long>(text.constData()));
    call(SCI_STARTSTYLING, start);
    call(SCI_SETSTYLING, text.size(), styleOf(piece.kind));
    m_endsInLine = !text.endsWith('\n');
}


// The oldest whole lines go, in one cut well below the bounds, so that
// cutting stays rare.
void OutputView::trim()
{
    const long total = call(SCI_GETLENGTH) - m_noteLength;
    const long lines = call(SCI_GETLINECOUNT);
    if (total <= TailBytes && lines <= TailLines + 1)
        return;
    long cut = m_noteLength;
    if (total > TailBytes)
        cut = std::max(cut, long(call(SCI_GETLENGTH) - TailBytes * 3 / 4));
    if (lines > TailLines + 1)
        cut = std::max(cut, long(call(SCI_POSITIONFROMLINE, lines - TailLines * 3 / 4)));
    // To the start of the line after the cut.
    const long line = call(SCI_LINEFROMPOSITION, cut);
    const long lineStart = call(SCI_POSITIONFROMLINE, line);
    if (lineStart < cut && line + 1 < lines)
        cut = call(SCI_POSITIONFROMLINE, line + 1);
    if (cut <= m_noteLength)
        return;
    call(SCI_DELETERANGE, m_noteLength, cut - m_noteLength);
    m_dropped += cut - m_noteLength;
}

void OutputView::writeDroppedNote()
{
    const QByteArray line = QStringLiteral("[Earlier output was dropped: %1 bytes. The last lines follow.]\n")
                                .arg(m_dropped)
                                .toUtf8();
    call(SCI_DELETERANGE, 0, m_noteLength);
    call(SCI_INSERTTEXT, 0, reinterpret_cast<long>(line.constData()));
    call(SCI_STARTSTYLING, 0);
    call(SCI_SETSTYLING, line.size(), styleOf(Kind::Note));
    m_noteLength = line.size();
    m_notedDropped = m_dropped;
}

// The caret at the end, or the last line in view: new output keeps it so.
bool OutputView::atEnd() const
{
    const long lines = call(SCI_GETLINECOUNT);
    const long last = call(SCI_DOCLINEFROMVISIBLE, call(SCI_GETFIRSTVISIBLELINE) + call(SCI_LINESONSCREEN));
    return call(SCI_GETCURRENTPOS) == call(SCI_GETLENGTH) || last >= lines - 1;
}

QByteArray OutputView::text() const
{
    const long size = call(SCI_GETLENGTH);
    const char* bytes = reinterpret_cast<const char*>(call(SCI_GETCHARACTERPOINTER));
    return QByteArray(bytes, size);
}
