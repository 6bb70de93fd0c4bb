#include "toolchain/prettyprinter.h"

#include "core/commanderror.h"
#include "core/atomicfile.h"
#include "core/dialogs.h"
#include "core/folderaccess.h"
#include "core/idestate.h"
#include "core/progress.h"
#include "document/document.h"
#include "document/documentfile.h"
#include "editor/sourceeditor.h"
#include "toolchain/messages.h"
#include "toolchain/platformshell.h"
#include "core/privatefolder.h"
#include "toolchain/runlog.h"
#include "toolchain/scriptjob.h"
#include "toolchain/scripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

// Where others may put names in the document's folder, the script's steps
// there (a backup copied over whatever has its name, a68g writing its
// output by name) could write through a link of theirs. The same script
// then runs on a copy of the saved text in a private folder, and its
// results take their names beside the document by a rename, which
// replaces a link and never writes through it.
struct Aside {
    QTemporaryDir folder;
    QString source;  // the saved text's copy, under the document's name
    QString output;
    QString backup;

    explicit Aside(const QString& documentPath) : folder(privateFolder() + QStringLiteral("/pretty-XXXXXX"))
    {
        source = folder.filePath(QFileInfo(documentPath).fileName());
        output = prettyOutputPath(source);
        backup = backupPath(source);
    }
};

// A file of the aside's put beside the document under `name`.
void placeBeside(const QString& file, const QString& name)
{
    QFile from(file);
    if (!from.open(QIODevice::ReadOnly))
        throw unableToOpen(QDir::toNativeSeparators(file));
    writeFileAtomically(name, from.readAll());
}

}  // namespace

// What lives while the script runs: where its results go, the progress
// with its Cancel, and the state to put back.
struct PrettyPrinter::Wait {
    QString source;
    QString output;
    std::unique_ptr<Aside> aside;  // the script runs here, when it runs aside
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
    wait->source = source;
    wait->output = output;
    // What a68g reports goes into a file of the IDE's own.
    wait->report = reportFile();
    ScriptJob printing = job;
    if (HostDialect == ScriptDialect::Posix && folderAccess(job.folder) != FolderAccess::OwnOnly) {
        wait->aside = std::make_unique<Aside>(source);
        if (!wait->aside->folder.isValid())
            throw unableToCreate(QDir::toNativeSeparators(wait->aside->folder.path()));
        writeDocumentFile(wait->aside->source, m_ws.document.editor().bytes(), m_ws.document.editor().hasLines());
        printing.script = wait->aside->folder.filePath(prettyScriptName(HostDialect));
        printing.folder = wait->aside->folder.path();
        writeScriptFile(printing.script, prettyScript(HostDialect, m_ws.state.A68Compiler, wait->aside->source));
    }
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
    // The script's results, made aside, take their places: the backup
    // whenever the script made one, the output when there is one.
    const QString made = wait.aside ? wait.aside->output : wait.output;
    if (wait.aside && ranToEnd) {
        if (QFileInfo(wait.aside->backup).isFile())
            placeBeside(wait.aside->backup, backupPath(wait.source));
        if (QFileInfo(made).isFile())
            placeBeside(made, wait.output);
    }
    const bool prettified = ranToEnd && QFileInfo(made).isFile();
    // The document waited, read-only, while the text it saved was printed.
    const QByteArray saved = m_ws.document.text().toByteArray();
    QList<A68gDiagnostic> diagnostics;
    if (wait.report && ranToEnd && !prettified) {
        QByteArray log = readLogTail(wait.report->fileName(), LogLimit);
        // Where a68g names the file it read, the user sees the document.
        if (wait.aside)
            log.replace(wait.aside->source.toUtf8(), wait.source.toUtf8());
        diagnostics = prettyDiagnostics(log, QFileInfo(m_ws.state.A68Compiler).fileName(), saved);
    }
    const DiagnosticReport reported = reportWithHints(diagnostics, saved);
    if (prettified) {
        m_ws.dialogs.ShowMessage(QLatin1String(PrettyDoneMsg));
        m_ws.document.LoadText(made);  // gives the editor the focus and sets the modified flag
    } else {
        if (ranToEnd && m_hooks.failed)
            m_hooks.failed(reported);
        m_ws.dialogs.ShowMessage(QLatin1String(PrettyFailedMsg));
    }
}
