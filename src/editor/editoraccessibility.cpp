/*
 * Turns notices of edits and view updates into Qt accessibility events. A notice of an edit fills
 * a single slot with the change and queues a call for the next turn of the event loop; the slot is
 * sent by that call, or sooner by the next insert, delete or view update. Each view update then
 * compares the caret and selection with those last reported and sends one event if they differ.
 * While no assistive tool is active, the notices return at once.
 */
#include "editor/editoraccessibility.h"

#include "editor/accessibleoffsets.h"
#include "editor/sourceeditor.h"

#include <QAccessible>
#include <QMetaObject>

namespace {

using Sci = QsciScintillaBase;
namespace offsets = accessibleoffsets;

}  // namespace

// Registers itself with Qt for exactly as long as it lives, so Qt cannot call it once its owner is
// gone.
class EditorAccessibility::Observer : public QAccessible::ActivationObserver {
public:
    explicit Observer(EditorAccessibility& owner) : m_owner(owner) { QAccessible::installActivationObserver(this); }
    ~Observer() override { QAccessible::removeActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override { m_owner.activeChanged(active); }

private:
    EditorAccessibility& m_owner;
};

EditorAccessibility::EditorAccessibility(SourceEditor& editor) : m_editor(editor), m_observer(new Observer(*this)) {}

EditorAccessibility::~EditorAccessibility()
{
    delete m_observer;
}

void EditorAccessibility::beforeInsert(qsizetype position, qsizetype length)
{
    if (!QAccessible::isActive())
        return;
    // There is one slot, so the edit before this one must go out before its fields are
    // overwritten.
    flush();
    m_change = Change::Insert;
    // The text before the insertion does not change, so the offset counted now still holds when
    // the event is sent. The inserted text is not in the document yet; flush reads it by position
    // and length.
    m_offset = offsets::offsetOf(m_editor, position);
    m_position = position;
    m_length = length;
    queueFlush();
}

void EditorAccessibility::beforeDelete(qsizetype position, qsizetype length)
{
    if (!QAccessible::isActive())
        return;
    flush();
    m_change = Change::Remove;
    m_offset = offsets::offsetOf(m_editor, position);
    // Copied now, since the text can no longer be read once it is deleted.
    m_removed = offsets::textBetween(m_editor, position, position + length);
    queueFlush();
}

void EditorAccessibility::replacedText()
{
    if (!QAccessible::isActive())
        return;
    // An edit still waiting is dropped rather than flushed: its positions belong to text that is
    // gone, and the tool reads everything anew.
    m_change = Change::Replace;
    queueFlush();
}

void EditorAccessibility::viewUpdated()
{
    if (!QAccessible::isActive())
        return;
    // Text changes go first, so that the tool knows the text the new caret offset counts in.
    flush();
    const long start = m_editor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = m_editor.SendScintilla(Sci::SCI_GETSELECTIONEND);
    const int caret = offsets::offsetOf(m_editor, m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    // No selection is kept as -1 and -1 wherever the caret is. Moving from 5 to 6 without
    // selecting therefore leaves the pair equal and sends a cursor event; extending from 5 to 6
    // changes it to 5 and 6 and sends a selection event.
    const int selectionStart = start == end ? -1 : offsets::offsetOf(m_editor, start);
    const int selectionEnd = start == end ? -1 : offsets::offsetOf(m_editor, end);
    if (selectionStart != m_selectionStart || selectionEnd != m_selectionEnd) {
        QAccessibleTextSelectionEvent event(&m_editor, selectionStart, selectionEnd);
        // The event would otherwise take the selection's end as the caret, which is wrong for a
        // selection made backwards.
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else if (caret != m_caret) {
        QAccessibleTextCursorEvent event(&m_editor, caret);
        QAccessible::updateAccessibility(&event);
    }
    m_caret = caret;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
}

void EditorAccessibility::queueFlush()
{
    // Several edits in one turn share one queued call.
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    // With the editor as context, Qt drops the call if the editor is destroyed first.
    QMetaObject::invokeMethod(
        &m_editor,
        [this] {
            // Cleared before the update, so that an edit arriving during it can queue a call of
            // its own.
            m_flushQueued = false;
            viewUpdated();
        },
        Qt::QueuedConnection);
}

// Sends the change waiting, which is done by now: Scintilla tells of the
// next edit only after the last one. Qt's bridge passes on no caret with a
// change; viewUpdated sends that.
void EditorAccessibility::flush()
{
    const Change change = m_change;
    // Emptied before the event goes out, so a call that comes back in while the tool handles it
    // cannot send the same change twice.
    m_change = Change::None;
    if (change == Change::None)
        return;
    const int caret = offsets::offsetOf(m_editor, m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    switch (change) {
    case Change::Insert: {
        QAccessibleTextInsertEvent event(&m_editor, m_offset,
                                         offsets::textBetween(m_editor, m_position, m_position + m_length));
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
        break;
    }
    case Change::Remove: {
        QAccessibleTextRemoveEvent event(&m_editor, m_offset, m_removed);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
        m_removed.clear();
        break;
    }
    case Change::Replace: {
        // A whole file's text is no event's load: the tool reads it anew.
        QAccessibleTextUpdateEvent event(&m_editor, 0, QString(), QString());
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
        break;
    }
    case Change::None:
        break;
    }
}

// Forgets what was waiting and what was last reported, in both directions. With the caret at -1,
// the first view update after activation differs from it and is reported. m_flushQueued is left
// alone, as a queued call may still be on its way and clears it itself.
void EditorAccessibility::activeChanged(bool active)
{
    m_change = Change::None;
    m_removed.clear();
    m_caret = m_selectionStart = m_selectionEnd = -1;
    if (!active)
        offsets::releaseIndex(m_editor);
}
