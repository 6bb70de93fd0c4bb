// The keyboard's way into the menu bar, as on Windows: Alt pressed and
// released alone, or F10, makes the bar active with its first menu marked;
// Left and Right move along it, Down or Enter opens a menu, Esc leaves and
// gives the focus back. The captions carry no access letters, so Alt with
// a letter stays the editor's, and a key or a click while Alt is down
// (Alt+letter, Alt+drag) opens nothing; AltGr is another key to Qt
// (the level-3 shift on X11, Ctrl+Alt on Windows) and never opens it.
#pragma once

#include <QObject>

class QMenuBar;

class MenuBarKeys : public QObject {
public:
    // Made a child of the bar; works for as long as the bar lives.
    explicit MenuBarKeys(QMenuBar& bar);

    // The bar active, as Alt alone makes it, or inactive again if it was.
    void toggle();
    // While the debugger is stopped, F10 steps over instead.
    void setF10Enabled(bool enabled);

private:
    QMenuBar& m_bar;
    class QShortcut* m_f10 = nullptr;
};
