// End to end: the real main window on a real X server (Xvfb, started here
// on a free display), Run pressed on a saved program, the real terminal
// search finding xterm (ZORVIK_TERMINAL=xterm keeps the system's
// x-terminal-emulator out of it), and the program's output file appearing.
// The pause in the terminal is never answered: the test kills xterm.
#include "core/idestate.h"
#include "app/tt_mainform.h"
#include <QtGlobal>

#ifndef Q_OS_LINUX
// Xvfb and xterm are Linux's; elsewhere there is nothing to run.
#include <QTest>
class TestE2eRun : public QObject {
    Q_OBJECT
private slots:
    void runShowsProgramInXterm() { QSKIP("needs Linux with Xvfb and xterm"); }
};
QTEST_GUILESS_MAIN(TestE2eRun)
#else

#include "fakedialogs.h"
#include "testutil.h"
#include "toolchain/platformshell.h"
#include "toolchain/terminal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QString displayName;  // ":N" of the Xvfb started by main, empty when none

// The platform's shell, noting which console it started.
class RecordingShell : public Shell {
public:
    qint64 consolePid = 0;
    void OpenDocument(const QString& path) override { m_platform->OpenDocument(path); }
    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        const std::optional<qint64> pid = m_platform->RunInConsole(job);
        consolePid = pid.value_or(0);
        return pid;
    }
    std::unique_ptr<QProcess> StartScript(const ScriptJob& job) override { return m_platform->StartScript(job); }
    void KillScript(QProcess& process) override { m_platform->KillScript(process); }

private:
    std::unique_ptr<Shell> m_platform = makePlatformShell();
};

struct KillOnExit {
    const qint64& pid;
    ~KillOnExit()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
};

}  // namespace

class TestE2eRun : public QObject {
    Q_OBJECT

private slots:
    void runShowsProgramInXterm()
    {
        if (displayName.isEmpty())
            QSKIP("Xvfb could not be started");
        const QString xterm = QStandardPaths::findExecutable("xterm");
        const QString a68g = QStandardPaths::findExecutable("a68g");
        if (xterm.isEmpty() || a68g.isEmpty())
            QSKIP("needs xterm and a68g");

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("ide") && QDir(dir.path()).mkpath("my prog"));
        QDir::setCurrent(dir.filePath("ide"));
        FakeDialogs dialogs;
        RecordingShell shell;
        TTMainForm form(dialogs, shell);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const QString source = dir.filePath("my prog/args.a68");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BEGIN\n"
                    "  FILE f;\n"
                    "  IF establish (f, \"out.txt\", stand out channel) /= 0 THEN stop FI;\n"
                    "  FOR i FROM 3 TO argc DO put (f, (argv (i), newline)) OD;\n"
                    "  close (f);\n"
                    "  print ((\"done\", newline))\n"
                    "END\n");
        }
        dialogs.files.push_back(source);
        form.openMenuItemClick();
        form.state().A68Compiler = a68g;
        form.state().CommandLineArgs = "hello \"big world\"";

        form.runButton()->click();

        const KillOnExit killXterm{shell.consolePid};
        QCOMPARE(dialogs.texts("ShowMessage"), QStringList{});
        QCOMPARE(dialogs.texts("ErrorBox"), QStringList{});
        QVERIFY(shell.consolePid > 0);
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(shell.consolePid)).canonicalFilePath(),
                 QFileInfo(xterm).canonicalFilePath());
        QTRY_COMPARE_WITH_TIMEOUT(readAll(dir.filePath("my prog/out.txt")), QByteArray("--\nhello\nbig world\n"),
                                  30000);
        // The terminal waits for a key; nobody presses one.
        QVERIFY(processAlive(shell.consolePid));
        ::kill(pid_t(shell.consolePid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(shell.consolePid), 10000);
    }
};

int main(int argc, char** argv)
{
    // -displayfd makes Xvfb pick a free display number and tell it.
    QProcess xvfb;
    xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    QByteArray number;
    if (xvfb.waitForStarted(10000)) {
        while (!number.endsWith('\n') && xvfb.waitForReadyRead(20000))
            number += xvfb.readAllStandardOutput();
    }
    number = number.trimmed();
    if (!number.isEmpty()) {
        displayName = ":" + QString::fromLatin1(number);
        qputenv("DISPLAY", displayName.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv(TerminalOverrideVariable, "xterm");

    int rc = 0;
    {
        QApplication app(argc, argv);
        TestE2eRun test;
        rc = QTest::qExec(&test, argc, argv);
    }
    xvfb.terminate();
    if (!xvfb.waitForFinished(10000))
        xvfb.kill();
    xvfb.waitForFinished(5000);
    return rc;
}

#endif
#include "tst_e2e_run.moc"
