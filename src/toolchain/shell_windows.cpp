// The Shell on Windows: batch files, the run script in a console window the
// shell opens, files in the viewer Windows associates with their type.
#include "toolchain/platformshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include <windows.h>

namespace {

class WindowsShell : public Shell {
public:
    void OpenDocument(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    // The shell's default action for a batch file runs it in a new console;
    // Windows does not say which process that is.
    // The shell gives the console no working directory of its own: it
    // inherits the current one, which the command has made the job's folder.
    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(job.script));
        return 0;
    }

    std::unique_ptr<QProcess> StartScript(const ScriptJob& job) override
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral("cmd.exe"));
        // With /s the outer quotes go and the inner ones keep the path whole.
        process->setNativeArguments(QStringLiteral("/d /s /c \"\"%1\"\"").arg(QDir::toNativeSeparators(job.script)));
        process->setWorkingDirectory(job.folder);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
        process->start();
        return process;
    }

    // cmd.exe alone would leave a68g running; taskkill ends the whole tree.
    void KillScript(QProcess& process) override
    {
        const qint64 pid = process.processId();
        if (pid > 0)
            QProcess::execute(QStringLiteral("taskkill"),
                              {QStringLiteral("/T"), QStringLiteral("/F"), QStringLiteral("/PID"), QString::number(pid)});
        process.waitForFinished(5000);
    }
};

}  // namespace

std::unique_ptr<Shell> makePlatformShell()
{
    return std::make_unique<WindowsShell>();
}
