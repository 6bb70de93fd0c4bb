// The Call Stack and the Variables as item models, under Qt's own model
// tester, fed from recorded stacks of a68g's monitor (tests/monitor): rows
// and paths, long rows in pages, values changed since the last stop found
// by path; and their views, which keep open what the user opened.
#include "app/debugviews.h"
#include "monitortranscript.h"
#include "text/monitorcalls.h"
#include "toolchain/callstackmodel.h"
#include "toolchain/variablesmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QListView>
#include <QTest>
#include <QTreeView>

namespace {

// Both parsers take the source's echo, and the calls are then joined from three parts: the listed
// stack, the stop and the source itself. The two answer numbers index the recorded answers, so
// they hold only for the transcript they were picked from.
MonitorCalls callsOf(const QString& name, int stopAnswer, int stackAnswer, int asked)
{
    const Transcript t(name);
    const MonitorSource source(t.source);
    const MonitorStop stop = readMonitorTail(t.answers.value(stopAnswer), source.echo()).stop;
    // The last seven bytes of the stack answer are cut off before it is parsed, while the stop
    // answer goes in whole. chopped() needs at least that many bytes, so stackAnswer must name an
    // answer that was recorded.
    return monitorCalls(readMonitorStack(t.answers.value(stackAnswer).chopped(7), source.echo(), asked), stop, source);
}

// Every value gets the mode INT, even one that stands for a row or a structure: the tests built on
// it look at names, values, children and lengths, not at modes. An elements of -1 is what a value
// without a given length carries.
MonitorValue value(const QString& name, const QString& v, const QList<MonitorValue>& children = {}, int elements = -1)
{
    MonitorValue m;
    m.name = name;
    m.mode = QStringLiteral("INT");
    m.value = v;
    m.children = children;
    m.elements = elements;
    return m;
}

// The title stays the same from one call of this to the next, unless given. The test of changed
// values depends on that, since values are compared only within the same routine at the same
// depth.
MonitorCalls oneCall(const QList<MonitorValue>& names, const QString& title = QStringLiteral("Program"))
{
    MonitorCalls calls;
    MonitorCall c;
    c.title = title;
    c.names = names;
    calls.calls << c;
    return calls;
}

// Looks only at column 0 and takes the first match. A name not found gives an invalid index, which
// as a parent means the root: a nested lookup under a missing row would search the top rows
// instead.
QModelIndex row(const QAbstractItemModel& model, const QString& name, const QModelIndex& parent = {})
{
    for (int r = 0; r < model.rowCount(parent); ++r)
        if (model.index(r, 0, parent).data().toString() == name)
            return model.index(r, 0, parent);
    return {};
}

}  // namespace

