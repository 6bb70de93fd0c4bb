// End to end through the real AT-SPI bus: the IDE's real window (this
// program started again as the IDE, on an X server and a D-Bus session of
// its own) debugging a program with the real a68g, and a screen reader's
// view of it. A breakpoint is set by a click in the mark column, Debug
// stops there, the reader finds the Variables view by its name and reads a
// name and its value there, a step changes the value it reads, and Stop
// ends the session; in a recursion it reads every call in the Call Stack,
// and the calls and values after each Step Out.
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "a11ysession.h"
#include "a11ytalker.h"
#include "app/debugcontroller.h"
#include "app/tt_mainform.h"
#include "e2ewindow.h"
#include "core/idestate.h"
#include "editor/breakpoints.h"
#include "editor/sourceeditor.h"
#include "fakedialogs.h"
#include "testutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr char IdeOption[] = "--ide";

const QByteArray Program = "BEGIN\n"
                           "  INT count := 0;\n"
                           "  FOR i TO 3 DO\n"
                           "    count +:= i\n"
                           "  OD;\n"
                           "  print ((count, newline))\n"
                           "END\n";

// The IDE side, driven by commands on standard input:
//   open PATH      File > Open                 -> "opened"
//   click LINE     a click in the mark column  -> the breakpoints' lines
//   key NAME       F5, F10 or Shift+F5 pressed in the editor
//                  -> the line it stopped at, or "ended"
int runIde(int argc, char** argv)
{
    QApplication app(argc, argv);
    RoleWindow window;
    if (!window.show())
        return 2;
    TTMainForm& form = *window.form;
    FakeDialogs& dialogs = window.dialogs;
    form.state().A68Compiler = a68g();
    // The window's shortcuts need it active, as a desktop makes it.
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return 4;
    SourceEditor& editor = *form.editWin();
    DebugSession& session = form.debugger().session();
    const auto settled = [&] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && session.state() != DebugSession::State::Stopped &&
               session.state() != DebugSession::State::Ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return session.state() == DebugSession::State::Stopped ? QByteArray::number(session.lastStop().line)
                                                               : QByteArray("ended");
    };
    return answerCommands([&](const QByteArray& command, const QByteArray& argument) -> QByteArray {
        if (command == "open") {
            dialogs.files.push_back(QString::fromUtf8(argument));
            form.openMenuItemClick();
            editor.setDocumentModified(false);
            return "opened";
        }
        if (command == "click") {
            const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, argument.toInt() - 1);
            const int y = int(editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start)) + 3;
            QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(4, y));
            QByteArrayList lines;
            for (const int l : editor.breakpoints().lines())
                lines << QByteArray::number(l);
            return lines.join(' ');
        }
        if (command == "key") {
            editor.setFocus();
            if (argument == "F5")
                QTest::keyClick(&editor, Qt::Key_F5);
            else if (argument == "F10")
                QTest::keyClick(&editor, Qt::Key_F10);
            else if (argument == "Shift+F5")
                QTest::keyClick(&editor, Qt::Key_F5, Qt::ShiftModifier);
            else if (argument == "Shift+F11")
                QTest::keyClick(&editor, Qt::Key_F11, Qt::ShiftModifier);
            // The key starts a step or the end: wait for it to be under way.
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 2000 && session.state() == DebugSession::State::Stopped)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return settled();
        }
        return "unknown command";
    });
}

// A node of the reader's tree with this name, under any role.
bool named(const QJsonArray& tree, const QString& name)
{
    for (const QJsonValue& node : tree)
        if (node[1].toString() == name)
            return true;
    return false;
}

// The names in the reader's tree that begin so, in its order.
QStringList namesStarting(const QJsonArray& tree, const QString& start)
{
    QStringList names;
    for (const QJsonValue& node : tree)
        if (node[1].toString().startsWith(start))
            names << node[1].toString();
    return names;
}

// A recursion whose calls each have a unit left after the call returns.
const QByteArray Recursion = "BEGIN\n"
                             "  PROC fact = (INT n) INT:\n"
                             "    IF n <= 1\n"
                             "    THEN 1\n"
                             "    ELSE INT smaller = fact (n - 1);\n"
                             "         n * smaller\n"
                             "    FI;\n"
                             "  print ((fact (4), newline))\n"
                             "END\n";

}  // namespace

