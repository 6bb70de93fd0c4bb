// End to end: the built zorvik started with a file name on a real X server
// (Xvfb), as a shell or a file manager starts it. Its windows are found by
// title with xdotool, keys are typed with xdotool, and the editor's text is
// read back through the clipboard.
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id of the one window on the screen whose title matches `pattern` (a
// regular expression), empty while there is none. Qt keeps unmapped
// windows of its own, some named after the program.
QString windowNamed(const QString& pattern)
{
    return xdotool({"search", "--onlyvisible", "--name", pattern});
}

// Types `keys` into `window`, which gets the keyboard first.
void typeInto(const QString& window, const QStringList& keys)
{
    xdotool({"windowfocus", "--sync", window});
    xdotool(QStringList{"key", "--clearmodifiers"} + keys);
}

// The IDE started in its own folder with a configuration folder of its own.
struct StartedIde {
    QTemporaryDir dir;
    QProcess process;

    void start(const QStringList& arguments)
    {
        QDir(dir.path()).mkpath("ide");
        process.setWorkingDirectory(dir.filePath("ide"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZORVIK_EXECUTABLE), arguments);
    }
    ~StartedIde()
    {
        process.kill();
        process.waitForFinished(10000);
    }
};

}  // namespace

class TestE2eCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        E2E_REQUIRE_DISPLAY();
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QFAIL("xdotool is missing (tools/setup.sh installs it)");
    }

    // A relative name, taken from the folder the IDE was started in.
    void fileNamedAtStartIsOpened()
    {
        StartedIde ide;
        QVERIFY(QDir(ide.dir.path()).mkpath("my docs"));
        QVERIFY(writeFile(ide.dir.filePath("my docs/hello world.a68"), "BEGIN\n  print(1)\nEND\n"));
        // The editor holds lines ended as the IDE saves them: CR LF.
        ide.start({"../my docs/hello world.a68"});
        QVERIFY(ide.process.waitForStarted(10000));

        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = windowNamed("^Algol68 : \\[hello world\\.a68\\]$")).isEmpty(), 30000);
        QApplication::clipboard()->clear();
        typeInto(window, {"ctrl+a", "ctrl+c"});
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString("BEGIN\r\n  print(1)\r\nEND"), 10000);
        QCOMPARE(ide.process.state(), QProcess::Running);
    }

    // Open's error box; answered, the IDE goes on with an empty document.
    void missingFileAtStartIsReportedAndTheIdeRuns()
    {
        StartedIde ide;
        ide.start({ide.dir.filePath("nowhere/missing.a68")});
        QVERIFY(ide.process.waitForStarted(10000));

        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = windowNamed("^zorvik$")).isEmpty(), 30000);
        QVERIFY(!windowNamed("^Algol68 : \\[\\]$").isEmpty());
        typeInto(box, {"Return"});  // OK, the default
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed("^zorvik$").isEmpty(), 10000);
        QCOMPARE(ide.process.state(), QProcess::Running);
        QVERIFY(!windowNamed("^Algol68 : \\[\\]$").isEmpty());
    }
};

#include "tst_e2e_commandline.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eCommandLine, QApplication, "needs Linux with Xvfb and xdotool", E2eSetUp())
