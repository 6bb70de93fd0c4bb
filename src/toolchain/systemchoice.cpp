/*
 * Lets the user pick the Algol 68 executable and shows the current pick. A choice passes through a
 * confirmation, a file dialog and a check of the name before it reaches the shared IdeState, and
 * from there it is written to the settings file. Leaving at any of those earlier points changes
 * nothing.
 */
#include "toolchain/systemchoice.h"

#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/idestate.h"
#include "core/pathparts.h"
#include "core/settingsfile.h"
#include "toolchain/featuresystem.h"
#include "toolchain/messages.h"

#include <QDir>

QString chosenSystemMessage(const QString& a68Compiler)
{
    return QStringLiteral("This program will now make use of this Algol68 system: \r\n\r\n") + a68Compiler
        + QStringLiteral("\r\n\r\n   -  configuration completed.\r\nRe-run zorvik for the change to take effect."
                         "\r\n\r\nImportant:   you MUST read the  help info before using the pretty printer.");
}

QString showChosenMessage(const QString& a68Compiler)
{
    // An empty path stands for no system chosen yet.
    if (a68Compiler.isEmpty())
        return QLatin1String(NotInformedMsg);
    return QStringLiteral("This program will use this Algol68 system:\r\n          ") + a68Compiler
        + QStringLiteral("\r\n ");
}

void SystemChoice::chooseSystemMenuItemClick()
{
    if (m_dialogs.MessageDlg(QLatin1String(ChooseIntro), QuestionButtons::YesNo) != ModalResult::Yes)
        return;
    // Where the a68g that the IDE's own features use already is: most
    // users pick that one, or one beside it. The name starts empty.
    const std::optional<QString> chosen = m_dialogs.FileDialog(
        {FileDialogKind::PickExecutable, QLatin1String(ChooseTitle), QString(), pathA68gFolder()});
    if (!chosen)
        return;
    // Only the file's name is tested, so a 68 in a folder's name does not count: a68g.exe passes,
    // notepad.exe does not.
    if (!fileNamePart(*chosen).contains(QLatin1String("68"))) {
        m_dialogs.ShowMessage(QLatin1String(NotAlgol68Msg));
        return;
    }
    m_state.A68Compiler = *chosen;
    m_dialogs.ShowMessage(chosenSystemMessage(m_state.A68Compiler));
    // This moves the whole process, not just this write, to the IDE's folder. When it fails, the
    // throw skips the write, though the state already holds the new path.
    if (!QDir::setCurrent(m_state.IDEDirectory))
        throw CommandError(QStringLiteral("Unable to change directory to \"%1\"").arg(m_state.IDEDirectory));
    writeSettingsFile(m_state.IDEDirectory, m_state.A68Compiler, m_state.InitialUserDir);
}

void SystemChoice::ShowChosenInterpClick()
{
    m_dialogs.ShowMessage(showChosenMessage(m_state.A68Compiler));
}
