// The diagnostics' markers, squiggles and tooltips in the editor, through
// Scintilla's markers, indicators (with a mark's id as the value) and dwell.
#include "editor/diagnosticmarks.h"

#include "editor/diagnosticsigns.h"
#include "editor/marknumbers.h"
#include "editor/sourceeditor.h"

#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cstring>
#include <utility>

using Sci = QsciScintillaBase;

namespace {

constexpr int Kinds = MarkNumbers::Diagnostics;

// The kinds with a place, in marker and indicator order.
int kindOf(A68gSeverity severity)
{
    switch (severity) {
    case A68gSeverity::Warning: return 1;
    case A68gSeverity::RuntimeError:
    // The frames of a runtime error's backtrace: where the program was
    // on its way to the error, with the error's sign.
    case A68gSeverity::Frame: return 2;
    // A kind of message this IDE does not know: marked as the mildest it
    // knows, a warning, in the gutter only.
    case A68gSeverity::Note: return 1;
    case A68gSeverity::Error:
    case A68gSeverity::Fatal: break;
    }
    return 0;
}

constexpr A68gSeverity KindSeverities[Kinds] = {A68gSeverity::Error, A68gSeverity::Warning,
                                                A68gSeverity::RuntimeError};

int markerOf(int kind)
{
    return MarkNumbers::FirstDiagnostic + kind;
}

int indicatorOf(int kind)
{
    return MarkNumbers::FirstDiagnosticSquiggle + kind;
}

// The list's sign, in the leftmost pixels of an image as wide as the column
// (Scintilla centres a marker's image in it): a bookmark's digit, centred,
// keeps the rest.
QImage gutterImage(int kind, int width)
{
    QImage image(width, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawImage(QPoint(0, 2), signImage(signOf(KindSeverities[kind]), MarkNumbers::SignColumnWidth - 1));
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
}

// On the first mark, not at start-up: a window that shows none never needs
// the images. The mark column shows these markers from the start.
void DiagnosticMarks::defineLook()
{
    if (std::exchange(m_lookDefined, true))
        return;
    for (int kind = 0; kind < Kinds; ++kind) {
        m_editor.markerDefine(gutterImage(kind, SourceEditor::MarksMarginWidth), markerOf(kind));
        m_editor.SendScintilla(Sci::SCI_INDICSETSTYLE, indicatorOf(kind), Sci::INDIC_SQUIGGLE);
        m_editor.SendScintilla(Sci::SCI_INDICSETFORE, indicatorOf(kind), signColour(signOf(KindSeverities[kind])));
    }
}

int DiagnosticMarks::add(int line, int byteOffset, A68gSeverity severity, const QString& message)
{
    defineLook();
    const int lines = int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    line = qBound(0, line, lines - 1);
    const int kind = kindOf(severity);
    const int id = m_nextId++;
    Mark mark;
    mark.handle = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line, markerOf(kind)));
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
    // A backtrace's frames mark their lines only: a squiggle under each
    // unit on the way to the error would hide the error's own.
    if (end > start && severity != A68gSeverity::Frame && severity != A68gSeverity::Note) {
        m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicatorOf(kind));
        m_editor.SendScintilla(Sci::SCI_SETINDICATORVALUE, id + 1);
        m_editor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, start, end - start);
        // The value is the editor's for every fill: back to Scintilla's own.
        m_editor.SendScintilla(Sci::SCI_SETINDICATORVALUE, 1);
    }
    m_marks.emplace(id, std::move(mark));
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

void DiagnosticMarks::remove(const QList<int>& ids)
{
    QList<int> removed;
    for (const int id : ids) {
        const auto found = m_marks.find(id);
        if (found == m_marks.end())
            continue;
        m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, found->second.handle);
        removed << id;
    }
    if (removed.isEmpty())
        return;
    if (removed.size() == int(m_marks.size())) {
        clear();
        return;
    }
    clearSquiggles(removed);
    for (const int id : removed)
        m_marks.erase(id);
}

// A squiggle is filled with the id of the last mark put on its bytes; when
// that one goes, another mark of the same place takes it over.
void DiagnosticMarks::clearSquiggles(const QList<int>& ids)
{
    const long length = m_editor.SendScintilla(Sci::SCI_GETLENGTH);
    for (int kind = 0; kind < Kinds; ++kind) {
        const int indicator = indicatorOf(kind);
        m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
        long start = 0;
        while (start < length) {
            const long end = m_editor.SendScintilla(Sci::SCI_INDICATOREND, indicator, start);
            const int id = int(m_editor.SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, start)) - 1;
            if (id >= 0 && ids.contains(id)) {
                const Mark& gone = m_marks.at(id);
                int heir = -1;
                for (const auto& [other, mark] : m_marks)
                    if (!ids.contains(other) && mark.firstLine == gone.firstLine && mark.start == gone.start &&
                        kindOf(mark.severity) == kind)
                        heir = other;
                m_editor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, start, end - start);
                if (heir >= 0) {
                    m_editor.SendScintilla(Sci::SCI_SETINDICATORVALUE, heir + 1);
                    m_editor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, start, end - start);
                    m_editor.SendScintilla(Sci::SCI_SETINDICATORVALUE, 1);
                }
            }
            if (end <= start)
                break;
            start = end;
        }
    }
}

void DiagnosticMarks::clear()
{
    if (m_marks.empty())
        return;
    for (const auto& [id, mark] : m_marks)
        m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, mark.handle);
    const long length = m_editor.SendScintilla(Sci::SCI_GETLENGTH);
    for (int kind = 0; kind < Kinds; ++kind) {
        m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicatorOf(kind));
        m_editor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0, length);
    }
    m_marks.clear();
    QToolTip::hideText();
}

void DiagnosticMarks::reset()
{
    m_marks.clear();
}

int DiagnosticMarks::line(int id) const
{
    const auto found = m_marks.find(id);
    if (found == m_marks.end())
        return -1;
    return int(m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, found->second.handle));
}

bool DiagnosticMarks::lineHasMark(int line) const
{
    return (m_editor.SendScintilla(Sci::SCI_MARKERGET, line) & MarkNumbers::DiagnosticMarkerMask) != 0;
}

QList<int> DiagnosticMarks::marksAt(int position) const
{
    QList<int> ids;
    if (position < 0 || m_marks.empty())
        return ids;
    for (int kind = 0; kind < Kinds; ++kind) {
        const int found = int(m_editor.SendScintilla(Sci::SCI_INDICATORVALUEAT, indicatorOf(kind), position)) - 1;
        const auto m = m_marks.find(found);
        if (m == m_marks.end())
            continue;
        // The marks that were filled over the same bytes.
        for (const auto& [id, other] : m_marks)
            if (other.firstLine == m->second.firstLine && other.start == m->second.start &&
                kindOf(other.severity) == kind)
                ids << id;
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
    for (const auto& [id, mark] : m_marks)
        if (this->line(id) == line)
            ids << id;
    return messagesOf(ids);
}

QString DiagnosticMarks::messagesOf(const QList<int>& ids) const
{
    QStringList lines;
    for (const int id : ids)
        lines << m_marks.at(id).message;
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
QString DiagnosticMarks::hoverText(int position, int x, int y) const
{
    if (m_marks.empty())
        return QString();
    QString text;
    if (x < m_editor.gutterWidth()) {
        text = messagesOnLine(m_editor.lineAtY(y));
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
    return text;
}
