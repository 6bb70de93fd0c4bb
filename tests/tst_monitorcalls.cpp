// The calls and values a learner is shown, read from recorded stacks of
// a68g 3.1.2's monitor (tests/monitor): every active call by its name with
// its parameters, where each stands, names in the order they are declared
// with their modes as the program writes them, and every value as the
// program would print it.
#include "monitortranscript.h"
#include "text/monitorcalls.h"

#include <QTest>

namespace {

// A recorded run, loaded by its name. The source is built from the transcript, and members are
// initialised in the order they are declared, so transcript has to stay in front of source.
struct Session {
    Transcript transcript;
    MonitorSource source;
    explicit Session(const QString& name) : transcript(name), source(transcript.source) {}

    // Goes the whole way from recorded text to the list of calls: one answer tells where the
    // program stopped, another lists its stack, and both are joined with the source. The first two
    // arguments are numbers of recorded answers; asked is passed on to the stack reader, which
    // needs it to judge whether the listing is complete.
    MonitorCalls calls(int stopAnswer, int stackAnswer, int asked) const
    {
        const MonitorStop stop = readMonitorTail(transcript.answers.value(stopAnswer), source.echo()).stop;
        // The last seven bytes of the answer are dropped before it is read. chopped() requires at
        // least that many, so stackAnswer must be the number of an answer that was really
        // recorded.
        const MonitorStack stack = readMonitorStack(transcript.answers.value(stackAnswer).chopped(7), source.echo(), asked);
        return monitorCalls(stack, stop, source);
    }
};

// Keeps the order of the calls, innermost first, so comparing the result checks their number and
// order along with the wording.
QStringList titles(const MonitorCalls& calls)
{
    QStringList t;
    for (const MonitorCall& c : calls.calls)
        t << c.title;
    return t;
}

QStringList namesOf(const QList<MonitorValue>& values)
{
    QStringList n;
    for (const MonitorValue& v : values)
        n << v.name;
    return n;
}

// Gives a reference into the call, so the MonitorCalls it came from must outlive it. If no name
// matches, the result is a static empty value, and the caller has to compare the name to notice.
// The first match wins.
const MonitorValue& named(const MonitorCall& call, const QString& name)
{
    static const MonitorValue none;
    for (const MonitorValue& v : call.names)
        if (v.name == name)
            return v;
    return none;
}

// The text a call's place points at.
QByteArray at(const Session& s, const MonitorCall& call)
{
    // A negative position means the place is not in the source and gives an empty result.
    // Otherwise twelve bytes are taken, fewer at the end of the text, which is why the expected
    // strings break off as in "inner (a + 1".
    const qsizetype p = s.source.position(call.line, call.byteOffset);
    return p < 0 ? QByteArray() : s.source.text().mid(p, 12);
}

}  // namespace

// No monitor runs here. Each test loads a recording, picks answers by number and compares what is
// made of them, so the numbers and line numbers below hold only for those recordings.
class TestMonitorCalls : public QObject {
    Q_OBJECT

private slots:
    // Four calls of a recursion, innermost first, each standing at its
    // call of the next; the main program at its call of the first.
    void recursion()
    {
        const Session s("fact");
        const MonitorCalls calls = s.calls(2, 4, 30);
        QVERIFY(calls.complete);
        QCOMPARE(titles(calls), (QStringList{"fact (n = +1)", "fact (n = +2)", "fact (n = +3)", "fact (n = +4)",
                                             "Program"}));
        // The innermost call has no further call to stand at, so its place is where the program
        // stopped. The twelve bytes run on into the next line.
        QCOMPARE(at(s, calls.calls[0]), QByteArray("1\n    ELSE n"));
        QCOMPARE(at(s, calls.calls[1]), QByteArray("fact (n - 1)"));
        QCOMPARE(calls.calls[1].line, 5);
        QCOMPARE(at(s, calls.calls[4]), QByteArray("fact (4);\n  "));
        QCOMPARE(namesOf(calls.calls[0].names), QStringList{"n"});
        QCOMPARE(calls.calls[0].names[0].mode, QStringLiteral("INT"));
        QCOMPARE(namesOf(calls.calls[4].names), QStringList{"r"});
        // A variable that has no value yet is still listed, with its mode, and the missing value
        // is said in words.
        QCOMPARE(calls.calls[4].names[0].value, QStringLiteral("uninitialised"));
        QCOMPARE(calls.calls[4].names[0].mode, QStringLiteral("INT"));
        // Frame numbers grow from the main program, which has 0, towards the innermost call.
        QVERIFY(calls.calls[0].frame > calls.calls[1].frame);
        QCOMPARE(calls.calls[4].frame, 0);
    }

