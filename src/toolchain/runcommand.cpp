/*
 * Takes a run from the button to the console and back to the error list. runButtonClick checks
 * what a run needs, and InterpretApplic then saves, writes the script, sets up the watch and
 * starts the console, in that order. The watch outlives the call: its ended signal arrives later,
 * and runEnded matches it against the document open by then.
 */
#include "toolchain/runcommand.h"

#include "core/dialogs.h"
#include "core/idestate.h"
#include "core/pathparts.h"
#include "core/shell.h"
#include "document/document.h"
#include "toolchain/messages.h"
#include "toolchain/runfolder.h"
#include "toolchain/runwatch.h"
#include "toolchain/scriptjob.h"
#include "toolchain/scripts.h"
#include "toolchain/terminal.h"

RunCommand::RunCommand(Workspace workspace, std::function<void()> clearList,
                       std::function<void(const DiagnosticReport&)> addToList)
    : m_ws(workspace), m_clearList(std::move(clearList)), m_addToList(std::move(addToList))
{
}

// Defined here because the header only forward-declares RunWatch, and unique_ptr needs the whole
// type to delete it.
RunCommand::~RunCommand() = default;

void RunCommand::stopWatching()
{
    if (m_watch)
        m_watch->stop();
}

void RunCommand::runButtonClick()
{
    if (m_ws.document.FileNameWithPath().isEmpty()) {
        m_ws.dialogs.ShowMessage(QLatin1String(NoProgramMsg));
        return;
    }
    if (m_ws.state.A68Compiler.isEmpty()) {
        m_ws.dialogs.ShowMessage(QLatin1String(NoSystemMsg));
        return;
    }
    // Checked ahead of InterpretApplic, so a refused run neither saves the document nor writes a
    // script.
    if (HostDialect == ScriptDialect::Posix) {
        const QString refusal = terminalRunRefusal(m_ws.document.FileNameWithPath());
        if (!refusal.isEmpty()) {
            m_ws.dialogs.ShowMessage(refusal);
            return;
        }
    }
    InterpretApplic();
}

void RunCommand::InterpretApplic()
{
    if (m_clearList)
        m_clearList();
    const QString source = m_ws.document.FileNameWithPath();
    const ScriptJob job = scriptJob(source, runScriptName(HostDialect));
    // The script names the source by path and a68g reads it from disk, so the save has to come
    // before the console starts.
    m_ws.document.DoSaveFile();
    writeScriptFile(job.script, runScript(HostDialect, m_ws.state.A68Compiler, source, m_ws.state.CommandLineArgs));
    makeCurrent(job.folder);
    ScriptJob console = job;
    const QString runFolder = startWatching(source);
    if (!runFolder.isEmpty())
        console.arguments = QStringList{runFolder};
    bool started = false;
    // Whether RunInConsole throws or returns nothing, no script will ever write the status file,
    // so the watch and its folder are dropped either way.
    try {
        started = m_ws.shell.RunInConsole(console).has_value();
    } catch (...) {
        stopWatching();
        throw;
    }
    if (!started) {
        stopWatching();
        m_ws.dialogs.ShowMessage(QLatin1String(NoTerminalMsg));
    }
}

// Before the console starts: the run's folder, which the script is given,
// or nothing when the run is not watched. Only the sh script logs its
// session; the batch file stays as it is.
QString RunCommand::startWatching(const QString& source)
{
    if (HostDialect != ScriptDialect::Posix || !m_addToList)
        return {};
    // Made on the first watched run and kept, so the signal is connected once; connecting on each
    // run would add every report several times.
    if (!m_watch) {
        m_watch = std::make_unique<RunWatch>();
        QObject::connect(m_watch.get(), &RunWatch::ended, m_watch.get(),
                         [this](const DiagnosticReport& report) { runEnded(report); });
    }
    m_watchedSource = source;
    return m_watch->watch(m_ws.state.A68Compiler, m_ws.document.text().toByteArray());
}

// Another document since, or none: its lines are not the program's.
void RunCommand::runEnded(const DiagnosticReport& report)
{
    // Compares paths, not text: if a.a68 ends while b.a68 is open, its errors are dropped, but
    // edits to a.a68 do not hold them back.
    if (!report.diagnostics.isEmpty() && m_ws.document.FileNameWithPath() == m_watchedSource)
        m_addToList(report);
}

void RunCommand::setCommandLineArgsClickClick()
{
    QString value = m_ws.state.CommandLineArgs;
    if (m_ws.dialogs.InputQuery(QLatin1String(ArgsCaption), QLatin1String(ArgsPrompt), value))
        m_ws.state.CommandLineArgs = value;
}

void RunCommand::showCommLineArgsMenuClick()
{
    if (m_ws.state.CommandLineArgs.isEmpty())
        m_ws.dialogs.ShowMessage(QLatin1String(ArgsUnsetMsg));
    else
        m_ws.dialogs.ShowMessage(QLatin1String(ArgsShownMsg) + m_ws.state.CommandLineArgs);
}
