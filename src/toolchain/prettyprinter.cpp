#include "toolchain/prettyprinter.h"

#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/idestate.h"
#include "core/progress.h"
#include "document/document.h"
#include "toolchain/messages.h"
#include "toolchain/platformshell.h"
#include "core/privatefolder.h"
#include "toolchain/runlog.h"
#include "toolchain/scriptjob.h"
#include "toolchain/scripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// a68g's report before the pretty printer gives up is short: five errors
// and five warnings. Anything longer is read only this far back.
constexpr qint64 LogLimit = 1 << 20;

// The file for a68g's report, in the private folder; nothing where the
// script prints none (batch files) or no such file can be made, and the
// report is then not read.
std::unique_ptr<QTemporaryFile> reportFile()
{
    if (HostDialect != ScriptDialect::Posix)
        return nullptr;
    std::unique_ptr<QTemporaryFile> file;
    try {
        file = std::make_unique<QTemporaryFile>(privateFolder() + QStringLiteral("/pretty-XXXXXX.log"));
    } catch (const CommandError&) {
        return nullptr;
    }
    if (!file->open())
        return nullptr;
    file->close();
    return file;
}

}  // namespace

// What lives while the script runs: where its results go, the progress
// with its Cancel, and the state to put back.
struct PrettyPrinter::Wait {
    QString output;
    std::unique_ptr<QTemporaryFile> report;  // goes with the wait, however it ends
    std::unique_ptr<Progress> progress;
    bool wasReadOnly = false;
};

PrettyPrinter::PrettyPrinter(Workspace workspace, Hooks hooks) : m_ws(workspace), m_hooks(std::move(hooks))
{
    QObject::connect(&m_runner, &A68gRunner::finished, &m_runner,
                     [this](const A68gOutcome& outcome) { scriptEnded(outcome); });
}

PrettyPrinter::~PrettyPrinter()
{
    cancel();
}

void PrettyPrinter::newUnitppClick()
{
    if (isRunning())
        return;
    if (m_hooks.clearList)
        m_hooks.clearList();
    const QString source = m_ws.document.FileNameWithPath();
    // The save of a document that has no name fails as a save to "" would.
    if (source.isEmpty())
        throw unableToCreate(QString());
    const ScriptJob job = scriptJob(source, prettyScriptName(HostDialect));
    m_ws.document.DoSaveFile();
    const QString output = prettyOutputPath(source);
    writeScriptFile(job.script, prettyScript(HostDialect, m_ws.state.A68Compiler, source));
    m_ws.dialogs.ShowMessage(QLatin1String(PrettyWaitMsg));
    // The script deletes it too; doing it here first means that whatever is
    // found afterwards was written by this run.
    if (QFileInfo::exists(output) && !QFile::remove(output))
        throw CommandError(QStringLiteral("Unable to delete file \"%1\"").arg(QDir::toNativeSeparators(output)));
    makeCurrent(job.folder);

    auto wait = std::make_unique<Wait>();
    wait->output = output;
    // What a68g reports goes into a file of the IDE's own.
    wait->report = reportFile();
    ScriptJob printing = job;
    if (wait->report)
        printing.output = wait->report->fileName();
    // The document stays read-only and the commands off until the script
    // has ended or, on Cancel, has been ended.
    wait->wasReadOnly = m_ws.document.isReadOnly();
    m_ws.document.setReadOnly(true);
    if (m_hooks.setBusy)
        m_hooks.setBusy(true);
    if (m_hooks.progress)
        wait->progress = m_hooks.progress(QLatin1String(PrettyWaitLabel));
    m_wait = std::move(wait);
    if (m_wait->progress)
        m_wait->progress->followBackground([this] { m_runner.kill(); });
    m_runner.start(scriptInvocation(printing));
}

void PrettyPrinter::cancel()
{
    if (!isRunning())
        return;
    m_runner.stop();
    const std::unique_ptr<Wait> wait = endWait();
    // A pretty printer stopped half-way may have left half a file.
    QFile::remove(wait->output);
}

// The wait is over: the progress goes, the document and the commands are
// as they were.
std::unique_ptr<PrettyPrinter::Wait> PrettyPrinter::endWait()
{
    std::unique_ptr<Wait> wait = std::move(m_wait);
    wait->progress.reset();
    m_ws.document.setReadOnly(wait->wasReadOnly);
    if (m_hooks.setBusy)
        m_hooks.setBusy(false);
    return wait;
}

// Ran to its end: not cancelled, and not killed (its own clean-up did not
// run then).
void PrettyPrinter::scriptEnded(const A68gOutcome& outcome)
{
    if (!isRunning())
        return;
    const std::unique_ptr<Wait> wait = endWait();
    const bool ranToEnd = outcome.ending == A68gOutcome::Ending::Exited;
    if (!ranToEnd)
        QFile::remove(wait->output);
    const auto report = [&] { reportEnd(*wait, ranToEnd); };
    if (m_hooks.finish)
        m_hooks.finish(report);
    else
        report();
}

void PrettyPrinter::reportEnd(const Wait& wait, bool ranToEnd)
{
    const bool prettified = ranToEnd && QFileInfo(wait.output).isFile();
    const QList<A68gDiagnostic> reported =
        wait.report && ranToEnd && !prettified
            ? prettyDiagnostics(readLogTail(wait.report->fileName(), LogLimit),
                                QFileInfo(m_ws.state.A68Compiler).fileName(), m_ws.document.text().toByteArray())
            : QList<A68gDiagnostic>();
    if (prettified) {
        m_ws.dialogs.ShowMessage(QLatin1String(PrettyDoneMsg));
        m_ws.document.LoadText(wait.output);  // gives the editor the focus and sets the modified flag
    } else {
        if (ranToEnd && m_hooks.failed)
            m_hooks.failed(reported);
        m_ws.dialogs.ShowMessage(QLatin1String(PrettyFailedMsg));
    }
}