    // A listing cut short is never shown as the whole stack.
    void cutStack()
    {
        const Session s("fact");
        const MonitorCalls calls = s.calls(2, 3, 3);
        QVERIFY(!calls.complete);
        // A closing entry stands in for the calls that were not listed, and the main program is
        // not named, since the listing did not reach it.
        QCOMPARE(titles(calls), (QStringList{"fact (n = +1)", "Calls further out (not listed)"}));
    }

    // Routines called through a parameter, a PROC variable, a routine
    // text without a name, a nested procedure and a REF parameter.
    void callsOfEveryKind_data()
    {
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("stack");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("innerNames");
        QTest::addColumn<QStringList>("mainNames");
        // The names of the main program depend on where it stopped: inside the loop there is one
        // more than after it.
        const QStringList inLoop{"twice", "total", "k"}, after{"twice", "total"};
        // A routine passed as a parameter is shown by the line its text begins on, while the call
        // itself is titled with the name of the variable that holds it.
        QTest::newRow("a PROC variable called through a parameter")
            << 4 << 5 << QStringList{"twice (x = +1)", "apply (f = routine at line 3, x = +1)", "Program"}
            << QStringList{"x", "doubled"} << inLoop;
        QTest::newRow("a routine text without a name")
            << 8 << 9 << QStringList{"routine at line 24 (y = +1)", "apply (f = routine at line 24, x = +1)", "Program"}
            << QStringList{"y"} << inLoop;
        // A title holds the parameters alone. A local of the procedure is found only among its
        // names, after the parameters.
        QTest::newRow("a nested procedure") << 18 << 19 << QStringList{"inner (b = +6)", "outer (a = +5)", "Program"}
                                            << QStringList{"b", "c"} << after;
        // A reference is shown by the name of the variable it leads to, with that variable's
        // present value in brackets.
        QTest::newRow("a REF parameter into the caller's frame")
            << 20 << 21 << QStringList{"inc (x = refers to total (+47))", "Program"} << QStringList{"x"} << after;
    }
    void callsOfEveryKind()
    {
        QFETCH(int, stop);
        QFETCH(int, stack);
        const Session s("calls");
        const MonitorCalls calls = s.calls(stop, stack, 30);
        QTEST(titles(calls), "titles");
        QTEST(namesOf(calls.calls[0].names), "innerNames");
        // The main program's own names, declared in this order.
        QTEST(namesOf(calls.calls.back().names), "mainNames");
    }

    void whereOuterCallsStand()
    {
        const Session s("calls");
        // The second entry is the outer procedure and the third the main program, so each is
        // expected at its own call of the next one inwards.
        const MonitorCalls nested = s.calls(18, 19, 30);
        QCOMPARE(at(s, nested.calls[1]), QByteArray("inner (a + 1"));
        QCOMPARE(at(s, nested.calls[2]), QByteArray("outer (5);\n "));
        const MonitorCalls ref = s.calls(20, 21, 30);
        QCOMPARE(at(s, ref.calls[1]), QByteArray("inc (total);"));
        // Two calls of apply in the loop: the clause it stands in.
        const MonitorCalls twice = s.calls(4, 5, 30);
        QCOMPARE(twice.calls[2].line, 23);
    }

