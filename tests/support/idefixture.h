// The window fixture: the real main window started in a folder of its own,
// with scripted dialogs, and a shell that runs the run script with sh in
// place of a terminal (answering its pause); the pretty-print script runs
// as the platform runs it.
#pragma once

#include "app/help.h"
#include "app/progressdialog.h"
#include "app/tt_mainform.h"
#include "core/idestate.h"
#include "document/document.h"
#include "editor/sourceeditor.h"
#include "fakedialogs.h"
#include "testutil.h"
#include "toolchain/messages.h"
#include "toolchain/platformshell.h"
#include "toolchain/programcheck.h"
#include "toolchain/prettyprinter.h"
#include "toolchain/systemchoice.h"
#include "toolchain/terminal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <memory>

inline const QByteArray ValidProgram = "BEGIN INT n:=3; FOR i TO n DO print((i,newline)) OD END";
inline const QByteArray BadProgram = "BEGIN print(( END";

// A text as saving writes it: every line ended by CR LF.
inline QByteArray saved(const QByteArray& text)
{
    return text + "\r\n";
}

// The run script in sh with a key already typed, in place of a terminal.
class ShShell : public Shell {
public:
    bool noTerminal = false;
    QStringList opened;
    QStringList consoleScripts;
    QByteArray consoleOutput;
    QString consoleDir;

    void OpenDocument(const QString& path, Report) override { opened << path; }
    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        consoleScripts << job.script;
        if (noTerminal)
            return std::nullopt;
        consoleDir = job.folder;
        QProcess sh;
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.setWorkingDirectory(job.folder);
        sh.start("sh", QStringList{job.script} + job.arguments);
        if (!sh.waitForStarted(10000))
            return std::nullopt;
        sh.write("\n");
        sh.closeWriteChannel();
        sh.waitForFinished(60000);
        consoleOutput = sh.readAll();
        return sh.processId();
    }
};

// Notes the editor's text and the edit value each message finds.
class WatchingDialogs : public FakeDialogs {
public:
    SourceEditor* editor = nullptr;
    QList<QByteArray> editorAtMessage;
    QStringList inputStartValues;

    void ShowMessage(const QString& text) override
    {
        editorAtMessage << (editor ? editor->bytes().toByteArray() : QByteArray());
        FakeDialogs::ShowMessage(text);
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        inputStartValues << value;
        return FakeDialogs::InputQuery(caption, prompt, value);
    }
};

// The IDE started in its own folder "ide" (optionally with a settings file),
// with a configuration folder and a state folder (recovery copies) of its
// own apart from it (configPath(), statePath()), and documents in other
// folders of the same temporary folder.
struct Ide {
    QTemporaryDir dir;
    // Apart, so that the files under dir are the IDE's work alone.
    QTemporaryDir configDir;
    QTemporaryDir stateDir;
    QTemporaryDir runtimeDir;  // $XDG_RUNTIME_DIR: the IDE's private working files
    WatchingDialogs dialogs;
    ShShell shell;
    std::unique_ptr<TTMainForm> form;
    QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    QByteArray oldStateHome = qgetenv("XDG_STATE_HOME");
    QByteArray oldRuntimeDir = qgetenv("XDG_RUNTIME_DIR");

    explicit Ide(const QByteArray& settings = QByteArray())
    {
        QDir(dir.path()).mkpath("ide");
        if (!settings.isNull())
            writeFile(dir.filePath("ide/a68.ini"), settings);
        qputenv("XDG_CONFIG_HOME", configDir.path().toUtf8());
        qputenv("XDG_STATE_HOME", stateDir.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
        start();
    }
    ~Ide()
    {
        stop();
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
        qputenv("XDG_STATE_HOME", oldStateHome);
        qputenv("XDG_RUNTIME_DIR", oldRuntimeDir);
        QDir::setCurrent(QDir::tempPath());
    }

    // A new window, as a new start of the IDE in the same folders.
    void start()
    {
        QDir::setCurrent(dir.filePath("ide"));
        form = std::make_unique<TTMainForm>(dialogs, shell);
        dialogs.editor = form->editWin();
    }
    void stop()
    {
        if (form)
            form->document().ClearEditWin();  // nothing to ask on the way out
        form.reset();
    }
    void restart()
    {
        stop();
        start();
    }

    // Shows the window and waits until it is on the screen.
    void show()
    {
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
    }

    QString path(const QString& rel) const { return dir.filePath(rel); }
    QString configPath(const QString& rel) const { return configDir.filePath(rel); }
    QString statePath(const QString& rel) const { return stateDir.filePath(rel); }
    QString runtimePath(const QString& rel) const { return runtimeDir.filePath(rel); }
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }
    IdeState& state() { return form->state(); }
    SourceEditor& editor() { return *form->editWin(); }
    QByteArray editorText() { return editor().bytes().toByteArray(); }

    // A document opened from disk, as Open does, once the check that Open
    // starts (with the a68g on the PATH when none is chosen) has ended and
    // its copy beside the document is gone.
    QString open(const QString& rel, const QByteArray& text)
    {
        const QString file = path(rel);
        QDir().mkpath(QFileInfo(file).path());
        writeFile(file, text);
        dialogs.files.push_back(file);
        form->openMenuItemClick();
        dialogs.clear();
        if (!QTest::qWaitFor([this] { return !form->check().isRunning(); }, 30000))
            qWarning("the check after Open did not end");
        return file;
    }
    void setEditorText(const QByteArray& text) { editor().setDocumentText(text, true); }

    // Pretty returns once its script runs: true once it is done with the
    // script's end (at once when it never started one), with the window's
    // events running meanwhile.
    bool prettyDone(int timeoutMs = 60000)
    {
        return QTest::qWaitFor([this] { return !form->pretty().isRunning(); }, timeoutMs);
    }
};

// A stand-in for a68g, named like it, that runs the given sh body.
inline QString fakeCompiler(const QString& folder, const QByteArray& body)
{
    return writeShellScript(folder + "/a68g-fake", body);
}

inline QProgressDialog* waitDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(ProgressDialog::DialogObjectName) && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}
