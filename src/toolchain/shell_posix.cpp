// The Shell on Linux and other POSIX systems: sh scripts, the run script in
// a terminal emulator, files in the desktop's viewer.
#include "toolchain/platformshell.h"

#include "core/commanderror.h"
#include "toolchain/terminal.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

namespace {

class PosixShell : public Shell {
public:
    void OpenDocument(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        const std::optional<TerminalCommand> command = findTerminalCommand(
            job.script, qEnvironmentVariable(TerminalOverrideVariable),
            [](const QString& name) { return QStandardPaths::findExecutable(name); }, job.arguments);
        if (!command)
            return std::nullopt;
        QProcess process;
        process.setProgram(command->program);
        process.setArguments(command->arguments);
        process.setWorkingDirectory(job.folder);
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            throw CommandError(QStringLiteral("Unable to start \"%1\"").arg(command->program));
        return pid;
    }

    std::unique_ptr<QProcess> StartScript(const ScriptJob& job) override
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral("sh"));
        process->setArguments(QStringList{job.script} + job.arguments);
        process->setWorkingDirectory(job.folder);
        // Into a file, never a pipe: one that fills up would stall a68g.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(job.output.isEmpty() ? QProcess::nullDevice() : job.output);
        process->setStandardErrorFile(QProcess::nullDevice());
        // A group of its own, so that giving up ends a68g too, not only sh.
        process->setChildProcessModifier([] { ::setpgid(0, 0); });
        process->start();
        return process;
    }

    void KillScript(QProcess& process) override
    {
        const qint64 pid = process.processId();
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.waitForFinished(5000);
    }
};

}  // namespace

std::unique_ptr<Shell> makePlatformShell()
{
    return std::make_unique<PosixShell>();
}
