// The entry: the command line first (it needs no display), then either
// the check or the language server without a window, or the application,
// the main window and the message loop.
#include "app/checkcommand.h"
#include "app/commandline.h"
#include "app/deferredicons.h"
#include "app/qtdialogs.h"
#include "app/tt_mainform.h"
#include "lsp/lspmain.h"
#include "toolchain/platformshell.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

int printAndEnd(const CommandLine& commandLine)
{
    std::fputs(commandLine.out.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.err.toLocal8Bit().constData(), stderr);
    return commandLine.exitCode;
}

int runWindow(int argc, char* argv[], const CommandLine& commandLine)
{
    QApplication app(argc, argv);
    QApplication::setStyle(new DeferredIconStyle);
    // Ties the window to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVIK_APP_ID));
    QtDialogs dialogs;
    const std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm TMainForm(dialogs, *shell);
    dialogs.setParent(&TMainForm);
    TMainForm.show();
    // The window is built and a68.ini read as on a start without a file;
    // the file opens once the window is up, so that its messages have it.
    if (!commandLine.file.isEmpty())
        QTimer::singleShot(0, &TMainForm, [&] { TMainForm.openFile(commandLine.file); });
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.mode) {
    case CommandLine::Mode::Exit:
        return printAndEnd(commandLine);
    case CommandLine::Mode::Check:
        return checkCommandMain(argc, argv, commandLine.checkArguments);
    case CommandLine::Mode::Lsp:
        return lspMain(argc, argv);
    case CommandLine::Mode::Window:
        break;
    }
    return runWindow(argc, argv, commandLine);
}
