// The diagnostics' markers, squiggles and tooltips in the editor, through
// Scintilla's markers, indicators (with a mark's id as the value) and dwell.
#include "editor/diagnosticmarks.h"

#include "editor/sourceeditor.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cstring>

using Sci = QsciScintillaBase;

namespace {

// The kinds with a place, in marker and indicator order.
int kindOf(A68gSeverity severity)
{
    switch (severity) {
    case A68gSeverity::Warning: return 1;
    case A68gSeverity::RuntimeError: return 2;
    case A68gSeverity::Error:
    case A68gSeverity::Fatal: break;
    }
    return 0;
}

const QColor KindColours[DiagnosticMarks::Kinds] = {QColor(220, 30, 30), QColor(230, 150, 0), QColor(160, 40, 200)};

// The sign: a disc for an error, a triangle for a warning, a diamond for a
// runtime error, in the leftmost 7 pixels of an image as wide as the column
// (Scintilla centres a marker's image in it): a bookmark's digit, centred,
// keeps the rest.
QImage signImage(int kind, int width)
{
    const int height = 10;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(KindColours[kind].darker(140), 1));
    p.setBrush(KindColours[kind]);
    const QRectF box(0.5, 2, 6, 6);
    QPainterPath path;
    switch (kind) {
    case 0: path.addEllipse(box); break;
    case 1:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.bottomRight());
        path.lineTo(box.bottomLeft());
        path.closeSubpath();
        break;
    default:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.center().x(), box.bottom());
        path.lineTo(box.left(), box.center().y());
        path.closeSubpath();
        break;
    }
    p.drawPath(path);
    return image;
}

bool isWordByte(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isOperatorByte(int c)
{
    return c > 0 && std::strchr("+-*/=<>:~^&%!?@\\", c) != nullptr;
}

}  // namespace

DiagnosticMarks::DiagnosticMarks(SourceEditor& editor) : m_editor(editor)
{
    defineLook();
    m_editor.SendScintilla(Sci::SCI_SETMOUSEDWELLTIME, DwellMs);
    connect(&m_editor, &Sci::SCN_DWELLSTART, this, &DiagnosticMarks::dwellStart);
    connect(&m_editor, &Sci::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

void DiagnosticMarks::defineLook()
{
    const int margin = SourceEditor::MarksMargin;
    for (int kind = 0; kind < Kinds; ++kind) {
        m_editor.markerDefine(signImage(kind, SourceEditor::MarksMarginWidth), FirstMarker + kind);
        const int indicator = FirstIndicator + kind;
        m_editor.SendScintilla(Sci::SCI_INDICSETSTYLE, indicator, Sci::INDIC_SQUIGGLE);
        m_editor.SendScintilla(Sci::SCI_INDICSETFORE, indicator, KindColours[kind]);
    }
    m_editor.setMarginMarkerMask(margin, m_editor.marginMarkerMask(margin) | MarkerMask);
}

int DiagnosticMarks::add(int line, int byteOffset, A68gSeverity severity, const QString& message)
{
    const int lines = int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    line = qBound(0, line, lines - 1);
    const int kind = kindOf(severity);
    const int id = int(m_marks.size());
    Mark mark;
    mark.handle = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line, FirstMarker + kind));
    mark.severity = severity;
    mark.message = message;
    mark.firstLine = line;

    const int lineStart = int(m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
    const int lineEnd = int(m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
    int start = lineStart + qBound(0, byteOffset, lineEnd - lineStart);
    // a68g may point after the line's last character; the squiggle goes
    // under that character then.
    if (start == lineEnd && start > lineStart)
        start = int(m_editor.SendScintilla(Sci::SCI_POSITIONBEFORE, start));
    mark.start = start;
    const int end = start < lineEnd ? qMin(tokenEnd(start), lineEnd) : start;
    if (end > start) {
        m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, FirstIndicator + kind);
        m_editor.SendScintilla(Sci::SCI_SETINDICATORVALUE, id + 1);
        m_editor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, start, end - start);
        // The value is the editor's for every fill: back to Scintilla's own.
        m_editor.SendScintilla(Sci::SCI_SETINDICATORVALUE, 1);
    }
    m_marks.push_back(std::move(mark));
    return id;
}

