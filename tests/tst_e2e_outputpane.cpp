// End to end: the output pane in the real window on an X server (Xvfb),
// driven with real key presses through the server (xdotool): Ctrl+F5 runs
// the program beside the code, what is typed into the pane's input line
// reaches it, its standard error shows apart, the runtime error and its
// frames reach the list and a click on a frame takes the caret there, and
// Shift+F5 stops a program that prints without end.
#include "app/tt_mainform.h"
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "app/outputpane.h"
#include "core/idestate.h"
#include "document/document.h"
#include "e2ewindow.h"
#include "editor/sourceeditor.h"
#include "listrows.h"
#include "testutil.h"

#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

void press(const QString& window, const QStringList& keys)
{
    xdotool({"windowfocus", "--sync", window});
    xdotool(QStringList{"key", "--clearmodifiers"} + keys);
}

QByteArray shown(TTMainForm& form)
{
    form.outputPane().view().flush();
    return form.outputPane().view().text();
}

}  // namespace

class TestE2eOutputPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        E2E_REQUIRE_DISPLAY();
        if (a68g().isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs a68g and xdotool");
    }

    void runTypeStop()
    {
        E2eWindow w;
        const QString program = w.dir.filePath("my prog/p.a68");
        QVERIFY(writeFile(program, "BEGIN\n  PROC f = (INT n) INT:\n    IF n = 0 THEN 1 OVER n ELSE f (n - 1) FI;\n"
                                   "  print (\"Number please: \"); INT k; read ((k, newline));\n"
                                   "  put (stand error, (\"about to divide\", newline));\n"
                                   "  print ((k * 2, newline));\n  print (f (1))\nEND\n"));
        QVERIFY(w.show());
        TTMainForm& form = *w.form;
        form.state().A68Compiler = a68g();
        form.openFile(program);
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = xdotool({"search", "--onlyvisible", "--name", "p\\.a68"})).isEmpty(),
                                 10000);
        form.editWin()->setFocus();

        press(window, {"ctrl+F5"});
        QTRY_COMPARE_WITH_TIMEOUT(form.outputPane().status(), QString::fromLatin1(PaneWaiting), 20000);
        QVERIFY(form.outputPane().input().hasFocus());
        xdotool({"type", "--delay", "20", "21"});
        press(window, {"Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!form.outputPane().isRunning(), 20000);
        const QByteArray text = shown(form);
        QVERIFY2(text.contains("Number please: 21\n"), text.constData());
        // Standard error in its own colour; with nothing between them, the
        // two streams' lines may come in either order.
        QVERIFY(text.contains("                 +42\n"));
        const qsizetype error = text.indexOf("about to divide\n");
        QVERIFY2(error > text.indexOf("21\n"), text.constData());
        QCOMPARE(int(form.outputPane().view().SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)error)),
                 int(OutputView::Kind::Error));
        QVERIFY(form.outputPane().status().startsWith(QLatin1String("Ended with exit status 1")));

        // The frame whose n is 0: a click takes the caret to its unit.
        const QStringList rows = listRows(*form.errorListBox());
        const int frame = int(rows.indexOf(QStringLiteral("Line 2, column 12: frame: INT n = +0")));
        QVERIFY2(frame > 0, qPrintable(rows.join('\n')));
        const auto runtime = std::find_if(rows.begin(), rows.end(), [](const QString& row) {
            return row.startsWith(QLatin1String("Line 3, column 21: runtime error: attempt at INT division by zero"));
        });
        QVERIFY(runtime != rows.end() && runtime - rows.begin() < frame);
        QListWidget& list = *form.errorListBox();
        list.scrollToItem(list.item(frame), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(frame)).center());
        QCOMPARE(list.currentRow(), frame);
        int line = 0, index = 0;
        form.editWin()->getCursorPosition(&line, &index);
        QCOMPARE(line + 1, 2);
        QCOMPARE(index + 1, 12);

        // A program that prints without end, stopped from the keyboard.
        form.editWin()->setDocumentText("DO print ((\"more and more\", newline)) OD\r\n", true);
        form.editWin()->setFocus();
        press(window, {"ctrl+F5"});
        QTRY_VERIFY_WITH_TIMEOUT(shown(form).contains("more and more\nmore and more\n"), 20000);
        press(window, {"shift+F5"});
        QTRY_VERIFY_WITH_TIMEOUT(!form.outputPane().isRunning(), 5000);
        QVERIFY(form.outputPane().status().startsWith(QLatin1String("Stopped after")));
        form.document().ClearEditWin();
    }
};

#include "tst_e2e_outputpane.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eOutputPane, QApplication, "needs Linux with Xvfb and xdotool", E2eSetUp())
