#include "toolchain/prettyprinter.h"

#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/idestate.h"
#include "document/document.h"
#include "editor/sourceeditor.h"
#include "toolchain/messages.h"
#include "toolchain/privatefolder.h"
#include "toolchain/runlog.h"
#include "toolchain/scriptjob.h"
#include "toolchain/scripts.h"
#include "toolchain/scriptwait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace {

// a68g's report before the pretty printer gives up is short: five errors
// and five warnings. Anything longer is read only this far back.
constexpr qint64 LogLimit = 1 << 20;

// Undoes the busy state however the wait ends.
class BusyGuard {
public:
    BusyGuard(SourceEditor& editor, const std::function<void(bool)>& setBusy)
        : m_editor(editor), m_setBusy(setBusy), m_wasReadOnly(editor.isReadOnly())
    {
        m_editor.setReadOnly(true);
        if (m_setBusy)
            m_setBusy(true);
    }
    ~BusyGuard()
    {
        m_editor.setReadOnly(m_wasReadOnly);
        if (m_setBusy)
            m_setBusy(false);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    SourceEditor& m_editor;
    const std::function<void(bool)>& m_setBusy;
    bool m_wasReadOnly;
};

}  // namespace

void PrettyPrinter::newUnitppClick()
{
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

    // What a68g reports goes into a file of the IDE's own, which goes with
    // this object however the command ends.
    const std::unique_ptr<QTemporaryFile> report = reportFile();
    ScriptJob printing = job;
    if (report)
        printing.output = report->fileName();

    // A pretty printer stopped half-way may have left half a file.
    const bool ranToEnd = runScript(printing);
    if (!ranToEnd)
        QFile::remove(output);
    const bool prettified = ranToEnd && QFileInfo(output).isFile();
    const QList<A68gDiagnostic> reported =
        report && ranToEnd && !prettified
            ? prettyDiagnostics(readLogTail(report->fileName(), LogLimit),
                                QFileInfo(m_ws.state.A68Compiler).fileName(),
                                m_ws.document.editor().bytes().toByteArray())
            : QList<A68gDiagnostic>();
    if (prettified) {
        m_ws.dialogs.ShowMessage(QLatin1String(PrettyDoneMsg));
        m_ws.document.LoadText(output);  // gives the editor the focus and sets the modified flag
    } else {
        if (ranToEnd && m_hooks.failed)
            m_hooks.failed(reported);
        m_ws.dialogs.ShowMessage(QLatin1String(PrettyFailedMsg));
    }
}

// The file for a68g's report, in the private folder; nothing where the
// script prints none (batch files) or no such file can be made, and the
// report is then not read.
std::unique_ptr<QTemporaryFile> PrettyPrinter::reportFile()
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

// The editor stays read-only and the commands off until the script has
// ended or, on Cancel, has been ended. True when the script ran to its end:
// not cancelled, and not killed (its own clean-up did not run then).
bool PrettyPrinter::runScript(const ScriptJob& job)
{
    const BusyGuard busy(m_ws.document.editor(), m_hooks.setBusy);
    const std::unique_ptr<QProcess> process = m_ws.shell.StartScript(job);
    const ScriptWait::Outcome outcome = ScriptWait::wait(*process, m_window, QLatin1String(PrettyWaitLabel));
    if (outcome == ScriptWait::Outcome::Cancelled)
        m_ws.shell.KillScript(*process);
    return outcome == ScriptWait::Outcome::Finished && process->exitStatus() == QProcess::NormalExit;
}
