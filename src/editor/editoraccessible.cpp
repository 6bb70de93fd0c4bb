/*
 * Answers an assistive tool's questions about an editor widget by asking Scintilla at that moment,
 * and moves its caret, selection and view on request. The tool's offsets and Scintilla's byte
 * positions are different counts, so positionOf converts on the way in and offsetOf on the way
 * out. Reading at, before or after an offset shares one path: pieceAt finds a byte range and piece
 * turns it into text and offsets. Objects are made by the factory at the end, which Qt can call
 * only once installEditorAccessibleFactory has run.
 */
#include "editor/editoraccessible.h"

#include "editor/accessibleoffsets.h"
#include "editor/selectshown.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRect>
#include <Qsci/qsciscintillabase.h>

namespace {

using Sci = QsciScintillaBase;
namespace offsets = accessibleoffsets;

// One message with integer arguments: positions are qsizetype here, for
// which QScintilla's overloads of SendScintilla are ambiguous.
long call(const QsciScintillaBase& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor.SendScintilla(message, wParam, lParam);
}

// The editor as an editable text. Every answer is read from the editor as
// it is now; nothing is kept here.
class EditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit EditorAccessible(QWidget* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

    // The text interface is a second base class, at an address of its own inside the object. The
    // cast must therefore be made here, while the type is known: the caller gets a bare void* and
    // cannot adjust it.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        // Read afresh each time, so a switch between read-only and editable shows in the next
        // answer; the two flags are kept as opposites.
        s.editable = !call(sci(), Sci::SCI_GETREADONLY);
        s.readOnly = !s.editable;
        s.selectableText = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The outputs are zeroed before this, so an index other than 0, or an empty selection, is
        // answered with 0 and 0.
        const long start = call(sci(), Sci::SCI_GETSELECTIONSTART);
        const long end = call(sci(), Sci::SCI_GETSELECTIONEND);
        if (selectionIndex != 0 || start == end)
            return;
        *startOffset = offsets::offsetOf(sci(), start);
        *endOffset = offsets::offsetOf(sci(), end);
    }
    int selectionCount() const override
    {
        // Equal ends mean a bare caret, which counts as no selection; the answer is thus 0 or 1,
        // and 0 is the one index the other methods accept.
        return call(sci(), Sci::SCI_GETSELECTIONSTART) != call(sci(), Sci::SCI_GETSELECTIONEND) ? 1
                                                                                                                : 0;
    }
    // With a single selection at most, adding one means setting number 0, so one that exists
    // already is replaced.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        // Collapses the selection onto the caret, which stays where it is, whichever end of the
        // selection it was on.
        if (selectionIndex == 0)
            call(sci(), Sci::SCI_SETEMPTYSELECTION, call(sci(), Sci::SCI_GETCURRENTPOS));
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            selectShown(sci(), long(offsets::positionOf(sci(), endOffset)),
                        long(offsets::positionOf(sci(), startOffset)));
    }

    int cursorPosition() const override
    {
        return offsets::offsetOf(sci(), call(sci(), Sci::SCI_GETCURRENTPOS));
    }
    void setCursorPosition(int position) override
    {
        // The same position is given for both ends, so the caret is placed without selecting
        // anything.
        const long caret = long(offsets::positionOf(sci(), position));
        selectShown(sci(), caret, caret);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return offsets::textBetween(sci(), offsets::positionOf(sci(), startOffset),
                                    offsets::positionOf(sci(), endOffset));
    }
    int characterCount() const override { return offsets::characterCount(sci()); }

    // Characters and lines come from the editor's own positions; words and
    // sentences are Qt's, which reads the whole text for them.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        qsizetype start = 0, end = 0;
        // False means a word or sentence boundary, say, which the base class then works out
        // through text() and characterCount().
        if (!pieceAt(offset, boundary, start, end))
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        return piece(start, end, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        qsizetype start = 0, end = 0;
        if (!pieceAt(offset, boundary, start, end))
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
        if (start == 0 || !pieceAt(offsets::offsetOf(sci(), start) - 1, boundary, start, end)) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return piece(start, end, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        qsizetype start = 0, end = 0;
        if (!pieceAt(offset, boundary, start, end))
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
        if (end >= call(sci(), Sci::SCI_GETLENGTH) || !pieceAt(offsets::offsetOf(sci(), end), boundary, start, end)) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return piece(start, end, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const qsizetype position = offsets::positionOf(sci(), offset);
        const long x = call(sci(), Sci::SCI_POINTXFROMPOSITION, 0, long(position));
        const long y = call(sci(), Sci::SCI_POINTYFROMPOSITION, 0, long(position));
        const long next = call(sci(), Sci::SCI_POSITIONAFTER, position);
        const long nextX = call(sci(), Sci::SCI_POINTXFROMPOSITION, 0, next);
        const long line = call(sci(), Sci::SCI_LINEFROMPOSITION, position);
        const int height = int(call(sci(), Sci::SCI_TEXTHEIGHT, line));
        // The width is the distance to the next character: x 100 and next x 108 give 8. At the end
        // of a line the next position is on the line below, further left, and at the end of the
        // text it is the same position; both would give a width of zero or less, so a space's
        // width is used.
        const int width = nextX > x ? int(nextX - x) : int(sci().SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " "));
        QRect rect(int(x), int(y), width, height);
        // Scintilla's points are relative to the viewport, while accessibility rectangles are in
        // screen coordinates; offsetAtPoint converts the other way.
        rect.moveTo(sci().viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = sci().viewport()->mapFromGlobal(point);
        const long position = call(sci(), Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), long(local.y()));
        // Scintilla answers -1 for a point that is not close to any character, and that must not
        // reach offsetOf as if it were a position.
        return position < 0 ? -1 : offsets::offsetOf(sci(), position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The second argument is the position Scintilla favours, so when the range does not fit in
        // the view its start is the part shown.
        call(sci(), Sci::SCI_SCROLLRANGE, offsets::positionOf(sci(), endIndex),
                            long(offsets::positionOf(sci(), startIndex)));
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    // The cast is unchecked: a class name added to the factory must belong to a class derived from
    // QsciScintillaBase.
    Sci& sci() const { return *static_cast<Sci*>(widget()); }

    // The byte range of the character or line at offset; false for the
    // boundaries left to Qt.
    bool pieceAt(int offset, QAccessible::TextBoundaryType boundary, qsizetype& start, qsizetype& end) const
    {
        const qsizetype length = call(sci(), Sci::SCI_GETLENGTH);
        const qsizetype position = offsets::positionOf(sci(), offset);
        switch (boundary) {
        case QAccessible::CharBoundary:
            start = position;
            end = call(sci(), Sci::SCI_POSITIONAFTER, position);
            return true;
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary: {
            const long line = call(sci(), Sci::SCI_LINEFROMPOSITION, position);
            start = call(sci(), Sci::SCI_POSITIONFROMLINE, line);
            // The range runs to the start of the next line, so a line's text includes its own line
            // end.
            end = qMin(length, qsizetype(call(sci(), Sci::SCI_POSITIONFROMLINE, line + 1)));
            if (end <= start && start == length && line > 0)
                end = start;  // the empty last line
            return true;
        }
        case QAccessible::NoBoundary:
            start = 0;
            end = length;
            return true;
        default:
            return false;
        }
    }
    QString piece(qsizetype start, qsizetype end, int* startOffset, int* endOffset) const
    {
        *startOffset = offsets::offsetOf(sci(), start);
        *endOffset = offsets::offsetOf(sci(), end);
        return offsets::textBetween(sci(), start, end);
    }
};

// Returning nullptr tells Qt that this factory does not handle the class, and leaves the widget to
// Qt's other ways of finding an interface. An object made here belongs to Qt from then on.
QAccessibleInterface* editorAccessible(const QString& className, QObject* object)
{
    // The output pane's view is read as the editor is: a text with a caret.
    if ((className == QLatin1String("SourceEditor") || className == QLatin1String("OutputView")) && object &&
        object->isWidgetType())
        return new EditorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void installEditorAccessibleFactory()
{
    // installFactory returns nothing, so the comma expression supplies a value for the static; its
    // initialiser runs on the first call and later calls skip it.
    static const bool installed = (QAccessible::installFactory(editorAccessible), true);
    Q_UNUSED(installed);
}

