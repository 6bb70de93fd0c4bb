// The Shell on Linux and other POSIX systems: sh scripts, the run script in
// a terminal emulator, files in the desktop's viewer.
#include "toolchain/platformshell.h"

#include "core/commanderror.h"
#include "toolchain/terminal.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>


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
};

}  // namespace

std::unique_ptr<Shell> makePlatformShell()
{
    return std::make_unique<PosixShell>();
}

A68gInvocation scriptInvocation(const ScriptJob& job)
{
    A68gInvocation invocation;
    invocation.program = QStringLiteral("sh");
    invocation.arguments = QStringList{job.script} + job.arguments;
    invocation.workingFolder = job.folder;
    // a68g 3.1.2 reports on standard output, later versions on standard
    // error: the report holds both.
    if (!job.output.isEmpty()) {
        invocation.standardOutput = {OutputWiring::File, job.output};
        invocation.standardError.wiring = OutputWiring::WithOutput;
    }
    return invocation;
}