// The token a68g points at: a word, a run of operator characters, or one
// character.
int DiagnosticMarks::tokenEnd(int start) const
{
    const int length = int(m_editor.SendScintilla(Sci::SCI_GETLENGTH));
    const auto at = [&](int p) { return int(m_editor.SendScintilla(Sci::SCI_GETCHARAT, p)) & 0xff; };
    const int first = at(start);
    const auto same = isWordByte(first) ? isWordByte : isOperatorByte(first) ? isOperatorByte : nullptr;
    if (!same)
        return int(m_editor.SendScintilla(Sci::SCI_POSITIONAFTER, start));
    int end = start + 1;
    while (end < length && same(at(end)))
        ++end;
    return end;
}

void DiagnosticMarks::clear()
{
    if (m_marks.empty())
        return;
    for (const Mark& mark : m_marks)
        m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, mark.handle);
    const long length = m_editor.SendScintilla(Sci::SCI_GETLENGTH);
    for (int kind = 0; kind < Kinds; ++kind) {
        m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, FirstIndicator + kind);
        m_editor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0, length);
    }
    m_marks.clear();
    QToolTip::hideText();
}

int DiagnosticMarks::line(int id) const
{
    if (id < 0 || id >= int(m_marks.size()))
        return -1;
    return int(m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, m_marks[size_t(id)].handle));
}

bool DiagnosticMarks::lineHasMark(int line) const
{
    return (m_editor.SendScintilla(Sci::SCI_MARKERGET, line) & MarkerMask) != 0;
}

QList<int> DiagnosticMarks::marksAt(int position) const
{
    QList<int> ids;
    if (position < 0 || m_marks.empty())
        return ids;
    for (int kind = 0; kind < Kinds; ++kind) {
        const int found = int(m_editor.SendScintilla(Sci::SCI_INDICATORVALUEAT, FirstIndicator + kind, position)) - 1;
        if (found < 0 || found >= int(m_marks.size()))
            continue;
        // The marks that were filled over the same bytes.
        const Mark& m = m_marks[size_t(found)];
        for (int id = 0; id < int(m_marks.size()); ++id) {
            const Mark& other = m_marks[size_t(id)];
            if (other.firstLine == m.firstLine && other.start == m.start && kindOf(other.severity) == kind)
                ids << id;
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString DiagnosticMarks::messagesAt(int position) const
{
    return messagesOf(marksAt(position));
}

QString DiagnosticMarks::messagesOnLine(int line) const
{
    QList<int> ids;
    for (int id = 0; id < int(m_marks.size()); ++id)
        if (this->line(id) == line)
            ids << id;
    return messagesOf(ids);
}

QString DiagnosticMarks::messagesOf(const QList<int>& ids) const
{
    QStringList lines;
    for (const int id : ids)
        lines << m_marks[size_t(id)].message;
    return lines.join(QLatin1Char('\n'));
}

void DiagnosticMarks::showMessagesAt(int position)
{
    const QString text = messagesAt(position);
    if (text.isEmpty())
        return;
    const int x = int(m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, position));
    const int lineHeight = int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    QToolTip::showText(m_editor.viewport()->mapToGlobal(QPoint(x, y + lineHeight)), text, m_editor.viewport());
}

// Over the text, the squiggle's messages; over the gutter, the line's.
void DiagnosticMarks::dwellStart(int position, int x, int y)
{
    if (m_marks.empty())
        return;
    int gutter = 0;
    for (int m = SourceEditor::MarksMargin; m <= SourceEditor::FoldMargin; ++m)
        gutter += m_editor.marginWidth(m);
    QString text;
    if (x < gutter) {
        const long nearest = m_editor.SendScintilla(Sci::SCI_POSITIONFROMPOINT, gutter, y);
        text = messagesOnLine(int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, nearest)));
    } else {
        // Scintilla gives the character boundary nearest the mouse, which
        // over the right half of a one-character squiggle is past it: the
        // character under the mouse counts, and the boundary for a mouse
        // on the squiggle's very edge.
        const long under = m_editor.SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, x, y);
        if (under >= 0)
            text = messagesAt(int(under));
        if (text.isEmpty())
            text = messagesAt(position);
    }
    if (!text.isEmpty())
        QToolTip::showText(m_editor.viewport()->mapToGlobal(QPoint(x, y)), text, m_editor.viewport());
}
