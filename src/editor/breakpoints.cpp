// Breakpoints and the stop's line as Scintilla markers: images drawn at the
// mark column's right edge (a diagnostic's sign keeps the left, a
// bookmark's digit the middle), and a background marker for the line.
#include "editor/breakpoints.h"

#include "editor/marknumbers.h"
#include "editor/sourceeditor.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

using Sci = QsciScintillaBase;

namespace {

constexpr int Size = 10;

QImage rightEdgeImage(int width)
{
    // As wide as the whole column, so that a shape can sit at its right edge with the rest left
    // transparent; the height leaves a pixel above and below the shape.
    QImage image(width, Size + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage dotImage(int width, bool hollow)
{
    QImage image = rightEdgeImage(width);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(210, 30, 30);
    p.setPen(QPen(red, 1.5));
    p.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(red));
    // The pen reaches 0.75 beyond the ellipse: from 1.5 to 10.5 down the image it covers 0.75 to
    // 11.25, inside the height of 12.
    p.drawEllipse(QRectF(width - Size - 0.5, 1.5, Size - 1, Size - 1));
    return image;
}

QImage arrowImage(int width, bool stale)
{
    QImage image = rightEdgeImage(width);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    const qreal left = width - Size - 1;
    arrow.moveTo(left, 2);
    // The tip is level with the middle of the back edge, which runs from 2 to 10: 1 + 10 / 2.0 =
    // 6.
    arrow.lineTo(left + Size, 1 + Size / 2.0);
    arrow.lineTo(left, Size);
    arrow.closeSubpath();
    p.setPen(QPen(stale ? QColor(110, 110, 110) : QColor(40, 120, 40), 1));
    p.setBrush(stale ? QColor(190, 190, 190) : QColor(250, 200, 40));
    p.drawPath(arrow);
    return image;
}

}  // namespace

Breakpoints::Breakpoints(SourceEditor& editor) : m_editor(editor)
{
    connect(&m_editor, &Sci::SCN_MARGINCLICK, this,
            [this](int position, int modifiers, int margin) {
                Q_UNUSED(modifiers);
                if (margin == SourceEditor::MarksMargin)
                    toggle(int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position)));
            });
}

// At the first use, not at start-up.
void Breakpoints::defineLook()
{
    // Sets the flag and tests its old value in one step. Whatever adds a first marker must call
    // this before; setRefused need not, as it only replaces marks that toggle or setLines made.
    if (std::exchange(m_lookDefined, true))
        return;
    const int width = SourceEditor::MarksMarginWidth;
    m_editor.markerDefine(dotImage(width, false), MarkNumbers::Breakpoint);
    m_editor.markerDefine(dotImage(width, true), MarkNumbers::HollowBreakpoint);
    m_editor.markerDefine(arrowImage(width, false), MarkNumbers::StopArrow);
    m_editor.markerDefine(arrowImage(width, true), MarkNumbers::StaleStopArrow);
    m_editor.markerDefine(QsciScintilla::Background, MarkNumbers::StopLine);
    m_editor.setMarkerBackgroundColor(QColor(255, 243, 180), MarkNumbers::StopLine);
    m_editor.markerDefine(QsciScintilla::Background, MarkNumbers::StaleStopLine);
    m_editor.setMarkerBackgroundColor(QColor(228, 228, 228), MarkNumbers::StaleStopLine);
}

void Breakpoints::toggle(int line)
{
    defineLook();
    for (auto it = m_marks.begin(); it != m_marks.end(); ++it) {
        // The handle is asked for its line each time, since edits move markers and a stored line
        // number would go out of date.
        if (m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, it->first) == line) {
            m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, it->first);
            m_marks.erase(it);
            emit changed();
            return;
        }
    }
    const int handle = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line, MarkNumbers::Breakpoint));
    // Scintilla answers -1 when it adds no marker, and such a handle is not kept. A new mark
    // starts solid, with no reason.
    if (handle >= 0)
        m_marks[handle] = {};
    emit changed();
}

bool Breakpoints::isSet(int line) const
{
    for (const auto& [handle, mark] : m_marks)
        if (m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, handle) == line)
            return true;
    return false;
}

