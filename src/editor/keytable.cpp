/*
 * Ties keys to commands in two ways: a table written into QScintilla's command set, and a lookup
 * of the editor's own actions by key event. Both describe a key as one number, the key code or'd
 * with modifier bits, so a combination spelled with C, S and A compares equal to one made by
 * keyCombination. The command set holds the first kind after bindKeyTable has run; the second kind
 * is found only after it was bound in OwnKeys.
 */
#include "editor/keytable.h"

#include <QKeyEvent>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

void bindKeyTable(QsciCommandSet& commands)
{
    // Main and alternate keys are both cleared before the table is applied, so a command without a
    // row ends up with no key, and no default binding competes with a row below.
    commands.clearKeys();
    commands.clearAlternateKeys();
    // Modifier bits lie above the key codes, so or-ing loses nothing: C | S | Qt::Key_Z is
    // Ctrl+Shift+Z in a single int.
    const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
    struct Binding {
        QsciCommand::Command command;
        int key;
        // A second key for the same command; 0 means it has none.
        int alternate;
    };
    // A key runs one command, so a new row must not reuse a combination from either column:
    // Shift+Delete, for example, is already taken as the alternate of SelectionCut.
    const Binding table[] = {
        {QsciCommand::LineUp, Qt::Key_Up, 0},
        {QsciCommand::LineUpExtend, S | Qt::Key_Up, 0},
        {QsciCommand::LineDown, Qt::Key_Down, 0},
        {QsciCommand::LineDownExtend, S | Qt::Key_Down, 0},
        {QsciCommand::CharLeft, Qt::Key_Left, 0},
        {QsciCommand::CharLeftExtend, S | Qt::Key_Left, 0},
        {QsciCommand::CharRight, Qt::Key_Right, 0},
        {QsciCommand::CharRightExtend, S | Qt::Key_Right, 0},
        {QsciCommand::WordLeft, C | Qt::Key_Left, 0},
        {QsciCommand::WordLeftExtend, C | S | Qt::Key_Left, 0},
        {QsciCommand::WordRight, C | Qt::Key_Right, 0},
        {QsciCommand::WordRightExtend, C | S | Qt::Key_Right, 0},
        {QsciCommand::LineScrollUp, C | Qt::Key_Up, 0},
        {QsciCommand::LineScrollDown, C | Qt::Key_Down, 0},
        {QsciCommand::PageUp, Qt::Key_PageUp, 0},
        {QsciCommand::PageUpExtend, S | Qt::Key_PageUp, 0},
        {QsciCommand::PageDown, Qt::Key_PageDown, 0},
        {QsciCommand::PageDownExtend, S | Qt::Key_PageDown, 0},
        {QsciCommand::StutteredPageUp, C | Qt::Key_PageUp, 0},
        {QsciCommand::StutteredPageUpExtend, C | S | Qt::Key_PageUp, 0},
        {QsciCommand::StutteredPageDown, C | Qt::Key_PageDown, 0},
        {QsciCommand::StutteredPageDownExtend, C | S | Qt::Key_PageDown, 0},
        {QsciCommand::Home, Qt::Key_Home, 0},
        {QsciCommand::HomeExtend, S | Qt::Key_Home, 0},
        {QsciCommand::LineEnd, Qt::Key_End, 0},
        {QsciCommand::LineEndExtend, S | Qt::Key_End, 0},
        {QsciCommand::DocumentStart, C | Qt::Key_Home, 0},
        {QsciCommand::DocumentStartExtend, C | S | Qt::Key_Home, 0},
        {QsciCommand::DocumentEnd, C | Qt::Key_End, 0},
        {QsciCommand::DocumentEndExtend, C | S | Qt::Key_End, 0},
        {QsciCommand::LineUpRectExtend, A | S | Qt::Key_Up, 0},
        {QsciCommand::LineDownRectExtend, A | S | Qt::Key_Down, 0},
        {QsciCommand::CharLeftRectExtend, A | S | Qt::Key_Left, 0},
        {QsciCommand::CharRightRectExtend, A | S | Qt::Key_Right, 0},
        {QsciCommand::PageUpRectExtend, A | S | Qt::Key_PageUp, 0},
        {QsciCommand::PageDownRectExtend, A | S | Qt::Key_PageDown, 0},
        {QsciCommand::HomeRectExtend, A | S | Qt::Key_Home, 0},
        {QsciCommand::LineEndRectExtend, A | S | Qt::Key_End, 0},
        {QsciCommand::SelectionCopy, C | Qt::Key_C, C | Qt::Key_Insert},
        {QsciCommand::SelectionCut, C | Qt::Key_X, S | Qt::Key_Delete},
        {QsciCommand::Paste, C | Qt::Key_V, S | Qt::Key_Insert},
        {QsciCommand::Delete, Qt::Key_Delete, 0},
        {QsciCommand::DeleteBack, Qt::Key_Backspace, S | Qt::Key_Backspace},
        {QsciCommand::DeleteWordLeft, C | Qt::Key_Backspace, 0},
        {QsciCommand::DeleteWordRightEnd, C | Qt::Key_T, 0},
        {QsciCommand::LineDelete, C | Qt::Key_Y, 0},
        {QsciCommand::DeleteLineRight, C | S | Qt::Key_Y, 0},
        {QsciCommand::Undo, C | Qt::Key_Z, A | Qt::Key_Backspace},
        {QsciCommand::Redo, C | S | Qt::Key_Z, A | S | Qt::Key_Backspace},
        {QsciCommand::Newline, Qt::Key_Return, C | Qt::Key_M},
        {QsciCommand::SelectAll, C | Qt::Key_A, 0},
        // Tab and Shift+Tab are bound, but move the focus before they get here.
        {QsciCommand::Tab, Qt::Key_Tab, 0},
        {QsciCommand::Backtab, S | Qt::Key_Backtab, 0},
    };
    for (const Binding& b : table) {
        // The set returns null for a command it does not hold; that row is skipped and the rest
        // are still bound.
        QsciCommand* command = commands.find(b.command);
        if (!command)
            continue;
        command->setKey(b.key);
        command->setAlternateKey(b.alternate);
    }
}

// The mask keeps just four modifiers, so other flags cannot make a pressed key differ from its
// bound number. Shift+Insert on the keypad therefore gives S | Qt::Key_Insert.
// Qt::GroupSwitchModifier is dropped as well, so a key held with it gives the same number as the
// key without it.
int keyCombination(int key, Qt::KeyboardModifiers modifiers)
{
    return key | int(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Comparing the two flags for inequality is an exclusive or: Ctrl+Shift gives true, while Ctrl+Alt
// and Shift alone give false. Shift and Meta do not affect the result.
bool commandChordHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::AltModifier) != modifiers.testFlag(Qt::ControlModifier);
}

// The match is exact in the four modifiers: an action on Ctrl+B is not found for Ctrl+Shift+B. The
// pointer leads into the hash itself, so it must not be kept across a later bind, which may move
// the entries.
const OwnKeys::Action* OwnKeys::find(const QKeyEvent& event) const
{
    const auto it = m_actions.constFind(keyCombination(event.key(), event.modifiers()));
    return it == m_actions.constEnd() ? nullptr : &*it;
}
