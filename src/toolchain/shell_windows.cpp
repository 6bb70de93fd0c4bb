// The Shell on Windows: batch files, the run script in a console window the
// shell opens, files in the viewer Windows associates with their type.
#include "toolchain/platformshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>


namespace {

class WindowsShell : public Shell {
public:
    // The shell shows its own box when no program is associated with the
    // file; a file that is not there it only reports.
    void OpenDocument(const QString& path, Report failed) override
    {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)) && failed)
            failed(QStringLiteral("Windows cannot find '") + QDir::toNativeSeparators(path)
                   + QStringLiteral("'. Make sure you typed the name correctly, and then try again."));
    }

    // The shell's default action for a batch file runs it in a new console;
    // Windows does not say which process that is.
    // The shell gives the console no working directory of its own: it
    // inherits the current one, which the command has made the job's folder.
    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(job.script));
        return 0;
    }
};

}  // namespace

std::unique_ptr<Shell> makePlatformShell()
{
    return std::make_unique<WindowsShell>();
}

A68gInvocation scriptInvocation(const ScriptJob& job)
{
    A68gInvocation invocation;
    invocation.program = QStringLiteral("cmd.exe");
    // With /s the outer quotes go and the inner ones keep the path whole.
    invocation.nativeArguments = QStringLiteral("/d /s /c \"\"%1\"\"").arg(QDir::toNativeSeparators(job.script));
    invocation.workingFolder = job.folder;
    // a68g 3.1.2 reports on standard output, later versions on standard
    // error: the report holds both.
    if (!job.output.isEmpty()) {
        invocation.standardOutput = {OutputWiring::File, job.output};
        invocation.standardError.wiring = OutputWiring::WithOutput;
    }
    return invocation;
}
