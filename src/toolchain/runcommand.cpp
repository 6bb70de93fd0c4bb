#include "toolchain/runcommand.h"

#include "core/dialogs.h"
#include "core/idestate.h"
#include "core/pathparts.h"
#include "core/shell.h"
#include "document/document.h"
#include "toolchain/messages.h"
#include "toolchain/scriptjob.h"
#include "toolchain/scripts.h"
#include "toolchain/terminal.h"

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
    InterpretApplic();
}

void RunCommand::InterpretApplic()
{
    if (m_clearList)
        m_clearList();
    const QString source = m_ws.document.FileNameWithPath();
    const ScriptJob job = scriptJob(source, runScriptName(HostDialect));
    m_ws.document.DoSaveFile();
    writeScriptFile(job.script, runScript(HostDialect, m_ws.state.A68Compiler, source, m_ws.state.CommandLineArgs));
    makeCurrent(job.folder);
    if (!m_ws.shell.RunInConsole(job))
        m_ws.dialogs.ShowMessage(QLatin1String(NoTerminalMsg));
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
