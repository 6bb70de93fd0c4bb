// The debugger in the real window with the real a68g: a breakpoint set by a
// click in the mark column, Debug to it, the stopped line's arrow, the
// Variables and Call Stack views, steps by key, the commands greyed where
// they cannot apply, a runtime error in the list with only Stop left, a
// breakpoint where a68g cannot stop, an edit during a session, and F10 for
// the menu bar when no program is stopped.
#include "app/debugcontroller.h"
#include "app/debugviews.h"
#include "app/outputpane.h"
#include "editor/breakpoints.h"
#include "editor/diagnosticmodel.h"
#include "editor/marknumbers.h"
#include "debugprograms.h"
#include "idefixture.h"
#include "listrows.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeView>
#include <QTest>

#include <signal.h>

namespace {

const QByteArray Loop = DebugLoop;

// A click in the gutter's mark column on a line (0-based).
void clickMarkColumn(SourceEditor& e, int line)
{
    const int y = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0,
                                      e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line))) +
                  3;
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, QPoint(4, y));
}

bool hasMarker(SourceEditor& e, int line, int marker)
{
    return (e.SendScintilla(QsciScintillaBase::SCI_MARKERGET, line) & (1 << marker)) != 0;
}

DebugSession::State state(Ide& ide)
{
    return ide.form->debugger().session().state();
}

// The row of a name in the Variables view; invalid when it has none.
QModelIndex nameRow(const QTreeView& tree, const QString& name)
{
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

QString valueOf(const QTreeView& tree, const QString& name)
{
    const QModelIndex row = nameRow(tree, name);
    return row.siblingAtColumn(2).data().toString();
}

}  // namespace

