// End to end, a learner's first run: the IDE started in a fresh folder (no
// a68.ini, a68g on the PATH) in the real window on an X server (Xvfb), a
// program that reads a number typed into the editor with real key presses
// (xdotool), the completion list coming and going as it is typed, Ctrl+F5,
// the number typed into the pane, and the result read there; no question,
// no message, no settings file on the way.
#include "app/tt_mainform.h"
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "app/outputpane.h"
#include "document/document.h"
#include "e2ewindow.h"
#include "editor/completion.h"
#include "editor/sourceeditor.h"
#include "testutil.h"
#include "toolchain/a68gversion.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QByteArray shown(TTMainForm& form)
{
    form.outputPane().view().flush();
    return form.outputPane().view().text();
}

}  // namespace

class TestE2eFirstRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        E2E_REQUIRE_DISPLAY();
        if (a68g().isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs a68g on the PATH and xdotool");
    }

    void typeRunAnswerRead()
    {
        E2eWindow w;
        QVERIFY(w.show());
        TTMainForm& form = *w.form;
        QVERIFY(form.state().A68Compiler.isEmpty());
        // With its version, once the window has read it.
        QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLabel*>(QStringLiteral("systemNote"))->text(),
                                  "Checking with " + a68g() + " (version " + a68gVersion(a68g()).number
                                      + ") from the PATH; Tools > Choose Algol68 System picks another",
                                  10000);
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = xdotool({"search", "--onlyvisible", "--name", "Algol68 : \\[\\]"})).isEmpty(),
                                 10000);
        window = window.split('\n').value(0);

        // Into the editor with a click, as the focus starts on the strip.
        SourceEditor& editor = *form.editWin();
        const QPoint inEditor = editor.viewport()->mapToGlobal(editor.viewport()->rect().center());
        xdotool({"mousemove", "--sync", QString::number(inEditor.x()), QString::number(inEditor.y())});
        xdotool({"click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(editor.hasFocus(), 10000);
        // The fifth line ends in a name the list offers with a longer one.
        const QStringList program{"BEGIN",
                                  "INT number, count := 0, counter := 0;",
                                  "print (\"Number: \");",
                                  "read (number);",
                                  "count := 2 * number + count",
                                  "; print ((\"Twice: \", whole (count, 0), newline))",
                                  "END"};
        for (const QString& line : program) {
            xdotool({"type", "--delay", "15", line});
            QTRY_VERIFY_WITH_TIMEOUT(editor.bytes().toByteArray().endsWith(line.toUtf8()), 20000);
            if (line.endsWith("+ count"))
                QTRY_VERIFY_WITH_TIMEOUT(editor.completion().isListShown(), 10000);
            if (line != program.last())
                xdotool({"key", "Return"});
        }
        const QByteArray text = editor.bytes().toByteArray();
        // Every Return broke its line, the list open or not.
        QCOMPARE(text.count("\r\n"), 6);
        QVERIFY2(text.contains("+ count\r\n"), text.constData());
        QVERIFY(!editor.completion().isListShown());

        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", "ctrl+F5"});
        QTRY_COMPARE_WITH_TIMEOUT(form.outputPane().status(), QString::fromLatin1(PaneWaiting), 20000);
        QVERIFY(form.outputPane().input().hasFocus());
        QVERIFY2(shown(form).endsWith("Number: "), shown(form).constData());
        xdotool({"type", "--delay", "20", "21"});
        xdotool({"key", "--clearmodifiers", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!form.outputPane().isRunning(), 20000);
        QVERIFY2(shown(form).contains("Number: 21\nTwice: 42\n[Ended with exit status 0"), shown(form).constData());

        QCOMPARE(w.dialogs.texts(), QStringList());
        QVERIFY(!QFile::exists(w.dir.filePath("ide/a68.ini")));
        form.document().ClearEditWin();
    }
};

#include "tst_e2e_firstrun.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eFirstRun, QApplication, "needs Linux with Xvfb and xdotool", E2eSetUp())
