// The output pane in the real window with the real a68g: Run in Output Pane
// and Stop, the pane beside the list, what the program prints and reads,
// its end, the runtime error and its frames in the list, and a window that
// goes on answering while a program floods the pane.
#include "app/diagnosticlist.h"
#include "app/outputpane.h"
#include "core/preferences.h"
#include "editor/diagnosticmodel.h"
#include "idefixture.h"
#include "listrows.h"
#include "toolchain/featuresystem.h"
#include "toolchain/programcheck.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QLineEdit>
#include <QProcess>
#include <QListWidget>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

namespace {

QStringList rows(Ide& ide)
{
    return listRows(*ide.form->errorListBox());
}

QByteArray shown(Ide& ide)
{
    ide.form->outputPane().view().flush();
    return ide.form->outputPane().view().text();
}

bool ended(Ide& ide)
{
    return !ide.form->outputPane().isRunning();
}

// The hidden copies a run puts beside its document.
QStringList copiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".zorvik-run-*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class TestOutputPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    // A chosen a68g that is not there, or cannot be run, is said in the
    // pane, for a run and for a debug session alike; nothing starts.
    void refusalsAreSaid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("said");  // %1: the chosen path
        for (const char* command : {"runInOutputPaneMenuItem", "debugMenuItem"}) {
            QTest::addRow("%s, missing", command) << command << false << "No a68g at %1";
            QTest::addRow("%s, not executable", command) << command << true << "%1 cannot be run";
        }
    }

    void refusalsAreSaid()
    {
        QFETCH(QString, command);
        QFETCH(bool, fileThere);
        QFETCH(QString, said);
        Ide ide;
        const QString chosen = ide.path("not a68g");
        if (fileThere)
            QVERIFY(writeFile(chosen, "plain text\n"));
        ide.state().A68Compiler = chosen;
        ide.show();
        ide.setEditorText("print (1)");
        ide.action(qPrintable(command))->trigger();
        const QString text = said.arg(QDir::toNativeSeparators(chosen));
        QCOMPARE(ide.form->outputPane().status(), text);
        QCOMPARE(shown(ide), text.toUtf8() + "\n");
        QVERIFY(!ide.form->outputPane().isRunning());
        QVERIFY(!ide.action("stopProgramMenuItem")->isEnabled());
    }

    // The window starts as it always has; the pane comes with the first
    // run, beside the list, and the document stays as it was.
    void firstRunShowsThePane()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        auto* splitter = ide.form->findChild<QSplitter*>(QStringLiteral("outputSplitter"));
        QVERIFY(splitter);
        QVERIFY(!ide.form->outputPane().isVisible());
        QCOMPARE(ide.form->errorListBox()->width(), splitter->width());

        const QString file = ide.open("prog/p.a68", "BEGIN print ((\"hello\", newline)) END");
        ide.editor().setCursorPosition(0, 0);
        QTest::keyClicks(&ide.editor(), "  ");  // unsaved, and still what runs
        const QByteArray onDisk = readAll(file);
        QTest::keyClick(&ide.editor(), Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(ide.form->outputPane().isVisible());
        QVERIFY(ide.form->errorListBox()->isVisible());
        QVERIFY(ide.form->errorListBox()->width() < splitter->width());
        QVERIFY(ide.form->outputPane().input().hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        QVERIFY2(shown(ide).contains("\nhello\n[Ended with exit status 0 after "), shown(ide).constData());
        QVERIFY(ide.form->outputPane().status().startsWith(QLatin1String("Ended with exit status 0")));
        QVERIFY(ide.editor().isDocumentModified());
        QCOMPARE(readAll(file), onDisk);
        QCOMPARE(ide.dialogs.texts(), QStringList());
        QCOMPARE(copiesIn(QFileInfo(file).path()), QStringList());
        QVERIFY(!ide.action("stopProgramMenuItem")->isEnabled());
    }

    // No system chosen and no a68g on the PATH: how to get one, and no pane.
    void noSystemChosen()
    {
        QTemporaryDir nothing;
        const ScopedPath path(nothing.path());
        Ide ide;
        ide.show();
        ide.setEditorText("print (1)");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QCOMPARE(ide.dialogs.texts(), QStringList{QLatin1String(NoA68gMsg)});
        QVERIFY(!ide.form->outputPane().isVisible());
    }

    // A prompt, the pane's sign that the program waits, a line typed and
    // echoed, then the end of the input (Ctrl+D) while it reads again.
    void typedInputAndItsEnd()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN INT n;\r\n  print (\"n? \"); read ((n, newline)); print ((n * 2, newline));\r\n"
                          "  read (n)\r\nEND\r\n");
        ide.action("runInOutputPaneMenuItem")->trigger();
        OutputPane& pane = ide.form->outputPane();
        QTRY_COMPARE_WITH_TIMEOUT(pane.status(), QString::fromLatin1(PaneWaiting), 20000);
        QVERIFY(shown(ide).endsWith("n? "));
        QTest::keyClicks(&pane.input(), "21");
        QTest::keyClick(&pane.input(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(ide).contains("n? 21\n                 +42\n"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pane.status(), QString::fromLatin1(PaneWaiting), 20000);
        QTest::keyClick(&pane.input(), Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        QVERIFY(shown(ide).contains("[End of input]"));
        QVERIFY(pane.status().startsWith(QLatin1String("Ended with exit status 1")));
        QVERIFY(rows(ide).contains(QStringLiteral("Line 3, column 3: runtime error: end of file reached, in VOID closed-clause starting at \"BEGIN\" in line 1.")));
    }

    // The runtime error and its frames join the list as rows of their own,
    // after the check's, and a click on a frame takes the caret there; the
    // next run takes them away.
    void runtimeErrorAndFramesInTheList()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.open("prog/p.a68", "BEGIN\n  PROC f = (INT n) INT:\n    IF n = 0 THEN 1 OVER n ELSE f (n - 1) FI;\n"
                               "  INT unused;\n  print (f (1))\nEND\n");
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->check().isRunning() && !rows(ide).isEmpty(), 20000);
        const QStringList checked = rows(ide);
        QVERIFY(checked.value(0).contains("\"unused\" is not used"));
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        QTRY_VERIFY(rows(ide).size() > checked.size() + 2);
        const QStringList all = rows(ide);
        QCOMPARE(all.mid(0, checked.size()), checked);
        QVERIFY(all[checked.size()].startsWith("Line 3, column 21: runtime error: attempt at INT division by zero"));
        QCOMPARE(all[checked.size() + 3], QStringLiteral("Line 2, column 12: frame: INT n = +0"));

        ide.form->diagnostics().goToRow(checked.size() + 3);
        int line = 0, index = 0;
        ide.editor().getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 11);

        ide.setEditorText("print (1)");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        for (int row = 0; row < ide.form->diagnosticModel().rowCount(); ++row)
            QVERIFY(ide.form->diagnosticModel().source(row) != DiagnosticSource::Program);
    }

    // A runtime error in the pane as a plain run of a68g prints it, its own
    // line marked and its message, without the frames --backtrace printed
    // before it; the frames are the list's, each row with the names of its
    // frame and what they hold.
    void runtimeErrorInThePane()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        const QByteArray program = "BEGIN\n  PROC f = (INT n, REAL x) INT:\n  BEGIN\n    INT local := n * 2;\n"
                                   "    [3] INT a := (1, 2, 3);\n    a[n + local]\n  END;\n  INT count := 5;\n"
                                   "  print ((\"start\", newline));\n  print (f (count, 2.5))\nEND\n";
        const QString file = ide.open("prog/p.a68", program);
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        QProcess plain;
        plain.setWorkingDirectory(QFileInfo(file).path());
        plain.start(a68g(), {file});
        plain.closeWriteChannel();
        QVERIFY(plain.waitForFinished(20000));
        const QByteArray printed = plain.readAllStandardOutput();
        QVERIFY(printed.contains("runtime error"));

        const QByteArray text = shown(ide);
        QVERIFY2(text.startsWith("[Running p.a68]\n" + printed + "[Ended with exit status 1"), text.constData());
        QVERIFY(!text.contains("Stack"));
        QVERIFY(text.contains("6         a[n + local]\n"));

        QStringList frames;
        for (const QString& row : rows(ide))
            if (row.contains(": frame: "))
                frames << row;
        // The routine f itself is no value; the program's frame shows its variable.
        QCOMPARE(frames, (QStringList{"Line 4, column 5: frame: [] INT a, 3 element(s); INT local = +10",
                                      "Line 2, column 12: frame: INT n = +5; REAL x = +2.50000000000000e+0",
                                      "Line 2, column 3: frame: INT count = +5"}));
    }

    // A program that prints without end leaves the window answering: the
    // editor takes what is typed meanwhile, the pane keeps a bounded tail,
    // and Stop ends it.
    void endlessPrinterIsStopped()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("DO print ((\"spam spam spam spam spam spam spam spam\", newline)) OD");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(shown(ide).contains("spam\nspam"), 20000);
        QVERIFY(ide.action("stopProgramMenuItem")->isEnabled());
        ide.editor().setFocus();
        ide.editor().setCursorPosition(0, 0);
        QTest::keyClicks(&ide.editor(), "C while it prints C ");
        QVERIFY(ide.editorText().startsWith("C while it prints C DO"));
        QVERIFY(ide.form->outputPane().view().text().size() <= OutputView::TailBytes + 1024);
        QTest::keyClick(ide.form.get(), Qt::Key_F5, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 5000);
        QVERIFY(ide.form->outputPane().status().startsWith(QLatin1String("Stopped after")));
    }

    // Running again while a program runs asks nothing and stops the first;
    // Exit with one running asks nothing either and takes it along.
    void runAgainAndExitWhileRunning()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        const QString file = ide.open("prog/p.a68", "BEGIN STRING s; read (s) END\n");
        ide.editor().setDocumentModified(false);  // Open leaves it set
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ide.form->outputPane().status(), QString::fromLatin1(PaneWaiting), 20000);
        const qint64 first = ide.form->program().processId();
        ide.action("runInOutputPaneMenuItem")->trigger();
        QVERIFY(!processAlive(first));
        QTRY_COMPARE_WITH_TIMEOUT(ide.form->outputPane().status(), QString::fromLatin1(PaneWaiting), 20000);
        const qint64 second = ide.form->program().processId();
        QVERIFY(second != first);
        QCOMPARE(ide.dialogs.texts(), QStringList());
        ide.action("exitMenuItem")->trigger();
        QVERIFY(!ide.form->isVisible());
        QVERIFY(!processAlive(second));
        QCOMPARE(ide.dialogs.texts(), QStringList());
        QCOMPARE(copiesIn(QFileInfo(file).path()), QStringList());
    }

    // The pane's width beside the list is the user's, from one start to
    // the next; a preference out of reason gives the default.
    void paneWidthIsRemembered()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("print (1)");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        auto* splitter = ide.form->findChild<QSplitter*>(QStringLiteral("outputSplitter"));
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        QVERIFY(qAbs(splitter->sizes().value(1) - total / 2) <= 1);
        splitter->setSizes({total - 300, 300});
        emit splitter->splitterMoved(total - 300, 1);
        QCOMPARE(readPreferences(preferencesFile()).outputPaneWidth, 300);

        ide.restart();
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("print (1)");
        ide.action("runInOutputPaneMenuItem")->trigger();
        splitter = ide.form->findChild<QSplitter*>(QStringLiteral("outputSplitter"));
        QVERIFY(qAbs(splitter->sizes().value(1) - 300) <= 4);  // the splitter rounds
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
    }

    // A screen reader reads the output and finds the input line by name.
    void accessibleOutputAndInput()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("print ((\"readable\", newline))");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        OutputView& view = ide.form->outputPane().view();
        view.flush();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(a && a->textInterface());
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Output"));
        QVERIFY(a->textInterface()->text(0, a->textInterface()->characterCount()).contains("readable\n"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&ide.form->outputPane().input())->text(QAccessible::Name),
                 QStringLiteral("Input"));
    }

    // The program arguments of Tools reach the program; an unnamed
    // document runs too.
    void argumentsAndAnUnnamedDocument()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.state().CommandLineArgs = "one \"two three\"";
        ide.show();
        ide.setEditorText("FOR i FROM 5 TO argc DO print ((argv (i), \"|\")) OD");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ended(ide), 20000);
        QVERIFY2(shown(ide).contains("one|two three|"), shown(ide).constData());
        QVERIFY(shown(ide).startsWith("[Running the unnamed program with the arguments one \"two three\"]\n"));
    }
};

QTEST_MAIN(TestOutputPane)
#include "tst_outputpane.moc"