class TestE2eDebugger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void breakpointVariablesStepStop()
    {
        AccessibilitySession session;
        if (!session.start())
            QSKIP(qPrintable(session.why()));
        QTemporaryDir dir;
        const QString program = dir.filePath("count.a68");
        QVERIFY(writeFile(program, Program));
        Talker ide(AnswerMark), reader("{");
        QVERIFY(ide.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(IdeOption)},
                          session.environment()));
        QCOMPARE(ide.readLine(), QByteArray("ready"));
        QVERIFY(reader.start(python(), {QStringLiteral(ATSPI_PROBE), QCoreApplication::applicationName()},
                             session.environment()));
        QCOMPARE(reader.readLine(), QByteArray(R"({"ready": true})"));

        QCOMPARE(ide.ask("open " + program.toUtf8()), QByteArray("opened"));
        QCOMPARE(ide.ask("click 4"), QByteArray("4"));
        QCOMPARE(ide.ask("key F5"), QByteArray("4"));

        QJsonArray tree = reader.askJson("tree")["tree"].toArray();
        QVERIFY2(named(tree, "Variables"), "no view named Variables");
        QVERIFY(named(tree, "Call Stack"));
        QVERIFY(named(tree, "i"));
        QVERIFY(named(tree, "count"));
        QVERIFY(named(tree, "+1"));  // i, on the first pass

        QCOMPARE(ide.ask("key F10"), QByteArray("4"));  // the next pass
        tree = reader.askJson("tree")["tree"].toArray();
        QVERIFY(named(tree, "+2"));

        QCOMPARE(ide.ask("key Shift+F5"), QByteArray("ended"));
    }

    // A breakpoint in a recursion's base case: the reader finds the four
    // calls of fact in the Call Stack, innermost first; Step Out twice goes
    // one call up each time, n one larger.
    void callStackOfARecursion()
    {
        AccessibilitySession session;
        if (!session.start())
            QSKIP(qPrintable(session.why()));
        QTemporaryDir dir;
        const QString program = dir.filePath("fact.a68");
        QVERIFY(writeFile(program, Recursion));
        Talker ide(AnswerMark), reader("{");
        QVERIFY(ide.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(IdeOption)},
                          session.environment()));
        QCOMPARE(ide.readLine(), QByteArray("ready"));
        QVERIFY(reader.start(python(), {QStringLiteral(ATSPI_PROBE), QCoreApplication::applicationName()},
                             session.environment()));
        QCOMPARE(reader.readLine(), QByteArray(R"({"ready": true})"));

        QCOMPARE(ide.ask("open " + program.toUtf8()), QByteArray("opened"));
        QCOMPARE(ide.ask("click 4"), QByteArray("4"));
        QCOMPARE(ide.ask("key F5"), QByteArray("4"));
        QJsonArray tree = reader.askJson("tree")["tree"].toArray();
        QVERIFY(named(tree, "Call Stack"));
        QCOMPARE(namesStarting(tree, "fact ("),
                 (QStringList{"fact (n = +1)", "fact (n = +2)", "fact (n = +3)", "fact (n = +4)"}));
        QVERIFY(named(tree, "Program"));
        QVERIFY(named(tree, "n"));
        QVERIFY(named(tree, "+1"));

        QCOMPARE(ide.ask("key Shift+F11"), QByteArray("6"));
        tree = reader.askJson("tree")["tree"].toArray();
        QCOMPARE(namesStarting(tree, "fact ("), (QStringList{"fact (n = +2)", "fact (n = +3)", "fact (n = +4)"}));
        QVERIFY(named(tree, "smaller"));
        QVERIFY(named(tree, "+2"));  // n

        QCOMPARE(ide.ask("key Shift+F11"), QByteArray("6"));
        tree = reader.askJson("tree")["tree"].toArray();
        QCOMPARE(namesStarting(tree, "fact ("), (QStringList{"fact (n = +3)", "fact (n = +4)"}));
        QVERIFY(named(tree, "+3"));

        QCOMPARE(ide.ask("key Shift+F5"), QByteArray("ended"));
    }
};

#include "tst_e2e_debugger.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eDebugger, QCoreApplication, "needs Linux with Xvfb and AT-SPI",
                E2eSetUp().withoutXServer().withRole(IdeOption, runIde))
