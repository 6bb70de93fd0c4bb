// The monitor's listings read without a68g, from real sessions of a68g
// 3.1.2's monitor kept in tests/monitor (tools/record_monitor.py records
// them: NAME.a68 the program, NAME.in the commands, NAME.out all a68g
// printed, NAME.plain and NAME.plainerr a plain run's output): the
// program's output read out of every answer is a plain run's, byte for
// byte, and no byte of the monitor's is ever taken for the program's while
// it comes; stops, frames and their values, breakpoints and calls are read
// as a68g meant them.
#include "monitortranscript.h"
#include "text/a68gmode.h"
#include "text/monitorlisting.h"

#include <QTest>

namespace {

// Finds by exact name among the frame's own items, without looking into their children. The
// pointer leads into `frame.items`, so it lives no longer than the frame, and it is null when the
// name is not there.
const MonitorItem* item(const MonitorFrame& frame, const QByteArray& name)
{
    for (const MonitorItem& i : frame.items)
        if (i.name == name)
            return &i;
    return nullptr;
}

// Follows a name to what it refers to: a `FrameName` item carries the address in `target`, and the
// value is the `Local` item with that address, in whichever frame holds it. The kind is compared
// as well as the address, so an item of another kind with the same number is passed over. Null
// when no frame lists the address.
const MonitorItem* local(const QList<MonitorFrame>& frames, qint64 address)
{
    for (const MonitorFrame& f : frames)
        for (const MonitorItem& i : f.items)
            if (i.kind == MonitorItem::Kind::Local && i.address == address)
                return &i;
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots one by one and calls a slot once for each row its `_data` partner
// adds. Some slots replay recorded sessions through `Transcript`, others give the readers short
// texts written out here. Session tests name answers by their index, so recording a session again
// with other commands shifts those indexes, and may change the addresses and columns expected
// below.
class TestMonitorListing : public QObject {
    Q_OBJECT

private slots:
    // The program's output, read out of every answer of a session, is what
    // a plain run prints; a session that stops before the end has printed
    // the beginning of it. While an answer comes, nothing the monitor
    // prints is ever taken for the program's.
    void outputIsThePlainRuns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("fake");
        // Chooses the final comparison: true demands the whole of the plain run's output, false
        // only a beginning of it.
        QTest::addColumn<bool>("ended");
        QTest::newRow("recursion, a warning before the start, finish") << "fact" << QList<int>{} << true;
        QTest::newRow("halves of lines on both sides of each stop") << "halfline" << QList<int>{} << true;
        QTest::newRow("a runtime error's report") << "error" << QList<int>{} << true;
        QTest::newRow("tabs and UTF-8") << "tabs" << QList<int>{} << true;
        QTest::newRow("deep recursion, finish and next") << "deep" << QList<int>{} << true;
        QTest::newRow("a finish left armed, an interrupt asked about") << "stale" << QList<int>{} << true;
        QTest::newRow("input read between stops") << "input" << QList<int>{} << true;
        // The one session here with a nonempty list. `stops()` gives `Transcript` the same {1} for
        // this name, so the two must change together.
        QTest::newRow("the program prints the monitor's prompt") << "fakeprompt" << QList<int>{1} << false;
        QTest::newRow("a breakpoint at every unit of a line") << "loop" << QList<int>{} << false;
        QTest::newRow("pause and the question it asks") << "pause" << QList<int>{} << false;
        QTest::newRow("a line of many segments") << "longline" << QList<int>{} << false;
    }
    // Puts the program's output together from three places in order: the diagnostics before the
    // first stop, the part of each answer between its start and its stop, and what follows the
    // last answer. The sum is then held against the plain run.
    void outputIsThePlainRuns()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, fake);
        QFETCH(bool, ended);
        const Transcript t(name, fake);
        QVERIFY(!t.start.isEmpty());
        const A68gEchoSource source(t.source);
        const MonitorStart start = readMonitorStart(t.start, source);
        QCOMPARE(start.stop.reason, MonitorStop::Reason::Step);
        QVERIFY(start.stop.line > 0);
        // A plain run prints its warnings too, so the sum has to begin with those read from the
        // start.
        QByteArray output = start.diagnostics;
        for (const QByteArray& answer : t.answers) {
            // Negative means that the answer carries no program output, so there is neither output
            // to add nor a stop to look for.
            const qsizetype from = monitorOutputStart(answer);
            if (from < 0)
                continue;
            const MonitorTail tail = readMonitorTail(answer, source);
            QVERIFY2(tail.stop.line > 0, answer.constData());
            // Both offsets count from the answer's beginning, hence the subtraction for the
            // length. The loop below feeds the reader each shorter piece, from the empty one up to
            // one byte short of the whole. It asks for at most `mine.size()` bytes, not exactly
            // that many, because the reader may hold back bytes whose meaning is still open.
            const QByteArray mine = answer.mid(from, tail.outputEnd - from);
            // Every beginning of the answer, as it may come through the pipe.
            for (qsizetype k = from; k < answer.size(); ++k)
                QVERIFY2(monitorCertainOutput(QByteArrayView(answer).sliced(from, k - from)) <= mine.size(),
                         qPrintable(QStringLiteral("%1 bytes in: %2").arg(k).arg(QString::fromUtf8(answer))));
            output += mine;
        }
        // The ending has no further stop to read, so its output is bounded by `monitorOutputAtEnd`
        // and not by `readMonitorTail`. The line the monitor prints on continuing is cut off
        // first. `rest` and `mine` are views, valid because `t` outlives them.
        if (monitorOutputStart(t.ending) >= 0) {
            const QByteArrayView rest = QByteArrayView(t.ending).sliced(MonitorContinuing.size());
            const QByteArrayView mine = monitorOutputAtEnd(rest);
            for (qsizetype k = 0; k < rest.size(); ++k)
                QVERIFY(monitorCertainOutput(rest.first(k)) <= mine.size());
            output += mine.toByteArray();
        }
        if (ended)
            QCOMPARE(output, t.plain);
        else
            QVERIFY2(t.plain.startsWith(output), output.constData());
    }

    // Where each stop is and why, at the program's start and in answers.
    void stops_data()
    {
        // Rows give the text expected at the stop and not a column, so that `byteOffset` is
        // checked against the source itself. The reason is kept as an int, the type `stops()`
        // casts to before `QTEST` compares.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");  // -1: the start
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("at");  // the text at the stop
        QTest::addColumn<bool>("asked");
        using R = MonitorStop::Reason;
        QTest::newRow("the start") << "fact" << -1 << int(R::Step) << 1 << QByteArray("BEGIN") << false;
        QTest::newRow("a breakpoint") << "fact" << 2 << int(R::Breakpoint) << 4 << QByteArray("1") << false;
        // A finish that reaches its return is read as `Interrupt`, not `Breakpoint`. The reason
        // alone therefore does not tell it from an interrupt that asks a question; `asked` does.
        QTest::newRow("the return finish waited for") << "fact" << 6 << int(R::Interrupt) << 8 << QByteArray("print")
                                                      << false;
        QTest::newRow("a step into a routine's line") << "loop" << 12 << int(R::Step) << 3 << QByteArray("x * x")
                                                      << false;
        QTest::newRow("the fourth unit of a line") << "loop" << 9 << int(R::Breakpoint) << 5 << QByteArray("newline")
                                                   << false;
        QTest::newRow("a runtime error") << "error" << 0 << int(R::Error) << 4 << QByteArray("OVER zero") << false;
        QTest::newRow("an interrupt, asked about") << "pause" << 0 << int(R::Interrupt) << 4 << QByteArray("n +:=")
                                                   << true;
        QTest::newRow("an interrupt in a finish, not asked") << "pause" << 5 << int(R::Interrupt) << 4
                                                             << QByteArray("n +:=") << false;
        // Bytes and columns part here: a tab or a UTF-8 character before the stop makes the byte
        // offset differ from the column, so an offset taken from the column would miss this text.
        QTest::newRow("after a tab and UTF-8") << "tabs" << 2 << int(R::Breakpoint) << 3 << QByteArray("n +:= 2")
                                               << false;
        QTest::newRow("a line of two segments") << "longline" << 1 << int(R::Breakpoint) << 3
                                                << QByteArray("total :=") << false;
        QTest::newRow("after the program's own prompt") << "fakeprompt" << 1 << int(R::Breakpoint) << 5
                                                        << QByteArray("print") << false;
    }
    // Reads one stop, from the start for -1 and otherwise from the end of the chosen answer, and
    // checks it against the program's source.
    void stops()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QByteArray, at);
        const Transcript t(name, name == "fakeprompt" ? QList<int>{1} : QList<int>{});
        const A68gEchoSource source(t.source);
        // `value()` gives an empty answer for an index past the end, so a wrong row fails in a
        // comparison below and does not read out of bounds.
        const MonitorStop stop =
            answer < 0 ? readMonitorStart(t.start, source).stop : readMonitorTail(t.answers.value(answer), source).stop;
        QTEST(int(stop.reason), "reason");
        QTEST(stop.line, "line");
        QTEST(stop.asked, "asked");
        // Stops count lines from 1 and `source.line` counts from 0. `sliced` needs an offset that
        // lies within the line.
        const QByteArrayView line = source.line(stop.line - 1);
        QVERIFY2(line.sliced(stop.byteOffset).startsWith(at), line.toByteArray().constData());
        QCOMPARE(stop.column, a68gecho::columnAt(line, stop.byteOffset).column);
    }

    // What is not a stop: an answer cut short, program output that ends
    // like one but is not, a refusal.
    void noStop_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("the prompt alone") << QByteArray("(a68g) ");
        QTest::newRow("a prompt after program output") << QByteArray("\nContinuing ...\nhello (a68g) ");
        QTest::newRow("a thread line without an echo") << QByteArray("\nBreakpoint\nThis is the main thread\n(a68g) ");
        QTest::newRow("an echo without its mark") << QByteArray("\nBreakpoint\n4     x\nThis is the main thread\n(a68g) ");
        QTest::newRow("an unknown word") << QByteArray("\nStopped\n1     BEGIN\n      -\nThis is the main thread\n(a68g) ");
        QTest::newRow("a refusal") << QByteArray("\na68g: monitor error: cannot set breakpoint in that line.\n(a68g) ");
    }
    void noStop()
    {
        QFETCH(QByteArray, text);
        const A68gEchoSource source("BEGIN\nSKIP\nEND\n");
        const MonitorTail tail = readMonitorTail(text, source);
        // These two values together are how the reader says that it found no stop; callers can
        // test for a line above 0.
        QCOMPARE(tail.start, -1);
        QCOMPARE(tail.stop.line, 0);
    }

    // Held back while it may be a stop; handed on as soon as it cannot be.
    void certainOutput_data()
    {
        // `certain` counts the bytes from the front that may be shown at once; the rest waits for
        // more input.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("certain");
        QTest::newRow("a half line") << QByteArray("abc") << 3;
        QTest::newRow("a line end: an interrupt may follow") << QByteArray("abc\n") << 3;
        QTest::newRow("a reason's beginning") << QByteArray("abc\nBreak") << 3;
        // All 12 bytes go out: "abc", the line end and the 8 of "Break it". With only "Break"
        // come, the row above holds everything after the 3rd byte.
        QTest::newRow("a word that is no reason") << QByteArray("abc\nBreak it") << 12;
        QTest::newRow("an echo after a reason") << QByteArray("x\nBreakpoint\n12    y := 1\n") << 1;
        // Of 25 bytes the last line end is held back, since a stop could begin with it. The 24
        // before it are released because the line after "Breakpoint" is no echo, which also frees
        // the reason's own line.
        QTest::newRow("a program line after a reason") << QByteArray("x\nBreakpoint\nnot an echo\n") << 24;
        // The 5 bytes are "done" and its line end. The second line end belongs to the closing
        // line, so it waits with it.
        QTest::newRow("the closing line") << QByteArray("done\n\nGenie finished in 0.") << 5;
        QTest::newRow("two blank lines then text") << QByteArray("a\n\n\nb") << 5;
        // The report has 46 bytes, and only its final line end waits. The numbered line and the
        // mark under it look like an echo, but no reason stands before them.
        QTest::newRow("a runtime error's report is the program's")
            << QByteArray("1     x\n      1\na68g: runtime error: 1: oops.\n") << 45;
    }
    void certainOutput()
    {
        QFETCH(QByteArray, output);
        QTEST(int(monitorCertainOutput(output)), "certain");
    }

    // The closing line is taken away together with the line end before it, which a68g prints
    // itself. That is why "c" comes back without a line end while "+24" keeps its own.
    void closingLine_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("after a line") << QByteArray("+24\n\nGenie finished in 0.00 seconds\n") << QByteArray("+24\n");
        QTest::newRow("after a half line") << QByteArray("c\nGenie finished in 12.25 seconds\n") << QByteArray("c");
        // Only the last such line is a68g's; an equal line printed earlier stays in the program's
        // output.
        QTest::newRow("printed by the program, then a68g's")
            << QByteArray("\nGenie finished in 1.00 seconds\n\nGenie finished in 0.00 seconds\n")
            << QByteArray("\nGenie finished in 1.00 seconds\n");
        // Without a line end before it the text does not have the closing line's form, so it is
        // kept whole.
        QTest::newRow("none") << QByteArray("Genie finished in 0.00 seconds\n")
                              << QByteArray("Genie finished in 0.00 seconds\n");
    }
    void closingLine()
    {
        QFETCH(QByteArray, output);
        QTEST(monitorOutputAtEnd(output).toByteArray(), "program");
    }

    // Frames of a recursion: every call with its parameter, innermost
    // first; the main program's names; a listing cut at three frames.
    void stackOfARecursion()
    {
        const Transcript t("fact");
        const A68gEchoSource source(t.source);
        // The 7 bytes chopped are the prompt "(a68g) " at the answer's end, which is no part of
        // the listing. The 3 is the number of frames asked for, and reaching it leaves `complete`
        // false.
        const MonitorStack three = readMonitorStack(t.answers[3].chopped(7), source, 3);
        QCOMPARE(three.frames.size(), 3);
        QVERIFY(!three.complete);
        const MonitorStack all = readMonitorStack(t.answers[4].chopped(7), source, 30);
        QVERIFY(all.complete);
        QCOMPARE(all.frames.size(), 14);
        // Only frames of procedures are collected. The 14 frames also hold others, and the four
        // calls must come out as n=+1 to n=+4, the newest first.
        QList<QByteArray> calls;
        for (const MonitorFrame& f : all.frames)
            if (f.procedure) {
                QCOMPARE(f.line, 2);
                QCOMPARE(f.column, 15);  // the routine text: "(INT n) INT:"
                QCOMPARE(f.items.size(), 1);
                calls << f.items[0].name + '=' + f.items[0].text;
            }
        QCOMPARE(calls, (QList<QByteArray>{"n=+1", "n=+2", "n=+3", "n=+4"}));
        QCOMPARE(all.frames[0].line, 4);
        // `parameters` links a frame to the call it runs in by address: frame 0 names 1232, and
        // frame 2 is the frame at 1232. The main program's frame has 0, as it belongs to no call.
        QCOMPARE(all.frames[0].parameters, 1232);
        QCOMPARE(all.frames[2].address, 1232);
        // The main program's names are in the last frame but one, index 12 of 14, not in the
        // outermost.
        const MonitorFrame& main = all.frames[all.frames.size() - 2];
        QCOMPARE(main.parameters, 0);
        const MonitorItem* r = item(main, "r");
        QVERIFY(r);
        QCOMPARE(r->form, MonitorItem::Form::FrameName);
        QCOMPARE(r->mode, QByteArray("REF INT"));
        // `r` itself is only a name. What it refers to is found by looking up 448 among the
        // locals, and here nothing has been assigned to it yet.
        QCOMPARE(r->target, 448);
        QCOMPARE(local(all.frames, 448)->form, MonitorItem::Form::Uninitialised);
        const MonitorItem* fact = item(main, "fact");
        QCOMPARE(fact->form, MonitorItem::Form::Routine);
        QVERIFY(fact->text.startsWith("line 2,"));
    }

    // Every kind of value the monitor shows, read as it meant it.
    void valuesOfEveryMode()
    {
        // One program declares a variable for each case below, and one listing is read for all of
        // them. The references taken from it stay good because `stack` lives to the end of the
        // function.
        const Transcript t("values");
        const A68gEchoSource source(t.source);
        const MonitorStack stack = readMonitorStack(t.answers[3].chopped(7), source, 5);
        QVERIFY(stack.complete);
        const QList<MonitorFrame>& frames = stack.frames;
        const MonitorFrame& f = frames[0];
        // Goes from a variable's name in the innermost frame to the value it refers to. When the
        // name, its form or the local does not fit, it gives an empty item, so that a comparison
        // fails where a null pointer would crash. That item is static because a reference to it is
        // returned.
        const auto target = [&](const QByteArray& name) -> const MonitorItem& {
            const MonitorItem* named = item(f, name);
            static const MonitorItem none;
            if (!named || named->form != MonitorItem::Form::FrameName)
                return none;
            const MonitorItem* l = local(frames, named->target);
            return l ? *l : none;
        };
        QCOMPARE(target("i").text, QByteArray("+4"));
        QCOMPARE(target("neg").text, QByteArray("-7"));
        QCOMPARE(target("r").text, QByteArray("+3.50000000000000e  +0"));
        QCOMPARE(target("b").text, QByteArray("T"));
        QCOMPARE(target("c").text, QByteArray("\"x\""));
        QCOMPARE(target("s").text, QByteArray("\"Ann\""));
        // Just the last six are compared, so the test does not depend on how many bits a68g shows
        // before them.
        QVERIFY(target("bits").text.endsWith("TFTFTF"));
        QCOMPARE(target("uninit").form, MonitorItem::Form::Uninitialised);
        QCOMPARE(target("empty").form, MonitorItem::Form::Row);
        // A row without elements is still a `Row` with a count of 0, not an uninitialised value.
        QCOMPARE(target("empty").elements, 0);
        QCOMPARE(target("flex").mode, QByteArray("FLEX [] INT"));
        const MonitorItem& grid = target("grid");
        QCOMPARE(grid.elements, 6);
        QCOMPARE(grid.children.size(), 6);
        // Elements come with the last subscript running fastest. In two rows of three, index 4 is
        // one full row and one more, so [2, 2].
        QCOMPARE(grid.children[4].name, QByteArray("[2, 2]"));
        QCOMPARE(grid.children[4].text, QByteArray("+5"));
        // Looked up with `item` and not `target`: the name stands for the row itself, with no
        // reference to follow.
        const MonitorItem* fixed = item(f, "fixed");
        QCOMPARE(fixed->form, MonitorItem::Form::Row);
        QCOMPARE(fixed->children.size(), 3);
        const MonitorItem& p = target("p");
        QCOMPARE(p.form, MonitorItem::Form::Structure);
        QCOMPARE(p.children.size(), 2);
        QCOMPARE(p.children[0].name, QByteArray("name"));
        QCOMPARE(p.children[0].text, QByteArray("\"Bob\""));
        const MonitorItem& nested = target("nested");
        QCOMPARE(nested.children[0].form, MonitorItem::Form::Structure);
        QCOMPARE(nested.children[0].children[1].text, QByteArray("+9"));
        const MonitorItem& u = target("u");
        QCOMPARE(u.form, MonitorItem::Form::United);
        // A united value's text is the mode it holds at the moment; the value itself is its child.
        QCOMPARE(u.text, QByteArray("REAL"));
        QCOMPARE(u.children[0].text, QByteArray("+3.50000000000000e  +0"));
        const MonitorItem& v = target("v");
        QCOMPARE(v.text, QByteArray("STRUCT (STRING name, INT age)"));
        QCOMPARE(v.children[0].children[0].text, QByteArray("\"Di\""));
        // REF REF INT: a name whose value refers to i.
        const MonitorItem& ri = target("ri");
        QCOMPARE(ri.form, MonitorItem::Form::FrameName);
        QCOMPARE(local(frames, ri.target)->text, QByteArray("+4"));
        const MonitorItem& rri = target("rri");
        // Each REF adds one step: `rri` holds the address of the local `ri` refers to, and that
        // local holds the address of `i`.
        QCOMPARE(rri.target, ri.address);
        // A list on the heap, to its end.
        const MonitorItem& list = target("list");
        QCOMPARE(list.form, MonitorItem::Form::HeapName);
        // A name on the heap has no local to look up, so what it refers to hangs below it as child
        // 0. The second element is reached by the same step from the first one's field, and `Nil`
        // ends the list.
        const MonitorItem& first = list.children[0];
        QCOMPARE(first.form, MonitorItem::Form::Structure);
        QCOMPARE(first.children[0].text, QByteArray("+1"));
        QCOMPARE(first.children[1].form, MonitorItem::Form::HeapName);
        const MonitorItem& second = first.children[1].children[0];
        QCOMPARE(second.children[0].text, QByteArray("+2"));
        QCOMPARE(second.children[1].form, MonitorItem::Form::Nil);
        const MonitorItem& heaprow = target("heaprow");
        QCOMPARE(heaprow.form, MonitorItem::Form::HeapName);
        QCOMPARE(heaprow.children[0].elements, 3);
        QCOMPARE(heaprow.children[0].children[2].text, QByteArray("+3"));
        QCOMPARE(target("twice").form, MonitorItem::Form::Routine);
        const MonitorItem& z = target("z");
        // A complex number is read as a structure, with its imaginary part as the second field.
        QCOMPARE(z.form, MonitorItem::Form::Structure);
        QCOMPARE(z.children[1].name, QByteArray("im"));
        QCOMPARE(target("li").text, QByteArray("+5"));
    }

    // A string with a line end in it, and a frame's place after tabs.
    void stringOverTwoLines()
    {
        // The listing is read by lines, yet this value breaks across one. `after` is checked too,
        // to show that the reader finds its place again behind the closing quote.
        const Transcript t("newlinestring");
        const A68gEchoSource source(t.source);
        const MonitorStack stack = readMonitorStack(t.answers[2].chopped(7), source, 3);
        const MonitorItem* s = item(stack.frames[0], "s");
        QCOMPARE(local(stack.frames, s->target)->text, QByteArray("\"a\nb\""));
        const MonitorItem* after = item(stack.frames[0], "after");
        QCOMPARE(local(stack.frames, after->target)->text, QByteArray("+1"));
    }

    // A breakpoint a68g refuses says why; the list gives each unit's place.
    void breakpoints()
    {
        const Transcript t("loop");
        const A68gEchoSource source(t.source);
        QVERIFY(!monitorError(t.answers[0]));
        // The refusal comes back without the "a68g: monitor error: " before it and the full stop
        // after it.
        QCOMPARE(monitorError(t.answers[2]), QStringLiteral("cannot set breakpoint in that line"));
        const QList<A68gPlace> places = readMonitorBreakpoints(t.answers[3], source);
        QList<int> lines, columns;
        for (const A68gPlace& p : places) {
            lines << p.line;
            columns << p.column;
        }
        QCOMPARE(lines, (QList<int>{3, 5, 5, 5, 5, 5}));
        // The routine text on its declaration's line, and every unit of 5.
        QCOMPARE(columns, (QList<int>{13, 5, 29, 32, 37, 21}));
    }

    // The innermost call: its frame, and none in the main program.
    void calls()
    {
        // The numbers are addresses of frames, of the same kind as `MonitorFrame::address`, and 0
        // stands for no call.
        const Transcript t("deep");
        QCOMPARE(readMonitorCall(t.answers[4]), 7216);
        QCOMPARE(readMonitorCall(t.answers[6]), 6944);
        const Transcript loop("loop");
        QCOMPARE(readMonitorCall(loop.answers[10]), 0);
    }

    // Modes as a68g spells them, with the program's names for them.
    void modeNames_data()
    {
        QTest::addColumn<QByteArray>("spelling");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("a structure") << QByteArray("STRUCT (STRING name, INT age)") << QByteArray("PERSON");
        QTest::newRow("a reference to it") << QByteArray("REF STRUCT (STRING name, INT age)")
                                           << QByteArray("REF PERSON");
        QTest::newRow("a row of it") << QByteArray("[] STRUCT (STRING name, INT age)") << QByteArray("[] PERSON");
        // SHAPE is declared as REAL, INT, PERSON, so the members must be compared without regard
        // to order and with PERSON written out.
        QTest::newRow("a union in a68g's order") << QByteArray("UNION (STRUCT (STRING name, INT age), INT, REAL)")
                                                 << QByteArray("SHAPE");
        // a68g writes SELF where the declaration says NODE, and the two have to be taken as the
        // same mode.
        QTest::newRow("a mode that refers to itself") << QByteArray("REF STRUCT (INT value, REF SELF next)")
                                                      << QByteArray("REF NODE");
        QTest::newRow("inside a structure it does not name")
            << QByteArray("STRUCT (STRUCT (STRING name, INT age) who, REAL h)")
            << QByteArray("STRUCT (PERSON who, REAL h)");
        QTest::newRow("a plain mode") << QByteArray("LONG INT") << QByteArray("LONG INT");
        QTest::newRow("a procedure") << QByteArray("PROC (REF STRUCT (STRING name, INT age)) VOID")
                                     << QByteArray("PROC (REF PERSON) VOID");
        // The ".." stands for fields that were left out, so no declared mode can be matched and
        // the text comes back unchanged.
        QTest::newRow("shortened by a68g") << QByteArray("STRUCT (INT a, ..)") << QByteArray("STRUCT (INT a, ..)");
        QTest::newRow("no mode") << QByteArray("+3") << QByteArray("+3");
    }
    void modeNames()
    {
        QFETCH(QByteArray, spelling);
        const A68gModeNames names({{"PERSON", "STRUCT (STRING name, INT age)"},
                                   {"SHAPE", "UNION (REAL, INT, PERSON)"},
                                   {"NODE", "STRUCT (INT value, REF NODE next)"},
                                   {"POINT", "STRUCT (REAL x, y)"}});
        QTEST(names.write(spelling), "written");
    }

    // Fields that share a mode, bounds and COMPL, as a program writes them.
    void programModes()
    {
        // "REAL x, y" has to be read as "REAL x, REAL y" for the two spellings to meet.
        const A68gModeNames names({{"POINT", "STRUCT (REAL x, y)"}, {"ROW", "[1:3] COMPL"}});
        QCOMPARE(names.write("STRUCT (REAL x, REAL y)"), QByteArray("POINT"));
        qsizetype end = 0;
        const std::optional<A68gMode> row = readA68gMode("[1:3, 2:4] COMPL rest", &end);
        // Guards the dereferences below, as the reader gives an empty optional for a text that is
        // no mode.
        QVERIFY(row);
        QCOMPARE(row->dimensions, 2);
        // The bounds are dropped and only the two dimensions remain as "[,]"; COMPL becomes
        // COMPLEX, the longer spelling.
        QCOMPARE(spellA68gMode(*row), QByteArray("[,] COMPLEX"));
        // The end lies just behind COMPL: 10 characters of bounds, a space and 5 letters make 16,
        // and " rest" is left for the caller.
        QCOMPARE(end, 16);
    }
};

// Nothing here needs a window, so the tests run without a GUI application. The moc file is
// included because the `Q_OBJECT` class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestMonitorListing)
#include "tst_monitorlisting.moc"