QList<int> Breakpoints::lines() const
{
    QList<int> lines;
    for (const auto& [handle, mark] : m_marks) {
        const long line = m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, handle);
        if (line >= 0 && !lines.contains(int(line) + 1))
            lines << int(line) + 1;
    }
    // The map runs in order of handles, which says nothing about the order of lines.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void Breakpoints::setLines(const QList<int>& oneBased)
{
    clear();
    defineLook();
    const int count = int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    for (const int line : oneBased) {
        if (line < 1 || line > count || isSet(line - 1))
            continue;
        const int handle = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line - 1, MarkNumbers::Breakpoint));
        if (handle >= 0)
            m_marks[handle] = {};
    }
}

void Breakpoints::clear()
{
    for (const auto& [handle, mark] : m_marks)
        m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, handle);
    m_marks.clear();
}

// A breakpoint changes its look by a new marker on its line.
void Breakpoints::setRefused(const QHash<int, QString>& refused)
{
    // Built anew, because a replaced marker has a new handle and so a new key, and m_marks must
    // not change while it is walked.
    std::map<int, Mark> marks;
    for (const auto& [handle, mark] : m_marks) {
        const long line = m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, handle);
        if (line < 0)
            continue;
        Mark now;
        // Each call decides every mark afresh: a line no longer in `refused` turns solid again and
        // loses its reason.
        now.hollow = refused.contains(int(line) + 1);
        now.reason = refused.value(int(line) + 1);
        int kept = handle;
        // A marker is replaced only when its look changes; a new reason alone keeps the handle.
        if (now.hollow != mark.hollow) {
            m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, handle);
            kept = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line,
                                              now.hollow ? MarkNumbers::HollowBreakpoint : MarkNumbers::Breakpoint));
        }
        marks[kept] = now;
    }
    m_marks = std::move(marks);
}

QString Breakpoints::refusedReason(int line) const
{
    for (const auto& [handle, mark] : m_marks)
        if (mark.hollow && m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, handle) == line)
            return mark.reason;
    return QString();
}

void Breakpoints::showStop(int line, bool stale)
{
    defineLook();
    // Both looks are cleared by marker number, wherever they are, so that at most one stop shows.
    // That is also why only the arrow's handle need be kept, to follow the line.
    m_editor.SendScintilla(Sci::SCI_MARKERDELETEALL, MarkNumbers::StopArrow);
    m_editor.SendScintilla(Sci::SCI_MARKERDELETEALL, MarkNumbers::StaleStopArrow);
    m_editor.SendScintilla(Sci::SCI_MARKERDELETEALL, MarkNumbers::StopLine);
    m_editor.SendScintilla(Sci::SCI_MARKERDELETEALL, MarkNumbers::StaleStopLine);
    m_stale = stale;
    m_stopArrow = -1;
    if (line < 0)
        return;
    m_stopArrow = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line,
                                             stale ? MarkNumbers::StaleStopArrow : MarkNumbers::StopArrow));
    m_editor.SendScintilla(Sci::SCI_MARKERADD, line, stale ? MarkNumbers::StaleStopLine : MarkNumbers::StopLine);
}

void Breakpoints::setStale(bool stale)
{
    // stopLine() is worked out before showStop deletes the arrow it depends on, so the stop is
    // redrawn where edits have moved it. With no stop shown there is nothing to recolour, and the
    // next showStop sets the state itself.
    if (stale != m_stale && m_stopArrow >= 0)
        showStop(stopLine(), stale);
}

int Breakpoints::stopLine() const
{
    if (m_stopArrow < 0)
        return -1;
    return int(m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, m_stopArrow));
}

void Breakpoints::reset()
{
    // Only the handles are forgotten, with no call to Scintilla; while the text stays, clear is
    // the one that deletes the markers.
    m_marks.clear();
    m_stopArrow = -1;
}

// Over a hollow breakpoint in the gutter, why a68g cannot stop there.
QString Breakpoints::hoverText(int x, int y) const
{
    // Only the column's width is compared, which takes the column to start at x = 0. With no
    // breakpoints the answer comes without asking the editor anything.
    if (m_marks.empty() || x >= m_editor.marginWidth(SourceEditor::MarksMargin))
        return QString();
    const QString reason = refusedReason(m_editor.lineAtY(y));
    return reason.isEmpty() ? QString() : QStringLiteral("No stop here: ") + reason;
}
