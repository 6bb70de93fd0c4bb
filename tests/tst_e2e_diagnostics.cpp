// End to end: Run in a real terminal (xterm on an Xvfb started here) on a
// program that stops on a runtime error, with the terminal at its usual
// width and at a narrow one that wraps a68g's report; the error reaches the
// list once the program has ended, at the exact line and column, while the
// terminal still waits for its key; nothing of the session stays beside
// the program. A program that ends well adds nothing.
#include "app/tt_mainform.h"
#include "core/idestate.h"
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "document/document.h"
#include "editor/sourceeditor.h"
#include "e2ewindow.h"
#include "testutil.h"
#include "toolchain/platformshell.h"
#include "core/privatefolder.h"
#include "toolchain/runlog.h"
#include "toolchain/terminal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QStringList rows(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

const QString DivisionByZero = "runtime error: attempt at INT division by zero, numerical argument out of domain, in "
                               "VOID closed-clause starting at \"BEGIN\" in ";

}  // namespace

class TestE2eDiagnostics : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        E2E_REQUIRE_DISPLAY();
        if (QStandardPaths::findExecutable("xterm").isEmpty() || a68g().isEmpty() ||
            QStandardPaths::findExecutable("script").isEmpty())
            QSKIP("needs xterm, a68g and util-linux's script");
    }

    void run_data()
    {
        QTest::addColumn<int>("columns");  // the terminal's width
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("line");    // where a click on the first row puts the caret, 1-based
        QTest::addColumn<int>("column");
        const QByteArray afterOutput = "BEGIN\n"
                                       "  FILE f;\n"
                                       "  IF establish (f, \"out.txt\", stand out channel) /= 0 THEN stop FI;\n"
                                       "  put (f, (\"ran\", newline)); close (f);\n"
                                       "  print ((\"before the error\", newline));\n"
                                       "  INT zero := 0;\n"
                                       "  print (1 OVER zero)\n"
                                       "END\n";
        const QByteArray longLine = "BEGIN\n"
                                    "  FILE f;\n"
                                    "  IF establish (f, \"out.txt\", stand out channel) /= 0 THEN stop FI;\n"
                                    "  put (f, (\"ran\", newline)); close (f);\n"
                                    "  INT zero := 0; INT a := 1; INT b := 2; INT c := 3; print ((a + b + c, newline)); "
                                    "print (\"\xc3\xa9t\xc3\xa9\"); print (1 OVER zero)\n"
                                    "END\n";
        QTest::newRow("80 columns, after the program's output")
            << 80 << afterOutput << QStringList{"Line 7, column 12: " + DivisionByZero + "line 1."} << 7 << 12;
        QTest::newRow("30 columns: the line and the report wrapped")
            << 30 << longLine << QStringList{"Line 5, column 108: " + DivisionByZero + "line 1."} << 5 << 108;
        QTest::newRow("a program that ends well adds nothing")
            << 80 << QByteArray("BEGIN FILE f;\n  IF establish (f, \"out.txt\", stand out channel) /= 0 THEN stop FI;\n"
                                "  put (f, (\"ran\", newline)); close (f)\nEND\n")
            << QStringList{} << 0 << 0;
    }

    void run()
    {
        QFETCH(int, columns);
        QFETCH(QByteArray, program);
        QFETCH(QStringList, rows);
        QFETCH(int, line);
        QFETCH(int, column);
        E2eWindow window;
        const QTemporaryDir& dir = window.dir;
        // xterm's size, as a user's resources would set it.
        const QString resources = dir.filePath("xterm-resources");
        QVERIFY(writeFile(resources, QStringLiteral("XTerm*VT100.geometry: %1x24\n").arg(columns).toUtf8()));
        qputenv("XENVIRONMENT", resources.toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        QVERIFY(QDir(dir.path()).mkpath("runtime"));
        qputenv("XDG_RUNTIME_DIR", dir.filePath("runtime").toUtf8());
        QVERIFY(window.show());
        FakeDialogs& dialogs = window.dialogs;
        RecordingShell& shell = window.shell;
        TTMainForm& form = *window.form;

        const QString source = dir.filePath("my prog/rt.a68");
        QVERIFY(writeFile(source, program));
        dialogs.files.push_back(source);
        form.openMenuItemClick();
        form.state().A68Compiler = a68g();
        form.errorListBox()->addItem("old");

        form.runButton()->click();

        const KillOnExit killXterm{shell.consolePid};
        QCOMPARE(dialogs.texts("ErrorBox"), QStringList{});
        QVERIFY(shell.consolePid > 0);
        QCOMPARE(form.errorListBox()->count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(dir.filePath("my prog/out.txt")), QByteArray("ran\n"), 30000);
        // The session's log is in a folder of the IDE's own from its start;
        // once the program has ended the IDE reads it and removes the folder.
        const QString own = privateRoot() + "/" + privateFolderName(currentProcess());
        QTRY_VERIFY_WITH_TIMEOUT(QDir(own).entryList({"run-*"}, QDir::Dirs).isEmpty(), 30000);
        QCOMPARE(::rows(*form.errorListBox()), rows);
        // The terminal still waits for a key; nobody presses one.
        QVERIFY(processAlive(shell.consolePid));
        if (!rows.isEmpty()) {
            QTest::mouseClick(form.errorListBox()->viewport(), Qt::LeftButton, {},
                              form.errorListBox()->visualItemRect(form.errorListBox()->item(0)).center());
            int caretLine = 0, index = 0;
            form.editWin()->getCursorPosition(&caretLine, &index);
            QCOMPARE(caretLine + 1, line);
            QCOMPARE(index + 1, column);
        }
        ::kill(pid_t(shell.consolePid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(shell.consolePid), 10000);
        // a68g keeps its random seed in the folder it runs in.
        QStringList left = QDir(dir.filePath("my prog")).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".Random.seed");
        QCOMPARE(left, (QStringList{"docomp.sh", "out.txt", "rt.a68"}));
        form.document().ClearEditWin();
    }
};

#include "tst_e2e_diagnostics.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eDiagnostics, QApplication, "needs Linux with Xvfb and xterm",
                E2eSetUp().set(TerminalOverrideVariable, "xterm"))
