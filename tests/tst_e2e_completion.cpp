// End to end: help while writing in the real window on an X server of its
// own, driven by xdotool's key presses and mouse: the list as you type and
// Enter, the call tip and Esc, F12 and Alt+Left, and the hover text where
// the mouse rests.
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "app/tt_mainform.h"
#include "e2ewindow.h"
#include "editor/completion.h"
#include "editor/sourceeditor.h"

#include <QApplication>
#include <QSignalSpy>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

using Sci = QsciScintillaBase;

namespace {

// xdotool without blocking the window's events, which its keys go to.
bool drive(const QStringList& arguments)
{
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForStarted(10000) || !finished.wait(20000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class TestE2eCompletion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        E2E_REQUIRE_DISPLAY();
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
    }

    void writingWithHelp()
    {
        E2eWindow w;
        QVERIFY(w.show());
        SourceEditor& editor = *w.form->editWin();
        editor.setDocumentText("BEGIN\r\n  INT counter := 0;\r\n  \r\nEND", true);
        w.form->activateWindow();
        editor.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(editor.hasFocus() && QApplication::activeWindow() == w.form.get(), 10000);
        const int lineEnd = int(editor.bytes().toByteArray().indexOf("  \r\nEND")) + 2;
        editor.SendScintilla(Sci::SCI_GOTOPOS, long(lineEnd));
        Completion& c = editor.completion();

        // Three letters open the list; an arrow key, then Enter puts the name in.
        QVERIFY(drive({"type", "--delay", "40", "cou"}));
        QTRY_VERIFY_WITH_TIMEOUT(c.isListShown(), 10000);
        QVERIFY(drive({"key", "Down"}));
        QVERIFY(drive({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editor.bytes().toByteArray().contains("\r\n  counter\r\nEND"), 10000);
        QVERIFY(!c.isListShown());

        // The call tip follows the comma; Esc closes it.
        QVERIFY(drive({"type", "--delay", "40", " := whole (counter, "}));
        QTRY_VERIFY_WITH_TIMEOUT(c.isTipShown(), 10000);
        QVERIFY(c.tipText().startsWith("whole (NUMBER, INT) STRING"));
        QTRY_COMPARE_WITH_TIMEOUT(c.tipHighlightRange(), std::make_pair(15, 18), 10000);
        QVERIFY(drive({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!c.isTipShown(), 10000);

        // F12 on the name goes to its declaration, Alt+Left comes back.
        const QByteArray text = editor.bytes().toByteArray();
        const int use = int(text.lastIndexOf("counter")) + 3;
        const int declaration = int(text.indexOf("counter"));
        editor.SendScintilla(Sci::SCI_GOTOPOS, long(use));
        QVERIFY(drive({"key", "F12"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(editor.SendScintilla(Sci::SCI_GETCURRENTPOS)), declaration, 10000);
        QVERIFY(drive({"key", "alt+Left"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(editor.SendScintilla(Sci::SCI_GETCURRENTPOS)), use, 10000);

        // The mouse resting on the name shows its mode and line.
        const int on = declaration + 2;
        const QPoint at(int(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, long(on))),
                        int(editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, long(on)))
                            + int(editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0L)) / 2);
        const QPoint screen = editor.viewport()->mapToGlobal(at);
        QVERIFY(drive({"mousemove", QString::number(screen.x()), QString::number(screen.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text().startsWith("REF INT counter"), 10000);
        QVERIFY(QToolTip::text().contains("declared in line 2"));
        w.form->document().ClearEditWin();
    }
};

#include "tst_e2e_completion.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eCompletion, QApplication, "needs Linux with Xvfb and xdotool", E2eSetUp())
