/*
 * Carries out the Algol 68 commands on the open document: running it, pretty printing it, setting
 * its arguments, choosing the system and opening the help. Running and pretty printing take the
 * same path: save the document, write a script into the source's folder, make that folder current
 * and have the Shell start the script. Pretty printing also waits for the end and loads the result
 * into the editor. The system and the arguments come from the shared IdeState, which the
 * configuring commands change.
 */
#include "toolchain/toolchain.h"

#include "app/commanderror.h"
#include "app/dialogs.h"
#include "app/idestate.h"
#include "app/settingsfile.h"
#include "app/sourceeditor.h"
#include "document/document.h"
#include "document/documentpath.h"
#include "toolchain/scripts.h"
#include "toolchain/scriptwait.h"
#include "toolchain/shell.h"
#include "toolchain/terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

// The working directory a script runs in; a failure shows up as the
// script's own error, as it would on Windows.
void makeCurrent(const QString& folder)
{
    // The current folder belongs to the whole process and stays changed after the script has
    // started. An empty folder is replaced by the root.
    QDir::setCurrent(folder.isEmpty() ? QDir::rootPath() : folder);
}

// Undoes the busy state however the wait ends.
class BusyGuard {
public:
    // The read-only state is remembered before it is changed, so an editor that was read-only
    // already stays so afterwards.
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
    // A copy would end the busy state a second time, and perhaps too early.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    SourceEditor& m_editor;
    // Held by reference, so the function must outlive the guard; runPrettyScript passes the one in
    // m_hooks.
    const std::function<void(bool)>& m_setBusy;
    bool m_wasReadOnly;
};

}  // namespace

QString chosenSystemMessage(const QString& a68Compiler)
{
    return QStringLiteral("This program will now make use of this Algol68 system: \r\n\r\n") + a68Compiler
        + QStringLiteral("\r\n\r\n   -  configuration completed.\r\nRe-run zorvik for the change to take effect."
                         "\r\n\r\nImportant:   you MUST read the  help info before using the pretty printer.");
}

QString showChosenMessage(const QString& a68Compiler)
{
    if (a68Compiler.isEmpty())
        return QLatin1String(NotInformedMsg);
    return QStringLiteral("This program will use this Algol68 system:\r\n          ") + a68Compiler
        + QStringLiteral("\r\n ");
}

// The document, editor, state, dialogs and shell are kept by reference and must outlive this
// object. Either hook may be empty, as each call tests it first.
Toolchain::Toolchain(Document& document, SourceEditor& editor, IdeState& state, Dialogs& dialogs, Shell& shell,
                     Hooks hooks, QWidget* window)
    : m_document(document), m_editor(editor), m_state(state), m_dialogs(dialogs), m_shell(shell),
      m_hooks(std::move(hooks)), m_window(window)
{
}

void Toolchain::writeScript(const QString& path, const QByteArray& text)
{
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an earlier
    // script as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw unableToCreate(QDir::toNativeSeparators(path));
}

// Makes sure of a named file and a chosen system before InterpretApplic, which tests neither
// itself.
void Toolchain::runButtonClick()
{
    if (m_document.FileNameWithPath().isEmpty()) {
        m_dialogs.ShowMessage(QLatin1String(NoProgramMsg));
        return;
    }
    if (m_state.A68Compiler.isEmpty()) {
        m_dialogs.ShowMessage(QLatin1String(NoSystemMsg));
        return;
    }
    InterpretApplic();
}

void Toolchain::InterpretApplic()
{
    if (m_hooks.clearList)
        m_hooks.clearList();
    const QString source = m_document.FileNameWithPath();
    const QString userFileFolder = folderPart(source);
    // The script is given the path of the source, not the editor's text, so the latest edits must
    // be on disk before it starts.
    m_document.DoSaveFile();
    const QString scriptPath = pathInFolder(userFileFolder, runScriptName(HostDialect));
    writeScript(scriptPath, runScript(HostDialect, m_state.A68Compiler, source, m_state.CommandLineArgs));
    // RunInConsole gets only the script's path, so the working folder has to be set before the
    // call.
    makeCurrent(userFileFolder);
    if (!m_shell.RunInConsole(scriptPath))
        m_dialogs.ShowMessage(QLatin1String(NoTerminalMsg));
}

void Toolchain::setCommandLineArgsClickClick()
{
    // The dialog edits a copy, so Cancel leaves the stored arguments alone. OK with an empty text
    // clears them, and they are then shown as unset.
    QString value = m_state.CommandLineArgs;
    if (m_dialogs.InputQuery(QLatin1String(ArgsCaption), QLatin1String(ArgsPrompt), value))
        m_state.CommandLineArgs = value;
}

