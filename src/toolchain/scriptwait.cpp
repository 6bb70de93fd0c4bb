#include "toolchain/scriptwait.h"

#include "toolchain/inputblock.h"

#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>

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
