#include "app/menubarkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcut>

namespace {

// Qt's menu bar follows Alt alone only where the style asks for it (the
// Windows style does, Fusion does not). Only the bar's own style says so.
class AltNavigationStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Not while the commands wait (the bar is disabled then).
        if (hint == SH_MenuBar_AltKeyNavigation)
            return widget && widget->isEnabled();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for the application: a widget does not own its style and still looks
// at it while it is being destroyed, after its children.
QStyle* altNavigationStyle()
{
    static QPointer<AltNavigationStyle> style;
    if (!style) {
        style = new AltNavigationStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

}  // namespace

MenuBarKeys::MenuBarKeys(QMenuBar& bar) : QObject(&bar), m_bar(bar)
{
    bar.setStyle(altNavigationStyle());
    // Anywhere in the bar's window; the bar itself once it is active.
    m_f10 = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    connect(m_f10, &QShortcut::activated, this, &MenuBarKeys::toggle);
}

void MenuBarKeys::setF10Enabled(bool enabled)
{
    m_f10->setEnabled(enabled);
}

// Qt keeps the bar's keyboard mode to itself and enters it only on an Alt
// tap, which it hears as the keys of the focus widget pass its window; F10
// hands it one, as the keyboard would.
void MenuBarKeys::toggle()
{
    if (!m_bar.isEnabled() || !m_bar.isVisible())
        return;
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_bar.window();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &release);
}