void Toolchain::showCommLineArgsMenuClick()
{
    if (m_state.CommandLineArgs.isEmpty())
        m_dialogs.ShowMessage(QLatin1String(ArgsUnsetMsg));
    else
        m_dialogs.ShowMessage(QLatin1String(ArgsShownMsg) + m_state.CommandLineArgs);
}

void Toolchain::chooseSystemMenuItemClick()
{
    if (m_dialogs.MessageDlg(QLatin1String(ChooseIntro), QuestionButtons::YesNo) != ModalResult::Yes)
        return;
    const std::optional<QString> chosen =
        m_dialogs.FileDialog({FileDialogKind::PickExecutable, QLatin1String(ChooseTitle), QString(), QString()});
    if (!chosen)
        return;
    if (!fileNamePart(*chosen).contains(QLatin1String("68"))) {
        m_dialogs.ShowMessage(QLatin1String(NotAlgol68Msg));
        return;
    }
    m_state.A68Compiler = *chosen;
    m_dialogs.ShowMessage(chosenSystemMessage(m_state.A68Compiler));
    // The choice is already in m_state here: if this throws, it holds for the session while the
    // settings file keeps its earlier content.
    if (!QDir::setCurrent(m_state.IDEDirectory))
        throw CommandError(QStringLiteral("Unable to change directory to \"%1\"").arg(m_state.IDEDirectory));
    writeSettingsFile(m_state.IDEDirectory, m_state.A68Compiler, m_state.InitialUserDir);
}

void Toolchain::ShowChosenInterpClick()
{
    m_dialogs.ShowMessage(showChosenMessage(m_state.A68Compiler));
}

void Toolchain::helpMenuItemClick()
{
    // With no system chosen the help file is not opened; the message names it so that the user can
    // open it by hand.
    if (m_state.A68Compiler.isEmpty()) {
        m_dialogs.ShowMessage(QLatin1String(NotConfiguredMsg));
        return;
    }
    m_shell.OpenDocument(pathInFolder(m_state.IDEDirectory, QLatin1String(HelpFileName)));
}

void Toolchain::newUnitppClick()
{
    if (m_hooks.clearList)
        m_hooks.clearList();
    const QString source = m_document.FileNameWithPath();
    // The save of a document that has no name fails as a save to "" would.
    if (source.isEmpty())
        throw unableToCreate(QString());
    const QString userFileFolder = folderPart(source);
    m_document.DoSaveFile();
    const QString scriptPath = pathInFolder(userFileFolder, prettyScriptName(HostDialect));
    const QString output = prettyOutputPath(source);
    writeScript(scriptPath, prettyScript(HostDialect, m_state.A68Compiler, source));
    m_dialogs.ShowMessage(QLatin1String(PrettyWaitMsg));
    // The script deletes it too; doing it here first means that whatever is
    // found afterwards was written by this run.
    if (QFileInfo::exists(output) && !QFile::remove(output))
        throw CommandError(QStringLiteral("Unable to delete file \"%1\"").arg(QDir::toNativeSeparators(output)));
    makeCurrent(userFileFolder);

    // A pretty printer stopped half-way may have left half a file.
    const bool ranToEnd = runPrettyScript(scriptPath);
    if (!ranToEnd)
        QFile::remove(output);
    // A script can end normally and still leave no output, so the file itself decides. An old
    // result cannot pass for a new one, because it was deleted before the start.
    if (ranToEnd && QFileInfo(output).isFile()) {
        m_dialogs.ShowMessage(QLatin1String(PrettyDoneMsg));
        m_document.LoadText(output);  // gives the editor the focus and sets the modified flag
    } else {
        m_dialogs.ShowMessage(QLatin1String(PrettyFailedMsg));
    }
}

// The editor stays read-only and the commands off until the script has
// ended or, on Cancel, has been ended. True when the script ran to its end:
// not cancelled, and not killed (its own clean-up did not run then).
bool Toolchain::runPrettyScript(const QString& scriptPath)
{
    // Released on return, so the editor has its earlier read-only state back before newUnitppClick
    // reports the result or loads the text. The process, declared later, is destroyed first.
    const BusyGuard busy(m_editor, m_hooks.setBusy);
    const std::unique_ptr<QProcess> process = m_shell.StartScript(scriptPath);
    const ScriptWait::Outcome outcome = ScriptWait::wait(*process, m_window, QLatin1String(PrettyWaitLabel));
    if (outcome == ScriptWait::Outcome::Cancelled)
        m_shell.KillScript(*process);
    // The exit code is not looked at: a script that ends with code 1 still gives true, and
    // newUnitppClick then goes by the output file. A crashed or killed process gives false.
    return outcome == ScriptWait::Outcome::Finished && process->exitStatus() == QProcess::NormalExit;
}
