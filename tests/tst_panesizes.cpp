// The panes under the editor at the window's own size, 745 by 703 with no
// window manager to make it larger, read from the widgets: the output pane
// shows eight lines and more, the list beside it wraps its hints rather
// than scrolling sideways, the Variables view shows six rows and more with
// each name, mode and value whole; the start-up split stays the window's
// own, and what the user makes of the room is kept for the next time.
#include "app/debugcontroller.h"
#include "app/debugviews.h"
#include "app/outputpane.h"
#include "core/preferences.h"
#include "editor/breakpoints.h"
#include "editor/diagnosticmodel.h"
#include "idefixture.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

using Sci = QsciScintillaBase;

namespace {

QSplitter& editorSplit(Ide& ide)
{
    return *ide.form->findChild<QSplitter*>(QStringLiteral("PairSplitter1"));
}

QSplitter& lowerSplit(Ide& ide)
{
    return *ide.form->findChild<QSplitter*>(QStringLiteral("outputSplitter"));
}

int linesOnScreen(OutputView& view)
{
    return int(view.SendScintilla(Sci::SCI_LINESONSCREEN));
}

// Twenty lines, then a prompt for a number.
const QByteArray Reader = "BEGIN\n"
                          "  FOR i TO 20 DO print ((\"line \", whole (i, 0), newline)) OD;\n"
                          "  print (\"Enter a number: \");\n"
                          "  INT n; read (n);\n"
                          "  print ((\"twice \", whole (2 * n, 0), newline))\n"
                          "END\n";

// Stops on its last line with six names of the modes a learner meets.
const QByteArray Names = "BEGIN\n"
                         "  INT count := 12;\n"
                         "  REAL average := 2.5;\n"
                         "  BOOL found := TRUE;\n"
                         "  CHAR initial := \"A\";\n"
                         "  STRING name := \"Ada Lovelace\";\n"
                         "  [3] INT marks := (7, 8, 9);\n"
                         "  print ((count, average, found, initial, name, marks[1], newline))\n"
                         "END\n";

}  // namespace

