/*
 * Settles on one path for the help text and hands it to the shell with a callback that shows the
 * shell's report as a message; while no compiler is set, no path is looked up and a fixed message
 * appears instead.
 */
#include "app/help.h"

#include "core/dialogs.h"
#include "core/idestate.h"
#include "core/pathparts.h"
#include "core/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef ZORVIK_INSTALLED_DATA
#error "ZORVIK_INSTALLED_DATA (the data folder relative to the program's) is set by the build"
#endif

void openHelp(const IdeState& state, Dialogs& dialogs, Shell& shell)
{
    if (state.A68Compiler.isEmpty()) {
        dialogs.ShowMessage(QLatin1String(NotConfiguredMsg));
        return;
    }
    // The platform's report, as the shell would show its own.
    shell.OpenDocument(helpFile(state.IDEDirectory, QCoreApplication::applicationDirPath()),
                       [&dialogs](const QString& report) { dialogs.ShowMessage(report); });
}

QString helpFile(const QString& startFolder, const QString& programFolder)
{
    const QString inStartFolder = pathInFolder(startFolder, QLatin1String(HelpFileName));
    if (QFileInfo(inStartFolder).isFile())
        return inStartFolder;
    // cleanPath folds any ".." in the relative data folder: with /opt/bin and ../share it gives
    // /opt/share/plimsohelp.txt.
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/" ZORVIK_INSTALLED_DATA "/")
                                              + QLatin1String(HelpFileName));
    if (QFileInfo(installed).isFile())
        return QDir::toNativeSeparators(installed);
    return inStartFolder;
}