class TestDebugModels : public QObject {
    Q_OBJECT

private slots:
    void callStack()
    {
        CallStackModel model;
        // The tester is made before the model is filled, so it also checks the signals of each
        // later change. It fails the running test at the moment a rule of item models is broken.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCalls(callsOf("fact", 2, 4, 30));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("fact (n = +1)"));
        QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral("Program"));
        QCOMPARE(model.index(1, 0).data(CallStackModel::LineRole).toInt(), 5);
        QCOMPARE(model.index(4, 0).data(CallStackModel::LineRole).toInt(), 7);
        // A shorter list replaces a longer one here, five rows becoming two, so rows left from the
        // earlier stack would show in the count.
        model.setCalls(callsOf("fact", 2, 3, 3));
        QCOMPARE(model.rowCount(), 2);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void variablesOfEachCall()
    {
        VariablesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCalls(callsOf("calls", 18, 19, 30));
        QCOMPARE(model.shownCall(), 0);
        QCOMPARE(model.rowCount(), 2);  // b, c of inner
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("+6"));
        // Choosing another call swaps all the top rows: total belongs to call 2 and b to call 0,
        // so finding one and not the other proves that the names of the two calls are not mixed.
        model.showCall(2);
        QVERIFY(row(model, QStringLiteral("total")).isValid());
        QVERIFY(!row(model, QStringLiteral("b")).isValid());
        const QModelIndex total = row(model, QStringLiteral("total"));
        // A path must lead back to the very index it was taken from, because paths are what find a
        // row again once the model has been refilled.
        QCOMPARE(model.indexOf(model.pathOf(total)), total);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void everyModeInRows()
    {
        VariablesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCalls(callsOf("values", 1, 3, 5));
        const QModelIndex grid = row(model, QStringLiteral("grid"));
        QCOMPARE(model.rowCount(grid), 6);
        QCOMPARE(model.index(4, 2, grid).data().toString(), QStringLiteral("+5"));
        const QModelIndex list = row(model, QStringLiteral("list"));
        const QModelIndex next = row(model, QStringLiteral("next"), list);
        // row() gives an index in column 0, the name, so the value is read from its sibling in
        // column 2. The lookup goes list, next, next, and the second next holds the NIL that ends
        // the chain.
        QCOMPARE(row(model, QStringLiteral("next"), next).siblingAtColumn(2).data().toString(), QStringLiteral("NIL"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mode"));
    }

    // A row longer than a page goes in pages; one longer than the monitor
    // listed says how long it is.
    void longRowsInPages()
    {
        QList<MonitorValue> elements;
        for (int i = 1; i <= 250; ++i)
            elements << value(QStringLiteral("[%1]").arg(i), QString::number(i));
        VariablesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCalls(oneCall({value(QStringLiteral("big"), QStringLiteral("1000 elements"), elements, 1000)}));
        const QModelIndex big = model.index(0, 0);
        // 250 elements make pages of 100, 100 and 50, and the fourth row is the note that only 250
        // of 1000 are listed. With all elements listed, the note would have nothing to say.
        QCOMPARE(model.rowCount(big), 4);
        QCOMPARE(model.index(0, 0, big).data().toString(), QString::fromUtf8("[1] … [100]"));
        QCOMPARE(model.index(2, 0, big).data().toString(), QString::fromUtf8("[201] … [250]"));
        QCOMPARE(model.rowCount(model.index(2, 0, big)), 50);
        QCOMPARE(model.index(3, 0, big).data().toString(), QStringLiteral("(250 of 1000 elements shown)"));
        // Row 49 of the third page is element 2 * 100 + 49 + 1 = 250, the last one listed. Its
        // path has to survive the page level, which is in the model but not in the program's data.
        const QModelIndex element = model.index(49, 0, model.index(2, 0, big));
        QCOMPARE(element.data().toString(), QStringLiteral("[250]"));
        QCOMPARE(model.indexOf(model.pathOf(element)), element);
    }

    // What changed since the last stop, found by path: a call of the same
    // routine at the same depth compares with itself.
    void changedSinceTheLastStop()
    {
        VariablesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCalls(oneCall({value(QStringLiteral("i"), QStringLiteral("+1")),
                                value(QStringLiteral("p"), QString(), {value(QStringLiteral("x"), QStringLiteral("1.5"))})}));
        // At the first stop there is nothing to compare with, so nothing may be marked as changed.
        QVERIFY(!model.index(0, 0).data(VariablesModel::ChangedRole).toBool());
        model.setCalls(oneCall({value(QStringLiteral("i"), QStringLiteral("+2")),
                                value(QStringLiteral("p"), QString(), {value(QStringLiteral("x"), QStringLiteral("1.5"))})}));
        const QModelIndex i = model.index(0, 2);
        QVERIFY(i.data(VariablesModel::ChangedRole).toBool());
        QCOMPARE(i.data(Qt::ToolTipRole).toString(), QStringLiteral("Was +1"));
        QCOMPARE(i.data(Qt::AccessibleDescriptionRole).toString(), QString::fromLatin1(VariablesModel::ChangedDescription));
        const QModelIndex x = model.index(0, 0, model.index(1, 0));
        QVERIFY(!x.data(VariablesModel::ChangedRole).toBool());
        // A stop in a recursion one deeper: the outer calls compare with
        // themselves, the new one with nothing.
        model.setCalls(callsOf("fact", 2, 4, 30));
        model.setCalls(callsOf("deep", 1, 3, 100));
        // These are the top rows of the one call being shown, not of every call in the stack.
        for (int r = 0; r < model.rowCount(); ++r)
            QVERIFY(!model.index(r, 0).data(VariablesModel::ChangedRole).toBool());
    }

    // What the user opened stays open from stop to stop; what was closed
    // stays closed.
    void openedStaysOpen()
    {
        DebugViews views;
        QAbstractItemModelTester tester(&views.variablesModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const MonitorCalls calls = callsOf("values", 1, 3, 5);
        views.showCalls(calls);
        QTreeView& tree = views.variables();
        VariablesModel& model = views.variablesModel();
        tree.expand(row(model, QStringLiteral("p")));
        const QModelIndex list = row(model, QStringLiteral("list"));
        tree.expand(list);
        tree.expand(row(model, QStringLiteral("next"), list));
        // Showing the calls again refills the model, so indexes taken before this line must not be
        // used after it. Each check below looks its row up anew by name.
        views.showCalls(calls);
        QVERIFY(tree.isExpanded(row(model, QStringLiteral("p"))));
        QVERIFY(tree.isExpanded(row(model, QStringLiteral("next"), row(model, QStringLiteral("list")))));
        // grid was never opened; without this check, a view that simply expanded everything would
        // pass.
        QVERIFY(!tree.isExpanded(row(model, QStringLiteral("grid"))));
        tree.collapse(row(model, QStringLiteral("p")));
        views.showCalls(calls);
        QVERIFY(!tree.isExpanded(row(model, QStringLiteral("p"))));
        views.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(views.callStack().model()->rowCount(), 0);
    }

    // Choosing a call shows its names and says where it stands.
    void choosingACall()
    {
        DebugViews views;
        views.showCalls(callsOf("fact", 2, 4, 30));
        QList<std::pair<int, int>> chosen;
        // Connected after showCalls, so that only the choice made below is recorded, not a signal
        // sent while the views were being filled.
        connect(&views, &DebugViews::frameChosen, this, [&](int line, int byte) { chosen.push_back({line, byte}); });
        QListView& stack = views.callStack();
        QCOMPARE(stack.currentIndex().row(), 0);
        stack.setCurrentIndex(stack.model()->index(4, 0));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0].first, 7);
        QVERIFY(row(views.variablesModel(), QStringLiteral("r")).isValid());
    }
};

// The views are widgets and need a QApplication, which QTEST_MAIN makes when the test is built
// with Qt Widgets; the guiless form would not do.
QTEST_MAIN(TestDebugModels)
#include "tst_debugmodels.moc"
