// The list's model without a window or a68g: what a sequence of reports
// from the several sources leaves as rows (and as marks in the editor),
// the order F8 and Shift+F8 go in, rows following their lines through
// edits and through other sources' reports, and the list widget kept in
// step with the model.
#include "app/diagnosticlist.h"
#include "editor/diagnosticmarks.h"
#include "editor/diagnosticmodel.h"
#include "editor/sourceeditor.h"
#include "listrows.h"
#include "placeddiagnostic.h"

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <functional>

Q_DECLARE_METATYPE(DiagnosticSource)

namespace {

// Lines 2 and 3 hold the places the rows point at.
const QByteArray Program = "BEGIN\n  INT x := y + z;\n  print(x)\nEND";

const A68gDiagnostic Y = placedDiagnostic(A68gSeverity::Error, 2, 12, "y.");
const A68gDiagnostic Z = placedDiagnostic(A68gSeverity::Error, 2, 16, "z.");
const A68gDiagnostic Unused = placedDiagnostic(A68gSeverity::Warning, 2, 7, "unused.");
const A68gDiagnostic Stopped = placedDiagnostic(A68gSeverity::RuntimeError, 3, 3, "stopped.");
const A68gDiagnostic Fatal = placedDiagnostic(A68gSeverity::Fatal, 0, 0, "no place.");
const A68gDiagnostic Included = placedDiagnostic(A68gSeverity::Error, 1, 1, "elsewhere.", "/lib/l.a68");
const DiagnosticNote Clean{NoteKind::Clean, "No problems found."};
const DiagnosticNote Notice{NoteKind::Problem, "Unsaved changes cannot be kept."};

const QString RowY = "Line 2, column 12: error: y.";
const QString RowZ = "Line 2, column 16: error: z.";
const QString RowStopped = "Line 3, column 3: runtime error: stopped.";

// One thing done to the model.
using Step = std::function<void(DiagnosticModel&)>;

Step replace(DiagnosticSource source, QList<A68gDiagnostic> diagnostics, std::optional<DiagnosticNote> note = {})
{
    return [=](DiagnosticModel& m) { m.replace(source, {diagnostics, note}); };
}

Step add(DiagnosticSource source, QList<A68gDiagnostic> diagnostics)
{
    return [=](DiagnosticModel& m) { m.add(source, DiagnosticReport{diagnostics}); };
}

Step note(DiagnosticSource source, DiagnosticNote n)
{
    return [=](DiagnosticModel& m) { m.add(source, n); };
}

const Step Clear = [](DiagnosticModel& m) { m.clear(); };
const Step Retire = [](DiagnosticModel& m) { m.retire(); };

QStringList texts(const DiagnosticModel& m)
{
    QStringList out;
    for (int row = 0; row < m.rowCount(); ++row)
        out << m.text(row);
    return out;
}

// The lines (0-based) that carry a diagnostic's sign.
QList<int> markedLines(SourceEditor& e)
{
    QList<int> lines;
    for (int line = 0; line < e.lines(); ++line)
        if (e.diagnosticMarks().lineHasMark(line))
            lines << line;
    return lines;
}

// The lines the rows with a place point at now.
QList<int> placedLines(SourceEditor& e, const DiagnosticModel& m)
{
    QList<int> lines;
    for (int row = 0; row < m.rowCount(); ++row)
        if (m.hasPlace(row)) {
            const int line = int(e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, m.position(row)));
            if (!lines.contains(line))
                lines << line;
        }
    std::sort(lines.begin(), lines.end());
    return lines;
}