    // Every mode a learner meets, written as the program writes it, with
    // its value as the program would print it.
    void valuesOfEveryMode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        // The test joins the three parts with single blanks. An array element has no mode, which
        // leaves two blanks, as in "[1]  +7", and a structure has no value of its own, which
        // leaves one at the end, as in "who PERSON ".
        QTest::addColumn<QStringList>("children");  // "name mode value" of each
        QTest::newRow("INT") << "i" << "INT" << "+4" << QStringList{};
        QTest::newRow("a negative INT") << "neg" << "INT" << "-7" << QStringList{};
        QTest::newRow("REAL") << "r" << "REAL" << "3.5" << QStringList{};
        QTest::newRow("a large REAL") << "big" << "REAL" << "10000000000.0" << QStringList{};
        QTest::newRow("a third") << "third" << "REAL" << "0.333333333333333" << QStringList{};
        QTest::newRow("BOOL") << "b" << "BOOL" << "TRUE" << QStringList{};
        QTest::newRow("CHAR") << "c" << "CHAR" << "\"x\"" << QStringList{};
        QTest::newRow("STRING") << "s" << "STRING" << "\"Ann\"" << QStringList{};
        QTest::newRow("an empty row") << "empty" << "[] INT" << "empty" << QStringList{};
        QTest::newRow("an empty flexible row") << "flex" << "FLEX [] INT" << "empty" << QStringList{};
        // The elements come row by row with the last index running fastest, and the value itself
        // is only their number, 2 x 3 = 6.
        QTest::newRow("a two-dimensional row")
            << "grid" << "[,] INT" << "6 elements"
            << QStringList{"[1, 1]  +1", "[1, 2]  +2", "[1, 3]  +3", "[2, 1]  +4", "[2, 2]  +5", "[2, 3]  +6"};
        QTest::newRow("a row's identity") << "fixed" << "[] INT" << "3 elements"
                                          << QStringList{"[1]  +7", "[2]  +8", "[3]  +9"};
        QTest::newRow("a structure by its mode's name")
            << "p" << "PERSON" << "" << QStringList{"name STRING \"Bob\"", "age INT +42"};
        QTest::newRow("a structure in a structure")
            << "nested" << "STRUCT (PERSON who, REAL h)" << "" << QStringList{"who PERSON ", "h REAL 1.8"};
        // A union names the mode it holds at the moment and then the value. For a structure the
        // mode stands alone and the fields follow as children.
        QTest::newRow("a union holding a REAL") << "u" << "SHAPE" << "REAL: 3.5" << QStringList{};
        QTest::newRow("a union holding a structure")
            << "v" << "SHAPE" << "PERSON" << QStringList{"name STRING \"Di\"", "age INT +5"};
        QTest::newRow("a REF to a local") << "ri" << "REF INT" << "refers to i (+4)" << QStringList{};
        // When the target is itself a reference, the line only names it and the target follows as
        // a child, so the chain can be followed one step at a time.
        QTest::newRow("a REF REF") << "rri" << "REF REF INT" << "refers to ri"
                                   << QStringList{"ri REF INT refers to i (+4)"};
        // An object on the heap has no name to show, so its mode stands in for one. Only the first
        // level is compared here; the next node is followed in listToItsEnd().
        QTest::newRow("a list on the heap")
            << "list" << "REF NODE" << "refers to a heap NODE"
            << QStringList{"value INT +1", "next REF NODE refers to a heap NODE"};
        QTest::newRow("a PROC variable") << "twice" << "PROC (INT) INT" << "routine at line 22" << QStringList{};
        QTest::newRow("LONG INT") << "li" << "LONG INT" << "+5" << QStringList{};
        QTest::newRow("COMPL") << "z" << "COMPL" << "" << QStringList{"re REAL 1.0", "im REAL 2.0"};
        QTest::newRow("uninitialised") << "uninit" << "INT" << "uninitialised" << QStringList{};
        QTest::newRow("a row on the heap") << "heaprow" << "REF [] INT" << "refers to a heap [] INT, 3 elements"
                                           << QStringList{"[1]  +1", "[2]  +2", "[3]  +3"};
    }
    void valuesOfEveryMode()
    {
        QFETCH(QString, name);
        const Session s("values");
        const MonitorCalls calls = s.calls(1, 3, 5);
        // The stop is in the main program itself, so there is just one call. The check also guards
        // the index in the next line.
        QCOMPARE(calls.calls.size(), 1);
        const MonitorValue& v = named(calls.calls[0], name);
        // Has to come before the other checks, because an unknown name gives the empty value from
        // named().
        QCOMPARE(v.name, name);
        QTEST(v.mode, "mode");
        QTEST(v.value, "value");
        QStringList children;
        for (const MonitorValue& c : v.children)
            children << c.name + QLatin1Char(' ') + c.mode + QLatin1Char(' ') + c.value;
        QTEST(children, "children");
    }

    // Declared in this order; the procedure inc is no variable.
    void namesInTheirOrder()
    {
        const Session s("values");
        const MonitorCalls calls = s.calls(1, 3, 5);
        // Comparing the whole list also catches a name too many, such as a procedure taken for a
        // variable.
        QCOMPARE(namesOf(calls.calls[0].names),
                 (QStringList{"i", "neg", "r", "big", "third", "b", "f", "c", "s", "bits", "empty", "flex", "grid",
                              "fixed", "p", "nested", "u", "v", "ri", "rri", "list", "twice", "li", "z", "uninit",
                              "heaprow"}));
    }

    // To the end of the list on the heap.
    void listToItsEnd()
    {
        const Session s("values");
        const MonitorCalls calls = s.calls(1, 3, 5);
        const MonitorValue& list = named(calls.calls[0], QStringLiteral("list"));
        QCOMPARE(list.children.size(), 2);
        // The second field leads to the second node, which holds +2 and then NIL. The list is thus
        // followed through both nodes, and the end keeps its mode.
        const MonitorValue& next = list.children[1];
        QCOMPARE(next.children.size(), 2);
        QCOMPARE(next.children[0].value, QStringLiteral("+2"));
        QCOMPARE(next.children[1].value, QStringLiteral("NIL"));
        QCOMPARE(next.children[1].mode, QStringLiteral("REF NODE"));
    }

    void reals_data()
    {
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QString>("shown");
        // The monitor prints a fixed number of digits and pads the exponent with blanks. What is
        // shown drops the needless zeros but keeps one digit after the point, so a REAL is not
        // mistaken for an INT.
        QTest::newRow("zero") << QByteArray("+0.00000000000000e  +0") << "0.0";
        QTest::newRow("a whole number") << QByteArray("+2.00000000000000e  +0") << "2.0";
        QTest::newRow("negative") << QByteArray("-1.25000000000000e  +2") << "-125.0";
        // Small exponents are worked into the number, 1.5 with e -3 becoming 0.0015. With -10 or
        // +23, as in the next rows, the exponent stays, without its blanks and its plus sign.
        QTest::newRow("small") << QByteArray("+1.50000000000000e  -3") << "0.0015";
        QTest::newRow("very small") << QByteArray("+1.50000000000000e -10") << "1.5e-10";
        QTest::newRow("very large") << QByteArray("+6.02214076000000e +23") << "6.02214076e23";
        // These are more digits than a double can hold, so a conversion through one would lose the
        // last of them.
        QTest::newRow("LONG REAL keeps its digits")
            << QByteArray("+3.333333333333333333333333333e  -1") << "0.3333333333333333333333333333";
        // Text that is not in the form of a number is passed on as it is.
        QTest::newRow("not a number") << QByteArray("inf") << "inf";
    }
    void reals()
    {
        QFETCH(QByteArray, printed);
        QTEST(learnerValue("REAL", printed), "shown");
    }
};

// Only a core application is made, as nothing here needs a window or a display.
QTEST_GUILESS_MAIN(TestMonitorCalls)
#include "tst_monitorcalls.moc"
