// The real main window for an end-to-end test of Run: started in "ide" of a
// temporary folder, with "my prog" beside it for the program, scripted
// dialogs, and a shell that starts the real terminal and records it.
#pragma once

#include "app/tt_mainform.h"
#include "fakedialogs.h"
#include "recordingshell.h"
#include "toolchain/platformshell.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct E2eWindow {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TTMainForm> form;

    // The folders first: what the window reads from the environment may
    // point into them before it is made.
    E2eWindow() { QDir(dir.path()).mkpath("ide") && QDir(dir.path()).mkpath("my prog"); }
    // Makes the window in "ide" and waits until it is on the screen.
    bool show()
    {
        if (!QDir(dir.filePath("ide")).exists() || !QDir(dir.filePath("my prog")).exists())
            return false;
        QDir::setCurrent(dir.filePath("ide"));
        form = std::make_unique<TTMainForm>(dialogs, shell);
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
};

// The window of the IDE's side in a test that drives it from another
// process: in a temporary folder of its own, with the platform's shell, and
// dialogs that answer No (nothing typed is kept) where none is scripted.
struct RoleWindow {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<Shell> shell = makePlatformShell();
    std::unique_ptr<TTMainForm> form;

    RoleWindow()
    {
        dialogs.unscripted = FakeDialogs::Unscripted::Default;
        dialogs.defaultAnswer = ModalResult::No;
    }
    // Makes the window in the folder and waits until it is on the screen.
    bool show()
    {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TTMainForm>(dialogs, *shell);
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
};
