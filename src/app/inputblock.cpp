#include "app/inputblock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The window manager's close button; the program's own closes pass.
        return event.spontaneous();
    default:
        return false;
    }
}

}  // namespace

InputBlock::InputBlock(const QWidget& allowed) : m_allowed(allowed)
{
    qApp->installEventFilter(this);
}

InputBlock::~InputBlock()
{
    qApp->removeEventFilter(this);
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event)
{
    return isUserInput(*event) && !inAllowed(watched);
}

// Window-system input reaches a window before its widgets; a shortcut goes
// to its QShortcut or QAction, which belongs to a widget.
bool InputBlock::inAllowed(const QObject* receiver) const
{
    if (receiver->isWindowType())
        return receiver == m_allowed.windowHandle();
    while (receiver && !receiver->isWidgetType())
        receiver = receiver->parent();
    const auto* widget = static_cast<const QWidget*>(receiver);
    return widget && (widget == &m_allowed || m_allowed.isAncestorOf(widget));
}