class TestDebugger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void breakpointDebugStepStop()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText(QByteArray(Loop).replace("\n", "\r\n"));
        SourceEditor& e = ide.editor();
        QVERIFY(!ide.action("stepOverMenuItem")->isEnabled());
        clickMarkColumn(e, 4);
        QCOMPARE(e.breakpoints().lines(), QList<int>{5});
        QVERIFY(hasMarker(e, 4, MarkNumbers::Breakpoint));

        QTest::keyClick(&e, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QVERIFY(hasMarker(e, 4, MarkNumbers::StopArrow));
        int line = 0, index = 0;
        e.getCursorPosition(&line, &index);
        QCOMPARE(line, 4);
        QVERIFY(ide.form->statusBar()->currentMessage().startsWith("Stopped at a breakpoint, line 5"));
        QVERIFY(ide.action("stepOverMenuItem")->isEnabled());
        QVERIFY(ide.action("stopProgramMenuItem")->isEnabled());
        QVERIFY(!ide.action("pauseMenuItem")->isEnabled());

        // The Variables view, by its name, as a screen reader finds it.
        QTreeView& vars = ide.form->debugViews().variables();
        QCOMPARE(QAccessible::queryAccessibleInterface(&vars)->text(QAccessible::Name), QStringLiteral("Variables"));
        QVERIFY(nameRow(vars, "i").isValid());
        QCOMPARE(valueOf(vars, "i"), QStringLiteral("+1"));
        QCOMPARE(valueOf(vars, "sum"), QStringLiteral("+0"));
        QCOMPARE(ide.form->debugViews().callStack().model()->rowCount(), 1);

        // F10 steps over the line, to its next pass: the values changed are
        // marked.
        QTest::keyClick(&e, Qt::Key_F10);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(valueOf(vars, "i"), QStringLiteral("+2"));
        QCOMPARE(nameRow(vars, "i").data(Qt::AccessibleDescriptionRole).toString(),
                 QString::fromLatin1(VariablesModel::ChangedDescription));
        ide.form->outputPane().view().flush();
        QVERIFY(ide.form->outputPane().view().text().contains("+1                  +1\n"));

        QTest::keyClick(&e, Qt::Key_F5, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
        QVERIFY(!hasMarker(e, 4, MarkNumbers::StopArrow));
        QVERIFY(hasMarker(e, 4, MarkNumbers::Breakpoint));
        QVERIFY(!ide.action("stopProgramMenuItem")->isEnabled());
        QVERIFY(ide.form->outputPane().status().startsWith("Stopped after"));
    }

    // The caret stands where the program stopped; choosing a call in the
    // call stack shows its names and takes the caret to its call; choosing
    // the innermost takes it back to the stop.
    void choosingACall()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN\r\n"
                          "  PROC twice = (INT x) INT:\r\n"
                          "  BEGIN\r\n"
                          "    INT y = 2 * x;\r\n"
                          "    y\r\n"
                          "  END;\r\n"
                          "  INT sum := 0;\r\n"
                          "  FOR i TO 2 DO\r\n"
                          "    sum +:= twice (i)\r\n"
                          "  OD\r\n"
                          "END\r\n");
        SourceEditor& e = ide.editor();
        clickMarkColumn(e, 4);
        QTest::keyClick(&e, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugger().session().lastStop().line, 5);
        int line = 0, index = 0;
        e.getCursorPosition(&line, &index);
        QCOMPARE(line, 4);
        QListView& stack = ide.form->debugViews().callStack();
        QTreeView& vars = ide.form->debugViews().variables();
        QCOMPARE(stack.model()->rowCount(), 2);
        QCOMPARE(stack.currentIndex().row(), 0);
        QCOMPARE(stack.model()->index(0, 0).data().toString(), QStringLiteral("twice (x = +1)"));
        QCOMPARE(stack.model()->index(1, 0).data().toString(), QStringLiteral("Program"));
        QCOMPARE(valueOf(vars, "y"), QStringLiteral("+2"));
        QVERIFY(!nameRow(vars, "sum").isValid());
        stack.setCurrentIndex(stack.model()->index(1, 0));
        e.getCursorPosition(&line, &index);
        QCOMPARE(line, 8);
        QCOMPARE(index, 12);  // at "twice (i)"
        QCOMPARE(valueOf(vars, "sum"), QStringLiteral("+0"));
        QCOMPARE(valueOf(vars, "i"), QStringLiteral("+1"));
        stack.setCurrentIndex(stack.model()->index(0, 0));
        e.getCursorPosition(&line, &index);
        QCOMPARE(line, 4);
        QTest::keyClick(&e, Qt::Key_F5, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
        // The values were the ended program's.
        QCOMPARE(stack.model()->rowCount(), 0);
        QCOMPARE(vars.model()->rowCount(), 0);
    }

    // Step Out where the callers have nothing left to run after the call:
    // the status says how many the step passed.
    void stepOutPastCallersSaysSo()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN\r\n"
                          "  PROC f = (INT n) INT:\r\n"
                          "    IF n <= 1\r\n"
                          "    THEN 1\r\n"
                          "    ELSE n * f (n - 1)\r\n"
                          "    FI;\r\n"
                          "  INT r := f (3);\r\n"
                          "  print ((r, newline))\r\n"
                          "END\r\n");
        ide.editor().breakpoints().toggle(3);
        ide.action("debugMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugViews().callStack().model()->rowCount(), 4);
        QTest::keyClick(&ide.editor(), Qt::Key_F11, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(ide.form->debugger().session().lastStop().line, 8, 20000);
        QTRY_VERIFY(ide.form->statusBar()->currentMessage().contains("2 callers had nothing left to run"));
        ide.form->stopProgramMenuItemClick();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
    }

    // Step Into starts a session at the program's first unit.
    void stepIntoStartsAtTheBeginning()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText(QByteArray(Loop).replace("\n", "\r\n"));
        QTest::keyClick(&ide.editor(), Qt::Key_F11);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugger().session().lastStop().line, 1);
        QTest::keyClick(&ide.editor(), Qt::Key_F11);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugger().session().lastStop().line, 2);
        ide.form->stopProgramMenuItemClick();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
    }

    // A runtime error stops at its line, joins the list, and leaves Stop.
    void runtimeErrorLeavesOnlyStop()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN\r\n  INT zero := 0;\r\n  print (1 OVER zero)\r\nEND\r\n");
        ide.action("debugMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugger().session().lastStop().reason, MonitorStop::Reason::Error);
        QVERIFY(hasMarker(ide.editor(), 2, MarkNumbers::StopArrow));
        for (const char* name : {"debugMenuItem", "stepOverMenuItem", "stepIntoMenuItem", "stepOutMenuItem",
                                 "runToCursorMenuItem", "pauseMenuItem"})
            QVERIFY2(!ide.action(name)->isEnabled(), name);
        QVERIFY(ide.action("stopProgramMenuItem")->isEnabled());
        QTRY_VERIFY2(listRows(*ide.form->errorListBox()).join('\n').contains(
                         "Line 3, column 12: runtime error: attempt at INT division by zero"),
                     qPrintable(listRows(*ide.form->errorListBox()).join('\n')));
        ide.action("stopProgramMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
    }

    // A line where a68g cannot stop shows its breakpoint hollow.
    void breakpointWhereNoUnitIs()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText(QByteArray(Loop).replace("\n", "\r\n"));
        ide.editor().breakpoints().toggle(5);  // "  OD;": no unit
        ide.editor().breakpoints().toggle(6);
        ide.action("debugMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugger().session().lastStop().line, 7);
        QVERIFY(hasMarker(ide.editor(), 5, MarkNumbers::HollowBreakpoint));
        QVERIFY(ide.editor().breakpoints().refusedReason(5).contains("cannot set breakpoint"));
        QVERIFY(hasMarker(ide.editor(), 6, MarkNumbers::Breakpoint));
        ide.form->stopProgramMenuItemClick();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
    }

    // An edit while stopped: the arrow goes grey, breakpoints follow their
    // lines, the session goes on.
    void editDuringASession()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText(QByteArray(Loop).replace("\n", "\r\n"));
        ide.editor().breakpoints().toggle(4);
        ide.action("debugMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        ide.editor().setCursorPosition(0, 5);
        QTest::keyClick(&ide.editor(), Qt::Key_Return);
        QVERIFY(hasMarker(ide.editor(), 5, MarkNumbers::StaleStopArrow));
        QCOMPARE(ide.editor().breakpoints().lines(), QList<int>{6});
        QVERIFY(ide.form->statusBar()->currentMessage().contains("edited"));
        ide.action("debugMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Stopped, 20000);
        QCOMPARE(ide.form->debugger().session().lastStop().line, 5);  // the program's own line
        ide.form->stopProgramMenuItemClick();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
    }

    // The pane says when the program being debugged waits for its input,
    // and a line typed there reaches the program, not the monitor.
    void inputWhileDebugging()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN INT n;\r\n  read ((n, newline));\r\n  print ((n * 2, newline))\r\nEND\r\n");
        ide.action("debugMenuItem")->trigger();
        OutputPane& pane = ide.form->outputPane();
        QTRY_COMPARE_WITH_TIMEOUT(pane.status(), QString::fromLatin1(PaneWaiting), 20000);
        QTest::keyClicks(&pane.input(), "21");
        QTest::keyClick(&pane.input(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 20000);
        pane.view().flush();
        QVERIFY2(pane.view().text().contains("21\n                 +42\n"), pane.view().text().constData());
    }

    // A file's breakpoints are kept for it from one start to the next.
    void breakpointsKeptForTheFile()
    {
        Ide ide;
        ide.show();
        const QString file = ide.open("prog/p.a68", Loop);
        ide.editor().breakpoints().toggle(4);
        ide.editor().breakpoints().toggle(6);
        ide.editor().setDocumentModified(false);
        ide.restart();
        ide.show();
        QCOMPARE(ide.editor().breakpoints().lines(), QList<int>{});
        ide.open("prog/p.a68", Loop);
        QCOMPARE(ide.editor().breakpoints().lines(), (QList<int>{5, 7}));
        ide.editor().setDocumentModified(false);
        ide.open("prog/other.a68", Loop);
        QCOMPARE(ide.editor().breakpoints().lines(), QList<int>{});
        Q_UNUSED(file);
    }

    // A crash of a68g ends the session with a row that says so.
    void crashEndsTheSession()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN INT n := 0;\r\n  DO n +:= 1 OD\r\nEND\r\n");
        ide.action("debugMenuItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Running, 20000);
        // a68g handles SIGSEGV itself; a signal it cannot handle stands for
        // a crash.
        ::kill(pid_t(ide.form->debugger().session().processId()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(state(ide), DebugSession::State::Ended, 5000);
        QTRY_VERIFY(listRows(*ide.form->errorListBox()).contains("a68g ended by signal 9 while debugging the program"));
        QVERIFY(!ide.action("stopProgramMenuItem")->isEnabled());
    }

    // F10 is the menu bar's again when no stopped program can step.
    void f10BelongsToTheMenuBarWhenNotStopped()
    {
        Ide ide;
        ide.show();
        ide.editor().setFocus();
        QVERIFY(!ide.action("stepOverMenuItem")->isEnabled());
        QTest::keyClick(&ide.editor(), Qt::Key_F10);
        QTRY_VERIFY(ide.form->menuBar()->activeAction() != nullptr || ide.form->menuBar()->hasFocus());
    }
};

QTEST_MAIN(TestDebugger)
#include "tst_debugger.moc"
