// The entry: the application, the main window, the message loop.
#include "app/checkcommand.h"
#include "app/qtdialogs.h"
#include "app/tt_mainform.h"
#include "toolchain/platformshell.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Without a window, and so without a display.
    if (isCheckCommand(argc, argv))
        return checkCommandMain(argc, argv);
    QApplication app(argc, argv);
    QtDialogs dialogs;
    const std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm TMainForm(dialogs, *shell);
    dialogs.setParent(&TMainForm);
    TMainForm.show();
    return app.exec();
}
