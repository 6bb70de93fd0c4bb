// The Shell on Linux and other POSIX systems: sh scripts, the run script in
// a terminal emulator, files in the desktop's viewer.
#include "toolchain/platformshell.h"

#include "core/commanderror.h"
#include "toolchain/terminal.h"

#include <QProcess>
#include <QStandardPaths>
#include <memory>


namespace {

// What of xdg-open's words a message box shows: the last of them. The
// viewer it runs may go on printing for as long as it runs.
constexpr qsizetype ReportKeep = 2000;

void keepReport(QByteArray& report, const QByteArray& more)
{
    report += more;
    if (report.size() > 2 * ReportKeep)
        report = "..." + report.right(ReportKeep);
}

class PosixShell : public Shell {
public:
    PosixShell() = default;
    PosixShell(const PosixShell&) = delete;
    PosixShell& operator=(const PosixShell&) = delete;
    // An xdg-open still running (the viewer it waits for) is ended
    // unheard: nothing is left to tell.
    ~PosixShell() override
    {
        for (QProcess* process : m_children.findChildren<QProcess*>()) {
            process->disconnect();
            process->kill();
            process->waitForFinished(1000);
        }
    }

    // xdg-open, as the desktop would open the file, but watched: what it
    // reports when it cannot goes to `failed`. With no desktop of its own it
    // runs the viewer itself and ends with it; the process goes with the
    // shell (the viewer stays).
    void OpenDocument(const QString& path, Report failed) override
    {
        auto* process = new QProcess(&m_children);
        process->setProgram(QStringLiteral("xdg-open"));
        process->setArguments({path});
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::errorOccurred, process, [process, path, failed](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            if (failed)
                failed(QStringLiteral("No program to open \"") + path
                       + QStringLiteral("\" with: xdg-open was not found (install the xdg-utils package)."));
            process->deleteLater();
        });
        auto report = std::make_shared<QByteArray>();
        QObject::connect(process, &QProcess::readyRead, process,
                         [process, report] { keepReport(*report, process->readAll()); });
        QObject::connect(process, &QProcess::finished, process,
                         [process, path, failed, report](int code, QProcess::ExitStatus status) {
            keepReport(*report, process->readAll());
            const QString said = QString::fromLocal8Bit(report->trimmed());
            if ((code != 0 || status != QProcess::NormalExit) && failed)
                failed(said.isEmpty() ? QStringLiteral("xdg-open could not open \"") + path + QStringLiteral("\".") : said);
            process->deleteLater();
        });
        process->start();
    }

    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        // No terminal found is an ordinary result, returned as nullopt for the caller to report; a
        // terminal that was found but does not start throws instead.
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
        // Detached, because destroying a QProcess kills a child it still runs, and this one goes
        // out of scope at once. The pid is that of the command started here.
        if (!process.startDetached(&pid))
            throw CommandError(QStringLiteral("Unable to start \"%1\"").arg(command->program));
        return pid;
    }

private:
    QObject m_children;  // the xdg-open processes still running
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