int positionOf(SourceEditor& e, int line, int column)
{
    return int(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1)) + column - 1;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestDiagnosticModel : public QObject {
    Q_OBJECT

private slots:
    // A report takes the place of its own source's rows only; the sources'
    // rows stand in a fixed order; clear empties all; a replaced program's
    // rows stay until the next report. Every row with a place has its mark
    // and no mark is left without a row.
    void reportsFromSources_data()
    {
        using S = DiagnosticSource;
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("sources");
        QTest::newRow("a check replaces the check before")
            << QList<Step>{replace(S::Check, {Y}), replace(S::Check, {Z})} << QStringList{RowZ} << QList<int>{0};
        QTest::newRow("a runtime error stays while checks come and go")
            << QList<Step>{add(S::Run, {Stopped}), replace(S::Check, {Y, Z}), replace(S::Check, {}, Clean)}
            << QStringList{Clean.text, RowStopped} << QList<int>{0, 2};
        QTest::newRow("check rows come before run rows")
            << QList<Step>{add(S::Run, {Stopped}), replace(S::Check, {Y, Z})} << QStringList{RowY, RowZ, RowStopped}
            << QList<int>{0, 0, 2};
        QTest::newRow("a run adds after its own rows")
            << QList<Step>{add(S::Run, {Stopped}), replace(S::Check, {Y}), add(S::Run, {Z})}
            << QStringList{RowY, RowStopped, RowZ} << QList<int>{0, 2, 2};
        QTest::newRow("an empty report takes its source's rows only")
            << QList<Step>{replace(S::Check, {Y}), replace(S::Pretty, {Z}), replace(S::Pretty, {})}
            << QStringList{RowY} << QList<int>{0};
        QTest::newRow("a report's note comes before its diagnostics")
            << QList<Step>{replace(S::Check, {Y}, Notice)} << QStringList{Notice.text, RowY} << QList<int>{0, 0};
        QTest::newRow("a notice stays through checks")
            << QList<Step>{note(S::Notice, Notice), replace(S::Check, {Y}), replace(S::Check, {Z})}
            << QStringList{RowZ, Notice.text} << QList<int>{0, 3};
        QTest::newRow("clear takes every source's rows")
            << QList<Step>{add(S::Run, {Stopped}), replace(S::Check, {Y}), note(S::Notice, Notice), Clear}
            << QStringList{} << QList<int>{};
        QTest::newRow("a replaced program's rows stay")
            << QList<Step>{replace(S::Check, {Y}), add(S::Run, {Stopped}), Retire} << QStringList{RowY, RowStopped}
            << QList<int>{0, 2};
        QTest::newRow("and give way to the next report, of any source")
            << QList<Step>{replace(S::Check, {Y}), add(S::Run, {Stopped}), Retire, replace(S::Pretty, {Z})}
            << QStringList{RowZ} << QList<int>{1};
        QTest::newRow("rows without a place, and the place of an included file")
            << QList<Step>{replace(S::Check, {Fatal, Included, Unused})}
            << QStringList{"error: no place.", "l.a68, line 1, column 1: error: elsewhere.",
                           "Line 2, column 7: warning: unused."}
            << QList<int>{0, 0, 0};
    }
    void reportsFromSources()
    {
        QFETCH(QList<Step>, steps);
        SourceEditor editor;
        editor.setDocumentText(Program, true);
        DiagnosticModel model(editor);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const Step& step : steps)
            step(model);
        QTEST(texts(model), "rows");
        QList<int> sources;
        for (int row = 0; row < model.rowCount(); ++row)
            sources << int(model.source(row));
        QTEST(sources, "sources");
        QCOMPARE(markedLines(editor), placedLines(editor, model));
    }

    // A replaced program's rows: greyed, said to be from it, with no place.
    void retiredRowsAreInert()
    {
        SourceEditor editor;
        editor.setDocumentText(Program, true);
        DiagnosticModel model(editor);
        model.replace(DiagnosticSource::Check, {{Y}, std::nullopt});
        const QModelIndex row = model.index(0);
        QVERIFY(model.hasPlace(0));
        QVERIFY(!model.data(row, Qt::ForegroundRole).isValid());
        QVERIFY(model.data(row, Qt::ToolTipRole).toString().startsWith("<qt>y."));

        editor.setDocumentText("other\ntext\n", true);
        model.retire();
        QVERIFY(!model.hasPlace(0));
        QCOMPARE(model.text(0), RowY);
        QVERIFY(model.data(row, Qt::ForegroundRole).isValid());
        QVERIFY(model.data(row, Qt::ToolTipRole).toString().startsWith("<qt>From the replaced program:<br>y."));
        QCOMPARE(model.data(row, Qt::AccessibleDescriptionRole).toString(), QString(RetiredRowDescription));
        QCOMPARE(model.step(DiagnosticModel::Direction::Next, 0, -1), -1);
        QCOMPARE(markedLines(editor), QList<int>{});
    }

    // F8 and Shift+F8 from a caret: the places in the text's order, two at
    // one place one after the other, rows without a place passed over,
    // round the ends.
    void stepOrder_data()
    {
        QTest::addColumn<int>("line");  // where the caret starts
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QList<int>>("rows");
        // Rows: 0 no place, 1 y (2:12), 2 y's warning (2:12), 3 an included
        // file's, 4 z (2:16), 5 stopped (3:3), the run's.
        QTest::newRow("next from the start") << 1 << 1 << true << QList<int>{1, 2, 4, 5, 1, 2};
        QTest::newRow("previous from the start, round the end") << 1 << 1 << false << QList<int>{5, 4, 2, 1, 5};
        QTest::newRow("next from between two places") << 2 << 14 << true << QList<int>{4, 5};
        QTest::newRow("previous from between two places") << 2 << 14 << false << QList<int>{2, 1, 5};
        QTest::newRow("next from the last place, round to the first") << 3 << 5 << true << QList<int>{1};
    }
    void stepOrder()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(bool, forward);
        QFETCH(QList<int>, rows);
        SourceEditor editor;
        editor.setDocumentText(Program, true);
        DiagnosticModel model(editor);
        A68gDiagnostic warning = Y;
        warning.severity = A68gSeverity::Warning;
        model.add(DiagnosticSource::Run, DiagnosticReport{{Stopped}});
        model.replace(DiagnosticSource::Check, {{Fatal, Y, warning, Included, Z}, std::nullopt});
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.text(5), RowStopped);

        int caret = positionOf(editor, line, column);
        int current = -1;
        QList<int> went;
        for (int i = 0; i < rows.size(); ++i) {
            current = model.step(forward ? DiagnosticModel::Direction::Next : DiagnosticModel::Direction::Previous,
                                 caret, current);
            QVERIFY(current >= 0);
            caret = model.position(current);
            went << current;
        }
        QCOMPARE(went, rows);
    }

    // Lines added or taken above a row: its text and its place follow,
    // also after another source's rows were replaced and their marks taken.
    void rowsFollowTheirLines_data()
    {
        QTest::addColumn<QByteArray>("inserted");  // at the text's start
        QTest::addColumn<int>("removedLines");     // from the text's start
        QTest::addColumn<int>("shift");
        QTest::newRow("two lines added") << QByteArray("\n\n") << 0 << 2;
        QTest::newRow("the first line taken") << QByteArray() << 1 << -1;
        QTest::newRow("typed on the first line") << QByteArray("x") << 0 << 0;
    }
    void rowsFollowTheirLines()
    {
        QFETCH(QByteArray, inserted);
        QFETCH(int, removedLines);
        QFETCH(int, shift);
        SourceEditor editor;
        editor.setDocumentText(Program, true);
        DiagnosticModel model(editor);
        model.add(DiagnosticSource::Run, DiagnosticReport{{Stopped}});
        model.replace(DiagnosticSource::Check, {{Y}, std::nullopt});
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);

        if (removedLines > 0) {
            editor.selectBytes(0, positionOf(editor, 1 + removedLines, 1));
            editor.replaceSelectionBytes("");
        } else {
            editor.selectBytes(0, 0);
            editor.replaceSelectionBytes(inserted);
        }
        const auto moved = [shift](QString row) {
            const int line = row.section(' ', 1, 1).chopped(1).toInt();
            return row.replace(QString("Line %1,").arg(line), QString("Line %1,").arg(line + shift));
        };
        if (shift != 0)
            QTRY_COMPARE(texts(model), (QStringList{moved(RowY), moved(RowStopped)}));
        QCOMPARE(texts(model), (QStringList{moved(RowY), moved(RowStopped)}));
        QCOMPARE(dataChanged.isEmpty(), shift == 0);
        QCOMPARE(model.position(1), positionOf(editor, 3 + shift, 3));

        // The check's rows go; the run's row keeps its mark and its line.
        model.replace(DiagnosticSource::Check, {{}, Clean});
        QCOMPARE(texts(model), (QStringList{Clean.text, moved(RowStopped)}));
        QCOMPARE(markedLines(editor), QList<int>{2 + shift});
        QCOMPARE(model.position(1), positionOf(editor, 3 + shift, 3));
        QCOMPARE(editor.diagnosticMarks().messagesOnLine(2 + shift), QString("runtime error: stopped."));
    }

    // Two rows at one place, from two sources: when one source's rows go,
    // the squiggle and its message stay for the other.
    void sharedSquiggleStaysForTheOtherSource()
    {
        SourceEditor editor;
        editor.setDocumentText(Program, true);
        DiagnosticModel model(editor);
        model.replace(DiagnosticSource::Check, {{Y}, std::nullopt});
        A68gDiagnostic pretty = Y;
        pretty.message = "y, said again.";
        model.replace(DiagnosticSource::Pretty, {{pretty}, std::nullopt});
        const int y = positionOf(editor, 2, 12);
        QCOMPARE(editor.diagnosticMarks().marksAt(y).size(), 2);

        model.replace(DiagnosticSource::Pretty, {{}, std::nullopt});
        QCOMPARE(editor.diagnosticMarks().messagesAt(y), QString("error: y."));
        model.replace(DiagnosticSource::Pretty, {{pretty}, std::nullopt});
        model.replace(DiagnosticSource::Check, {{}, std::nullopt});
        QCOMPARE(editor.diagnosticMarks().messagesAt(y), QString("error: y, said again."));
        QCOMPARE(editor.diagnosticMarks().marksAt(y + 1).size(), 0);
        model.clear();
        QCOMPARE(editor.diagnosticMarks().marksAt(y).size(), 0);
    }

    // The list widget shows the model's rows as they come and go, with the
    // running check's row last and whatever else it held dropped on clear.
    // A report's hints are made from the text a68g read and shown as made,
    // whatever the editor holds when the report arrives: here two lines
    // typed above while the program ran, which move "INT x" to line 4.
    void hintsComeWithTheReport()
    {
        const QByteArray ran = "BEGIN\n  INT x;\n  print(x)\nEND\n";
        const A68gDiagnostic uninitialised = placedDiagnostic(
            A68gSeverity::RuntimeError, 3, 9, "attempt to use an uninitialised INT value in VOID closed-clause");
        SourceEditor editor;
        editor.setDocumentText("# one\n# two\n" + ran, true);
        DiagnosticModel model(editor);
        model.replace(DiagnosticSource::Program, reportWithHints({uninitialised}, ran));
        const QString hint = model.data(model.index(0), DiagnosticModel::HintRole).toString();
        QVERIFY2(hint.contains("\"x\"") && hint.contains("line 2"), qPrintable(hint));
        QCOMPARE(model.hint(0)->text, hintFor(uninitialised, ran)->text);
        QCOMPARE(model.hint(0)->spot, hintFor(uninitialised, ran)->spot);
        // A report without hints gets none from the editor's text.
        model.replace(DiagnosticSource::Program, DiagnosticReport{{uninitialised}});
        QVERIFY(!model.hint(0));
    }

    void listFollowsTheModel()
    {
        SourceEditor editor;
        editor.setDocumentText(Program, true);
        DiagnosticModel model(editor);
        QListWidget widget;
        DiagnosticList list(widget, model, editor);
        QSignalSpy changed(&list, &DiagnosticList::changed);
        widget.addItem("old");
        list.setCheckRunning(true);
        model.add(DiagnosticSource::Run, DiagnosticReport{{Stopped}});
        model.replace(DiagnosticSource::Check, {{Y, Z}, std::nullopt});
        QCOMPARE(listRows(widget), (QStringList{RowY, RowZ, RowStopped, "old", CheckRunningText}));
        model.replace(DiagnosticSource::Check, {{}, Clean});
        QCOMPARE(listRows(widget), (QStringList{Clean.text, RowStopped, "old", CheckRunningText}));
        QCOMPARE(widget.item(1)->toolTip(), model.data(model.index(1), Qt::ToolTipRole).toString());
        QVERIFY(!widget.item(1)->icon().isNull());
        QCOMPARE(changed.size(), 3);

        editor.selectBytes(0, 0);
        editor.replaceSelectionBytes("\n");
        model.refreshLines();
        QCOMPARE(widget.item(1)->text(), QString(RowStopped).replace("Line 3", "Line 4"));

        model.retire();
        QVERIFY(widget.item(1)->foreground().color() != widget.palette().color(QPalette::Active, QPalette::Text));
        model.clear();
        QCOMPARE(listRows(widget), QStringList{CheckRunningText});
        list.setCheckRunning(false);
        QCOMPARE(widget.count(), 0);
    }
};

QTEST_MAIN(TestDiagnosticModel)
#include "tst_diagnosticmodel.moc"