class TestPaneSizes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void outputPaneShowsEightLinesAndThePrompt()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        QCOMPARE(ide.form->centralWidget()->size(), QSize(745, 703));
        QCOMPARE(editorSplit(ide).sizes().value(0), 576);
        ide.setEditorText(Reader);
        ide.action("runInOutputPaneMenuItem")->trigger();
        OutputPane& pane = ide.form->outputPane();
        QTRY_VERIFY_WITH_TIMEOUT(ide.form->program().isWaitingForInput(), 10000);
        pane.view().flush();
        QCoreApplication::processEvents();

        // A third of the window and more under the editor.
        QVERIFY2(editorSplit(ide).sizes().value(1) >= 703 / 3, qPrintable(QString::number(editorSplit(ide).sizes().value(1))));
        QVERIFY2(linesOnScreen(pane.view()) >= 8, qPrintable(QString::number(linesOnScreen(pane.view()))));
        // The prompt is on the last line shown.
        const int lines = int(pane.view().SendScintilla(Sci::SCI_GETLINECOUNT));
        const int first = int(pane.view().SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
        QVERIFY(first + linesOnScreen(pane.view()) >= lines);
        QVERIFY(pane.view().text().endsWith("Enter a number: "));
        ide.form->stopProgramMenuItemClick();
        QTRY_VERIFY_WITH_TIMEOUT(!pane.isRunning(), 10000);
    }

    // Beside the pane the list has half the width: its rows wrap, the
    // hint's lines under a68g's message, and a click on the hint's lines
    // still goes to the hint's spot, one on the message to a68g's place.
    void listWrapsItsRows()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText("BEGIN\n  INT count := 0\n  print (cuont)\nEND\n");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->outputPane().isRunning(), 10000);
        ide.action("checkProgramMenuItem")->trigger();
        QListWidget& list = *ide.form->errorListBox();
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->check().isRunning() && list.count() > 0, 10000);
        QCoreApplication::processEvents();
        QListWidgetItem* row = list.item(0);
        const QString hint = row->data(DiagnosticModel::HintRole).toString();
        QVERIFY2(hint.contains("separator") || hint.contains(";"), qPrintable(hint));
        const int width = list.viewport()->width();
        const QFontMetrics metrics = list.fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(row->text()) > width, "a message longer than the list is wide");
        QVERIFY2(metrics.horizontalAdvance(hint) > width, "a hint longer than the list is wide");

        QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
        const QRect rect = list.visualItemRect(row);
        QVERIFY(rect.width() <= width);
        const int lines = rect.height() / metrics.height();
        const int needed = (metrics.horizontalAdvance(row->text()) + metrics.horizontalAdvance(hint)) / width + 2;
        QVERIFY2(lines >= needed, qPrintable(QStringLiteral("%1 lines of %2 needed").arg(lines).arg(needed)));

        auto caret = [&ide] {
            int line = 0, index = 0;
            ide.editor().getCursorPosition(&line, &index);
            return qMakePair(line, index);
        };
        list.setFocus();
        // The message's second line, then the hint's first and its last.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.top() + metrics.height() + 4));
        QCOMPARE(caret(), qMakePair(2, 2));  // a68g's place, at print
        ide.editor().setCursorPosition(0, 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.bottom() - 2));
        QCOMPARE(caret(), qMakePair(1, 16));  // after "INT count := 0"
    }

    void variablesShowSixRowsWhole()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.setEditorText(Names);
        ide.editor().breakpoints().setLines({8});
        ide.action("debugMenuItem")->trigger();
        QTreeView& variables = ide.form->debugViews().variables();
        const QAbstractItemModel& model = *variables.model();
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() >= 6, 20000);
        QCoreApplication::processEvents();

        QVERIFY(editorSplit(ide).sizes().value(1) >= 703 / 3);
        const int rowHeight = variables.visualRect(model.index(0, 0)).height();
        QVERIFY2(variables.viewport()->height() >= 6 * rowHeight,  // the six names
                 qPrintable(QStringLiteral("%1 for rows of %2").arg(variables.viewport()->height()).arg(rowHeight)));
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < 3; ++column) {
                const QModelIndex index = model.index(row, column);
                const QRect cell = variables.visualRect(index);
                const int text = variables.fontMetrics().horizontalAdvance(index.data().toString());
                QVERIFY2(cell.width() >= text && cell.right() <= variables.viewport()->width(),
                         qPrintable(QStringLiteral("%1 in column %2: %3 of %4 shown")
                                        .arg(model.index(row, 0).data().toString()).arg(column).arg(cell.width()).arg(text)));
            }
        }
        // The pane beside it still shows eight lines.
        QVERIFY(linesOnScreen(ide.form->outputPane().view()) >= 8);
        ide.form->stopProgramMenuItemClick();
    }

    // The room the user makes is kept, the pane's apart from the
    // debugger's; the start-up split is not.
    void theUsersRoomIsKept()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        const auto move = [](QSplitter& split, int index, int size) {
            QList<int> sizes = split.sizes();
            const int other = index == 1 ? 0 : 1;
            sizes[other] += sizes[index] - size;
            sizes[index] = size;
            split.setSizes(sizes);
            emit split.splitterMoved(split.handle(index)->pos().y() + split.handle(index)->pos().x(), index);
        };
        ide.setEditorText("print (1)\n");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->outputPane().isRunning(), 10000);
        move(editorSplit(ide), 1, 400);
        move(lowerSplit(ide), 1, 300);
        QCOMPARE(readPreferences(preferencesFile()).outputPaneWidth, 300);
        ide.action("debugMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->debugger().isActive(), 10000);
        move(editorSplit(ide), 1, 450);
        QList<int> columns = lowerSplit(ide).sizes();
        columns[0] += columns[2] - 250;
        columns[2] = 250;
        lowerSplit(ide).setSizes(columns);
        emit lowerSplit(ide).splitterMoved(columns[0] + columns[1], 2);
        const Preferences kept = readPreferences(preferencesFile());
        QCOMPARE(kept.outputPaneHeight, 400);
        QCOMPARE(kept.debugViewsHeight, 450);
        QCOMPARE(kept.debugViewsWidth, 250);
        QCOMPARE(kept.outputPaneWidth, lowerSplit(ide).sizes().value(1));

        ide.restart();
        ide.show();
        QCOMPARE(editorSplit(ide).sizes().value(0), 576);
        ide.state().A68Compiler = a68g();
        ide.setEditorText("print (1)\n");
        ide.action("runInOutputPaneMenuItem")->trigger();
        QCOMPARE(editorSplit(ide).sizes().value(1), 400);
        // (What the pane can be made at least.)
        QCOMPARE(lowerSplit(ide).sizes().value(1),
                 qMax(kept.outputPaneWidth, ide.form->outputPane().minimumSizeHint().width()));
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->outputPane().isRunning(), 10000);
        ide.action("debugMenuItem")->trigger();
        QCOMPARE(editorSplit(ide).sizes().value(1), 450);
        QCOMPARE(lowerSplit(ide).sizes().value(2), 250);
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->debugger().isActive(), 10000);
    }
};

QTEST_MAIN(TestPaneSizes)
#include "tst_panesizes.moc"
