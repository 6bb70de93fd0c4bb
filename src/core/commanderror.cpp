#include "core/commanderror.h"

#include "core/dialogs.h"
#include "core/progress.h"

#include <cstdio>
#include <cstdlib>

CommandError unableToOpen(const QString& path)
{
    return CommandError(QStringLiteral("Unable to open file \"%1\"").arg(path));
}

CommandError unableToCreate(const QString& path)
{
    return CommandError(QStringLiteral("Unable to create file \"%1\"").arg(path));
}

QString errorBoxText(const QString& message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}

void runReported(Dialogs& dialogs, const std::function<void()>& command)
{
    QString message;
    try {
        command();
        return;
    } catch (const WorkCancelled&) {
        return;  // the user stopped it: nothing to report
    } catch (const CommandError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (dialogs.ErrorBox(errorBoxText(message)) == ModalResult::Abort) {
        // Asking the event loop to quit would do nothing before it runs, and
        // inside a nested loop it would let the code after the box go on.
        // "Kill the program" means no clean-up either: nothing that might
        // write a file runs after the user chose to stop.
        std::fflush(nullptr);
        std::_Exit(AbortExitStatus);
    }
}
