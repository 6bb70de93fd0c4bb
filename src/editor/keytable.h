// The editor's keys: the Scintilla commands on their keys, and the keys of
// the commands Scintilla has none for. Everything else the editor does not
// take.
#pragma once

#include <QHash>
#include <Qt>
#include <functional>

class QKeyEvent;
class QsciCommandSet;

// Clears Scintilla's own bindings and binds the IDE's key table.
void bindKeyTable(QsciCommandSet& commands);

// Keys with modifiers, as one number: the key code or'd with Shift, Ctrl,
// Alt and Meta (the keypad flag left out, so that its keys count as the
// main ones).
int keyCombination(int key, Qt::KeyboardModifiers modifiers);

// Whether the keys held make a command chord, whose key types nothing:
// Alt without Ctrl, or Ctrl without Alt. AltGr is neither: X11 and Wayland
// report it as the level-3 shift (Qt::GroupSwitchModifier), Windows as
// Ctrl+Alt.
bool commandChordHeld(Qt::KeyboardModifiers modifiers);

// The commands Scintilla lacks, each on its key combination.
class OwnKeys {
public:
    using Action = std::function<void()>;

    void bind(int combination, Action action) { m_actions.insert(combination, std::move(action)); }
    // The action bound to the event's keys, or nullptr.
    const Action* find(const QKeyEvent& event) const;

private:
    QHash<int, Action> m_actions;
};
