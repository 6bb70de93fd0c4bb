#include "toolchain/scriptwait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QWindow>

namespace {

// Keeps the user's input from every window but the wait dialog for the
// whole wait. Modality does so only once the dialog shows, and it shows
// late; until then a modeless window, such as the replace dialog, would
// still act on the editor that the caller made read-only for the wait.
// Input is dropped, not held back, as modality drops it: a click meant for
// the text before the wait must not land on the text after it.
class InputBlock : public QObject {
public:
    explicit InputBlock(const QWidget& allowed) : m_allowed(allowed) { qApp->installEventFilter(this); }
    ~InputBlock() override { qApp->removeEventFilter(this); }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return isUserInput(*event) && !inAllowed(watched);
    }

private:
    static bool isUserInput(const QEvent& event)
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

    // Window-system input reaches a window before its widgets; a shortcut
    // goes to its QShortcut or QAction, which belongs to a widget.
    bool inAllowed(const QObject* receiver) const
    {
        if (receiver->isWindowType())
            return receiver == m_allowed.windowHandle();
        while (receiver && !receiver->isWidgetType())
            receiver = receiver->parent();
        const auto* widget = static_cast<const QWidget*>(receiver);
        return widget && (widget == &m_allowed || m_allowed.isAncestorOf(widget));
    }

    const QWidget& m_allowed;
};

}  // namespace

ScriptWait::Outcome ScriptWait::wait(QProcess& process, QWidget* parent, const QString& label)
{
    Outcome outcome = Outcome::Finished;
    QEventLoop loop;
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 0, parent);
    dialog.setObjectName(QLatin1String(DialogObjectName));
    // Modeless windows of the parent, such as the replace dialog, must wait too.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(DialogDelayMs);
    const InputBlock block(dialog);

    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            outcome = Outcome::FailedToStart;
            loop.quit();
        }
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        outcome = Outcome::Cancelled;
        loop.quit();
    });

    // The end may have come before the connections were made.
    if (process.state() == QProcess::NotRunning)
        return process.error() == QProcess::FailedToStart ? Outcome::FailedToStart : Outcome::Finished;
    dialog.setValue(0);  // starts the delay after which the dialog shows
    loop.exec();
    return outcome;
}
