/*
 * Sets, clears and finds numbered bookmarks through Scintilla markers, one marker number for each
 * digit. Scintilla moves the marker with its line and the handle leads back to it, while the
 * column is kept here and does not follow edits. set() has the digit images drawn before it adds a
 * marker; defineMarkers() redraws at once only if some mark holds a handle. A bookmark number
 * indexes the array directly, so it must be 0 to 9.
 */
#include "editor/bookmarks.h"

#include "editor/marknumbers.h"
#include "editor/sourceeditor.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <Qsci/qsciscintilla.h>

using Sci = QsciScintillaBase;

namespace {

constexpr int SignWidth = MarkNumbers::SignColumnWidth;

// The digit on a pale badge, as wide as the mark column and as high as a
// line, so that Scintilla's centring puts it right of a diagnostic's sign.
// (Scintilla's own character markers are drawn clipped to a sliver in the
// version QScintilla ships, so the digits are images of our own.)
QImage digitImage(int n, QFont font, int columnWidth)
{
    font.setBold(true);
    const QString digit = QString::number(n);
    const int room = columnWidth - SignWidth - 1;
    QFontMetrics metrics(font);
    // Shrinks the digit a point at a time until it fits with 4 pixels to spare. The size limit
    // ends the loop in a column too narrow for it; a font sized in pixels reports -1 points and
    // stays as it is.
    while (metrics.horizontalAdvance(digit) + 4 > room && font.pointSizeF() > 4) {
        font.setPointSizeF(font.pointSizeF() - 1);
        metrics = QFontMetrics(font);
    }
    QImage image(columnWidth, metrics.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the one-pixel outline on whole pixels, which keeps its straight edges
    // sharp.
    const QRectF badge(SignWidth + 0.5, 1.5, room, metrics.height() - 3);
    p.setPen(QColor(70, 90, 160));
    p.setBrush(QColor(215, 225, 250));
    p.drawRoundedRect(badge, 2, 2);
    p.setFont(font);
    p.setPen(QColor(Qt::darkBlue));
    p.drawText(badge, Qt::AlignCenter, digit);
    return image;
}

}  // namespace

void Bookmarks::defineMarkers(const QFont& font)
{
    m_font = font;
    m_drawn = false;
    for (const Mark& m : m_marks)
        if (m.handle >= 0) {
            drawMarkers();
            return;
        }
}

void Bookmarks::drawMarkers()
{
    if (m_drawn)
        return;
    for (int n = 0; n < 10; ++n)
        m_editor.markerDefine(digitImage(n, m_font, SourceEditor::MarksMarginWidth), MarkNumbers::FirstBookmark + n);
    m_drawn = true;
}

long Bookmarks::place(int n) const
{
    const Mark& m = m_marks[n];
    if (m.handle < 0)
        return -1;
    const long line = m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, m.handle);
    // A handle can outlast its marker, for instance after the text was cleared; Scintilla then
    // answers -1.
    if (line < 0)
        return -1;
    const long lineEnd = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    // A mark set at column 10 of a line since cut to 4 bytes gives the line's end, not a place in
    // the next line.
    return qMin(m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line) + m.column, lineEnd);
}

void Bookmarks::set(int n)
{
    Mark& m = m_marks[n];
    const long caret = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    // Found out before the old marker is deleted, because a deleted handle no longer leads to a
    // line.
    const bool sameLine = m.handle >= 0 && m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, m.handle) == line;
    if (m.handle >= 0)
        m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, m.handle);
    m = Mark();
    if (sameLine)
        return;
    drawMarkers();
    m.handle = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line, MarkNumbers::FirstBookmark + n));
    // Counted in bytes from the line's start, as place() adds it to a byte position.
    m.column = int(caret - m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
}
