// End to end: the real main window on a real X server (Xvfb, started here
// on a free display), Run pressed on a saved program, the real terminal
// search finding xterm (ZORVIK_TERMINAL=xterm keeps the system's
// x-terminal-emulator out of it), and the program's output file appearing.
// The pause in the terminal is never answered: the test kills xterm.
#include "core/idestate.h"
#include "app/tt_mainform.h"
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "e2ewindow.h"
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

class TestE2eRun : public QObject {
    Q_OBJECT

private slots:
    void runShowsProgramInXterm()
    {
        E2E_REQUIRE_DISPLAY();
        const QString xterm = QStandardPaths::findExecutable("xterm");
        const QString a68g = QStandardPaths::findExecutable("a68g");
        if (xterm.isEmpty() || a68g.isEmpty())
            QSKIP("needs xterm and a68g");

        E2eWindow window;
        QVERIFY(window.show());
        const QTemporaryDir& dir = window.dir;
        FakeDialogs& dialogs = window.dialogs;
        RecordingShell& shell = window.shell;
        TTMainForm& form = *window.form;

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

#include "tst_e2e_run.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eRun, QApplication, "needs Linux with Xvfb and xterm",
                E2eSetUp().set(TerminalOverrideVariable, "xterm"))
