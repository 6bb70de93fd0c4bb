// The program's own names: (program, caret) -> what is visible there, where
// a name is declared, its mode, the call being written, the operators.
// `@` in a program marks the caret and is taken out before reading.
#include "text/a68help.h"
#include "text/a68names.h"
#include "text/a68textlines.h"

#include <QtTest>

using namespace a68;

namespace {

struct Marked {
    QByteArray text;
    qsizetype caret = -1;
};

Marked marked(QByteArray program)
{
    Marked m;
    m.caret = program.indexOf('@');
    if (m.caret >= 0)
        program.remove(m.caret, 1);
    else
        m.caret = program.size();
    m.text = program;
    return m;
}

// Own names visible at the caret, innermost first: "name" or "name:mode".
QStringList visible(const NameIndex& index, qsizetype caret, bool withModes)
{
    QStringList names;
    for (const Declaration* d : index.visibleAt(caret))
        names << (withModes ? QString::fromUtf8(d->name + ":" + d->mode) : QString::fromUtf8(d->name));
    return names;
}

}  // namespace

class TestA68Names : public QObject {
    Q_OBJECT

private slots:
    void visibleNames_data();
    void visibleNames();
    void declarations_data();
    void declarations();
    void procedures_data();
    void procedures();
    void operatorsWithPriorities();
    void calls_data();
    void calls();
    void unfinishedTextsNeverStall_data();
    void unfinishedTextsNeverStall();
    void blanksInIdentifiers();
    void signatures_data();
    void signatures();
    void descriptions_data();
    void descriptions();
    void completionOrder();
    void editsInsideANameFollowTheText_data();
    void editsInsideANameFollowTheText();
};

void TestA68Names::visibleNames_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("serial clause") << QByteArray("BEGIN INT a = 1; REAL b := 2; @ SKIP END")
                                   << QStringList{"a", "b"};
    QTest::newRow("inner range sees outer") << QByteArray("BEGIN INT a = 1; BEGIN INT c; @ SKIP END END")
                                            << QStringList{"c", "a"};
    QTest::newRow("outer range does not see inner")
        << QByteArray("BEGIN INT a = 1; BEGIN INT c; SKIP END; @ SKIP END") << QStringList{"a"};
    QTest::newRow("shadowing keeps the inner one")
        << QByteArray("BEGIN INT x = 1; BEGIN REAL x := 2; @ SKIP END END") << QStringList{"x"};
    QTest::newRow("declared after the caret") << QByteArray("BEGIN @ INT late = 1; SKIP END") << QStringList{"late"};
    QTest::newRow("routine parameters inside the body")
        << QByteArray("PROC f = (INT n, REAL x) INT: n + @ 1; SKIP") << QStringList{"n", "x", "f"};
    QTest::newRow("routine parameters gone after the body")
        << QByteArray("PROC f = (INT n) INT: n + 1; @ SKIP") << QStringList{"f"};
    QTest::newRow("loop counter in the loop") << QByteArray("FOR i TO 10 DO print (@ i) OD") << QStringList{"i"};
    QTest::newRow("loop counter gone after OD") << QByteArray("FOR i TO 10 DO SKIP OD; @ SKIP") << QStringList{};
    QTest::newRow("then part's own names") << QByteArray("IF INT k = 1; k > 0 THEN INT t = 2; @ t ELSE 0 FI")
                                           << QStringList{"t", "k"};
    QTest::newRow("else part does not see then part")
        << QByteArray("IF TRUE THEN INT t = 2; t ELSE INT e = 3; @ e FI") << QStringList{"e"};
    QTest::newRow("brief conditional parts") << QByteArray("(INT k = 1; k > 0 | INT t = 2; @ t | 0)")
                                             << QStringList{"t", "k"};
    QTest::newRow("while part seen in do part")
        << QByteArray("INT n := 0; WHILE INT m = n; m < 3 DO @ n +:= 1 OD") << QStringList{"m", "n"};
    QTest::newRow("conformity case: the specifier's name in its unit")
        << QByteArray("UNION (INT, REAL) u = 1; CASE u IN (INT i): print (@i), (REAL r): print (r) ESAC")
        << QStringList{"i", "u"};
    QTest::newRow("conformity case: gone in the next unit")
        << QByteArray("UNION (INT, REAL) u = 1; CASE u IN (INT i): print (i), (REAL r): print (@r) ESAC")
        << QStringList{"r", "u"};
    QTest::newRow("brief conformity: the specifier's name in its unit")
        << QByteArray("UNION (INT, REAL) u = 1; (u | (INT i): print (@i), (REAL r): print (r))")
        << QStringList{"i", "u"};
    QTest::newRow("brief conformity: gone in the next unit")
        << QByteArray("UNION (INT, REAL) u = 1; (u | (INT i): print (i), (REAL r): print (@r))")
        << QStringList{"r", "u"};
    QTest::newRow("brief conformity: in its out part's unit")
        << QByteArray("UNION (INT, REAL) u = 1; (u | (INT i): print (i) | (REAL r): @r)") << QStringList{"r", "u"};
    QTest::newRow("brief conformity: gone after the clause")
        << QByteArray("UNION (INT, REAL) u = 1; (u | (INT i): print (i) | print (0)); @") << QStringList{"u"};
    QTest::newRow("brief conditional: a closed clause after the bar is no specifier")
        << QByteArray("BOOL b = TRUE; (b | (INT i = 1; @i) | 0)") << QStringList{"i", "b"};
    QTest::newRow("an operator with its mode: parameters in the body")
        << QByteArray("PRIO PLUS = 6; OP (INT, INT) INT PLUS = (INT a, INT b) INT: a + @b; SKIP")
        << QStringList{"a", "b", "PLUS", "PLUS"};
    QTest::newRow("an operator with its mode: parameters gone after it")
        << QByteArray("PRIO PLUS = 6; OP (INT, INT) INT PLUS = (INT a, INT b) INT: a + b; @")
        << QStringList{"PLUS", "PLUS"};
    QTest::newRow("case: the enquiry's names in the in part")
        << QByteArray("CASE INT k = 2; k IN @k, 0 OUT 1 ESAC") << QStringList{"k"};
    QTest::newRow("case: the out part's own names")
        << QByteArray("CASE INT k = 2; k IN k OUT INT e = 3; @e ESAC") << QStringList{"e", "k"};
    QTest::newRow("case: the in part does not see the out part")
        << QByteArray("CASE INT k = 2; k IN @k OUT INT e = 3; e ESAC") << QStringList{"k"};
    QTest::newRow("case: an ouse part's enquiry in its in part")
        << QByteArray("CASE INT k = 2; k IN 0 OUSE INT j = k; j IN @j ESAC") << QStringList{"j", "k"};
    QTest::newRow("case: gone after ESAC")
        << QByteArray("CASE INT k = 2; k IN k OUT INT e = 3; e ESAC; @") << QStringList{};
    QTest::newRow("labels") << QByteArray("BEGIN again: SKIP; @ GO TO again END") << QStringList{"again"};
    QTest::newRow("modes, operators and priorities")
        << QByteArray("MODE POINT = STRUCT (REAL x, y); PRIO MAX = 9; OP MAX = (INT a, b) INT: (a > b | a | b); @")
        << QStringList{"POINT", "MAX", "MAX"};
    QTest::newRow("a list of names with one declarer") << QByteArray("INT a := 1, b, c = 3; @")
                                                       << QStringList{"a", "b", "c"};
    QTest::newRow("an unfinished text") << QByteArray("BEGIN INT a = 1; PROC g = (INT q) INT: ( q + @")
                                        << QStringList{"q", "a", "g"};
    QTest::newRow("an unterminated string") << QByteArray("BEGIN INT a = 1; STRING s := \"open; INT hidden; @")
                                            << QStringList{"a", "s"};
    QTest::newRow("an unterminated comment") << QByteArray("INT a = 1; # INT hidden = 2; @")
                                             << QStringList{"a"};
}

void TestA68Names::visibleNames()
{
    QFETCH(QByteArray, program);
    QFETCH(QStringList, names);
    const Marked m = marked(program);
    const NameIndex index(m.text);
    QCOMPARE(visible(index, m.caret, false), names);
}

void TestA68Names::declarations_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("line");  // 0-based; -1 for none
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("identity") << QByteArray("INT n = 3;\nprint (@n)") << QByteArray("n") << false << 0
                              << QByteArray("INT");
    QTest::newRow("variable") << QByteArray("\nREAL x := 1.5;\nx := @x * 2") << QByteArray("x") << false << 1
                              << QByteArray("REF REAL");
    QTest::newRow("row variable, bounds dropped") << QByteArray("[1:10, 1:n] INT grid;\n@") << QByteArray("grid")
                                                  << false << 0 << QByteArray("REF [,] INT");
    QTest::newRow("flex string") << QByteArray("FLEX [1:0] CHAR s := \"\";\n@") << QByteArray("s") << false << 0
                                 << QByteArray("REF FLEX [] CHAR");
    QTest::newRow("shadowed: the inner declaration")
        << QByteArray("INT x = 1;\nBEGIN\n  REAL x = 2.0;\n  print (@x)\nEND") << QByteArray("x") << false << 2
        << QByteArray("REAL");
    QTest::newRow("shadowed: the outer one after the inner range")
        << QByteArray("INT x = 1;\nBEGIN\n  REAL x = 2.0;\n  SKIP\nEND;\nprint (@x)") << QByteArray("x") << false << 0
        << QByteArray("INT");
    QTest::newRow("mode used before its declaration")
        << QByteArray("BEGIN\n  @NODE n;\n  MODE NODE = STRUCT (INT v, REF NODE next);\n  SKIP\nEND")
        << QByteArray("NODE") << true << 2 << QByteArray("STRUCT (INT v, REF NODE next)");
    QTest::newRow("user mode declarer") << QByteArray("MODE P = STRUCT (REAL x, y);\nP origin;\n@")
                                        << QByteArray("origin") << false << 1 << QByteArray("REF P");
    QTest::newRow("loop counter") << QByteArray("FOR k FROM 2 TO 9\nDO @k OD") << QByteArray("k") << false << 0
                                  << QByteArray("INT");
    QTest::newRow("label") << QByteArray("BEGIN\nstart:\n  GO TO @start\nEND") << QByteArray("start") << false << 1
                           << QByteArray();
    QTest::newRow("prelude name: none in the program") << QByteArray("print (@1)") << QByteArray("print") << false
                                                       << -1 << QByteArray();
    QTest::newRow("a name in a comment declares nothing")
        << QByteArray("CO INT ghost = 1; CO\n@ghost") << QByteArray("ghost") << false << -1 << QByteArray();
    QTest::newRow("a half-typed declaration") << QByteArray("BEGIN\n  INT count\n@") << QByteArray("count") << false
                                              << 1 << QByteArray("REF INT");
}

void TestA68Names::declarations()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, name);
    QFETCH(bool, bold);
    QFETCH(int, line);
    QFETCH(QByteArray, mode);
    const Marked m = marked(program);
    const NameIndex index(m.text);
    const Declaration* d = index.resolve(name, m.caret, bold);
    if (line < 0) {
        QVERIFY(!d);
        return;
    }
    QVERIFY(d);
    QCOMPARE(d->line, line);
    QCOMPARE(d->mode, mode);
}

void TestA68Names::procedures_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArrayList>("parameters");
    QTest::newRow("routine text") << QByteArray("PROC gcd = (INT a, b) INT: (b = 0 | a | gcd (b, a MOD b));")
                                  << QByteArray("gcd") << QByteArray("PROC (INT, INT) INT")
                                  << QByteArrayList{"INT a", "INT b"};
    QTest::newRow("no parameters") << QByteArray("PROC roll = INT: ENTIER (random * 6) + 1;") << QByteArray("roll")
                                   << QByteArray("PROC INT") << QByteArrayList{};
    QTest::newRow("void result") << QByteArray("PROC say = (STRING s) VOID: print (s);") << QByteArray("say")
                                 << QByteArray("PROC (STRING) VOID") << QByteArrayList{"STRING s"};
    QTest::newRow("a procedure as a parameter")
        << QByteArray("PROC apply = (PROC (REAL) REAL f, REAL x) REAL: f (x);") << QByteArray("apply")
        << QByteArray("PROC (PROC (REAL) REAL, REAL) REAL") << QByteArrayList{"PROC (REAL) REAL f", "REAL x"};
    QTest::newRow("the parameter that is a procedure")
        << QByteArray("PROC apply = (PROC (REAL) REAL f, REAL x) REAL: @f (x);") << QByteArray("f")
        << QByteArray("PROC (REAL) REAL") << QByteArrayList{"REAL"};
    QTest::newRow("procedure variable") << QByteArray("PROC (INT) INT twice := (INT n) INT: 2 * n;")
                                        << QByteArray("twice") << QByteArray("REF PROC (INT) INT")
                                        << QByteArrayList{"INT n"};
    QTest::newRow("two procedures in one declaration")
        << QByteArray("PROC one = INT: 1, two = (INT k) INT: k + 1;") << QByteArray("two")
        << QByteArray("PROC (INT) INT") << QByteArrayList{"INT k"};
    QTest::newRow("an operator") << QByteArray("OP MAX = (REAL a, b) REAL: (a > b | a | b);") << QByteArray("MAX")
                                 << QByteArray("PROC (REAL, REAL) REAL") << QByteArrayList{"REAL a", "REAL b"};
}

void TestA68Names::procedures()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, mode);
    QFETCH(QByteArrayList, parameters);
    const Marked m = marked(program);
    const NameIndex index(m.text);
    const bool bold = name.toUpper() == name;
    const Declaration* d = index.resolve(name, m.caret, bold);
    QVERIFY(d);
    QCOMPARE(d->mode, mode);
    QCOMPARE(d->parameters, parameters);
    QVERIFY(d->isProc);
}

void TestA68Names::operatorsWithPriorities()
{
    const Marked m = marked("PRIO MIN = 9;\nOP MIN = (INT a, b) INT: (a < b | a | b);\n"
                            "OP MIN = (REAL a, b) REAL: (a < b | a | b);\nprint (3 @MIN 4)");
    const NameIndex index(m.text);
    QStringList found;
    for (const Declaration* d : index.operatorsAt("MIN", m.caret))
        found << QStringLiteral("%1 %2 %3").arg(int(d->kind)).arg(d->line).arg(QString::fromUtf8(d->mode));
    QCOMPARE(found, (QStringList{"8 0 9", "7 1 PROC (INT, INT) INT", "7 2 PROC (REAL, REAL) REAL"}));
    // An operator symbol too.
    const NameIndex symbols("OP +* = (INT a, b) INT: a * b + 1; PRIO +* = 7; SKIP");
    QCOMPARE(symbols.operatorsAt("+*", 40).size(), 2);
}

void TestA68Names::calls_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("argument");
    QTest::newRow("first argument") << QByteArray("whole (@") << QByteArray("whole") << 0;
    QTest::newRow("after a comma") << QByteArray("fixed (x, @") << QByteArray("fixed") << 1;
    QTest::newRow("nested call's commas are its own") << QByteArray("fixed (max (a, b), 3, @")
                                                      << QByteArray("fixed") << 2;
    QTest::newRow("inside a nested call") << QByteArray("fixed (max (a, @") << QByteArray("max") << 1;
    QTest::newRow("inside a display") << QByteArray("print ((a, b, @") << QByteArray("print") << 0;
    QTest::newRow("over lines") << QByteArray("print (\n  x,\n  @") << QByteArray("print") << 1;
    QTest::newRow("past the closing bracket") << QByteArray("whole (1, 2)@") << QByteArray() << 0;
    QTest::newRow("commas in a string are text") << QByteArray("f (\"a, b\", @") << QByteArray("f") << 1;
    QTest::newRow("a bracket not after a name") << QByteArray("x := (1 + @") << QByteArray() << 0;
    QTest::newRow("blanks inside the name") << QByteArray("new line (@") << QByteArray("newline") << 0;
    QTest::newRow("not across a semicolon") << QByteArray("f (a; @") << QByteArray() << 0;
}

void TestA68Names::calls()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, name);
    QFETCH(int, argument);
    const Marked m = marked(program);
    const A68TextLines lines(m.text);
    const CallAt call = callAt(lines, m.caret);
    QCOMPARE(call.name, name);
    if (!name.isEmpty())
        QCOMPARE(call.argument, argument);
}

void TestA68Names::unfinishedTextsNeverStall_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::newRow("closers only") << QByteArray(") END FI OD ESAC ] | |: ;");
    QTest::newRow("openers only") << QByteArray("( BEGIN IF CASE FOR DO [ (");
    QTest::newRow("declarers without names") << QByteArray("INT REAL PROC OP MODE PRIO LOC HEAP FLEX REF [");
    QTest::newRow("a header cut off") << QByteArray("PROC f = (INT a, ");
    QTest::newRow("a mode cut off") << QByteArray("MODE M = STRUCT (INT a,");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("parts without a clause") << QByteArray("THEN ELSE ELIF IN OUT OUSE WHILE");
}

void TestA68Names::unfinishedTextsNeverStall()
{
    QFETCH(QByteArray, program);
    const NameIndex index(program);
    for (qsizetype at = 0; at <= program.size(); ++at) {
        index.visibleAt(at);
        QVERIFY(index.rangeAt(at) >= 0);
    }
    for (const NameRange& r : index.ranges())
        QVERIFY(r.start <= r.end);
}

void TestA68Names::blanksInIdentifiers()
{
    const Marked m = marked("INT max count = 3;\nprint (max @count)");
    const NameIndex index(m.text);
    const int token = index.tokenAt(m.caret);
    QVERIFY(token >= 0);
    QCOMPARE(index.tokenText(token), QByteArray("maxcount"));
    const Declaration* d = index.resolve(index.tokenText(token), m.caret, false);
    QVERIFY(d);
    QCOMPARE(d->line, 0);
}

// (program, caret) -> the tip's text, the parameter being typed in [ ].
void TestA68Names::signatures_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("tip");  // empty: none
    QTest::newRow("own procedure, second argument")
        << QByteArray("PROC gcd = (INT a, b) INT: a;\ngcd (4, @") << QByteArray("gcd (INT a, [INT b]) INT");
    QTest::newRow("a procedure as a parameter")
        << QByteArray("PROC apply = (PROC (REAL) REAL f, REAL x) REAL: f (@") << QByteArray("f ([REAL]) REAL");
    QTest::newRow("the inner declaration of a name declared twice")
        << QByteArray("PROC p = (INT a) VOID: SKIP;\nBEGIN PROC p = (REAL r, BOOL b) VOID: SKIP; p (1.0, @")
        << QByteArray("p (REAL r, [BOOL b]) VOID");
    QTest::newRow("the outer one after the inner range")
        << QByteArray("PROC p = (INT a) VOID: SKIP;\nBEGIN PROC p = (REAL r) VOID: SKIP; SKIP END;\np (@")
        << QByteArray("p ([INT a]) VOID");
    QTest::newRow("prelude procedure") << QByteArray("print (whole (7, @") << QByteArray("whole (NUMBER, [INT]) STRING");
    QTest::newRow("past the last parameter") << QByteArray("PROC f = (INT a) INT: a;\nf (1, 2, @")
                                             << QByteArray("f (INT a) INT");
    QTest::newRow("no parameters to show") << QByteArray("PROC r = INT: 4;\nr (@") << QByteArray();
    QTest::newRow("not a procedure") << QByteArray("[10] INT row;\nrow (@") << QByteArray();
    QTest::newRow("an unfinished program, in code")
        << QByteArray("BEGIN PROC f = (STRING s, INT n) VOID: (\nf (\"x\", @") << QByteArray("f (STRING s, [INT n]) VOID");
}

void TestA68Names::signatures()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, tip);
    const Marked m = marked(program);
    const A68TextLines lines(m.text);
    const NameIndex index(m.text);
    const std::optional<SignatureTip> found = signatureTip(&index, callAt(lines, m.caret));
    if (tip.isEmpty()) {
        QVERIFY2(!found, found ? found->text.constData() : "");
        return;
    }
    QVERIFY(found);
    QByteArray shown = found->text.split('\n').first();
    if (found->highlightEnd > found->highlightStart)
        shown.insert(found->highlightEnd, ']').insert(found->highlightStart, '[');
    QCOMPARE(shown, tip);
}

void TestA68Names::descriptions_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("text");
    QTest::newRow("own variable") << QByteArray("BEGIN\n  REAL sum := 0;\n  sum +:= 1; @sum\nEND")
                                  << QString("REF REAL sum\nvariable, declared in line 2");
    QTest::newRow("mode declared after its use")
        << QByteArray("BEGIN\n  @CELL c;\n  MODE CELL = STRUCT (INT v);\n  SKIP\nEND")
        << QString("MODE CELL = STRUCT (INT v)\nmode, declared in line 3");
    QTest::newRow("own operator with its priority")
        << QByteArray("PRIO MAX = 9;\nOP MAX = (INT a, b) INT: (a > b | a | b);\nprint (1 @MAX 2)")
        << QString("PRIO MAX = 9 (line 1)\nOP MAX PROC (INT, INT) INT (line 2)");
    QTest::newRow("prelude name with blanks") << QByteArray("print (@max int)")
                                              << QString("INT maxint (standard prelude)\nThe largest value an INT can hold.");
    QTest::newRow("prelude mode") << QByteArray("@STRING s;") << QString("MODE STRING = FLEX [] CHAR (standard prelude)");
    QTest::newRow("a reserved word") << QByteArray("@BEGIN SKIP END") << QString();
    QTest::newRow("a typo") << QByteArray("INT count;\nprint (@cuont)") << QString();
    QTest::newRow("inside a comment") << QByteArray("INT count; # @count #") << QString();
}

void TestA68Names::descriptions()
{
    QFETCH(QByteArray, program);
    QFETCH(QString, text);
    const Marked m = marked(program);
    const NameIndex index(m.text);
    QCOMPARE(describeAt(index, m.caret + 1), text);
}

// Own names first, innermost range first, then the prelude's; an
// upper-case word offers bold words only.
void TestA68Names::completionOrder()
{
    const Marked m = marked("INT prize = 1;\nBEGIN REAL pressure := 2;\n  pr@\nEND");
    const NameIndex index(m.text);
    const QList<CompletionItem> items = completionsAt(&index, m.caret - 2, "pr");
    QVERIFY(items.size() > 3);
    QCOMPARE(items[0].name, QByteArray("pressure"));
    QCOMPARE(items[0].mode, QByteArray("REF REAL"));
    QCOMPARE(items[1].name, QByteArray("prize"));
    QCOMPARE(items[2].source, CompletionItem::Prelude);
    for (const CompletionItem& item : items)
        QVERIFY(item.name.startsWith("pr"));
    const QList<CompletionItem> bold = completionsAt(&index, m.caret, "RE");
    QStringList names;
    for (const CompletionItem& item : bold)
        names << QString::fromUtf8(item.name);
    QVERIFY(names.contains("REAL") && names.contains("REF") && names.contains("REPR"));
    QVERIFY(!names.contains("read"));
    // No index (a text too large to read): the prelude's alone.
    QCOMPARE(completionsAt(nullptr, 0, "pr").first().source, CompletionItem::Prelude);
}

// (text, edit at, removed, inserted, followed): a followed edit leaves the
// index as reading the new text afresh would make it.
void TestA68Names::editsInsideANameFollowTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<bool>("followed");
    const QByteArray program = "BEGIN INT count = 1;\nPROC f = (INT n) INT: n + count;\nprint (cou)\nEND";
    const int use = int(program.indexOf("cou)"));
    QTest::newRow("a letter typed at a use's end") << program << use + 3 << 0 << QByteArray("n") << true;
    QTest::newRow("letters typed inside") << program << use + 1 << 0 << QByteArray("xy_2") << true;
    QTest::newRow("a letter deleted") << program << use + 1 << 1 << QByteArray() << true;
    QTest::newRow("the declaration renamed") << program << int(program.indexOf("count")) + 5 << 0
                                             << QByteArray("er") << true;
    QTest::newRow("a parameter renamed") << program << int(program.indexOf("n) INT")) + 1 << 0 << QByteArray("um")
                                         << true;
    const QByteArray nested = "PROC f = (INT a, REAL b) INT: ((INT c) INT: c + a) (1);\nf (1, 2.0)";
    QTest::newRow("a second parameter renamed") << nested << int(nested.indexOf("b)")) + 1 << 0 << QByteArray("x")
                                                << true;
    QTest::newRow("a routine text's parameter renamed")
        << nested << int(nested.indexOf("c)")) + 1 << 0 << QByteArray("x") << false;
    const QByteArray blanks = "INT d ano = 1;\nprint (d ano)";
    QTest::newRow("a blank left at a name's start") << blanks << int(blanks.indexOf("d ano")) << 1
                                                   << QByteArray() << false;
    QTest::newRow("a blank left at a name's end") << blanks << int(blanks.lastIndexOf("ano")) << 3 << QByteArray()
                                                 << false;
    QTest::newRow("a blank typed") << program << use + 1 << 0 << QByteArray(" ") << false;
    QTest::newRow("a capital typed") << program << use + 1 << 0 << QByteArray("T") << false;
    QTest::newRow("a bracket typed") << program << use + 3 << 0 << QByteArray("(") << false;
    QTest::newRow("the whole name deleted") << program << use << 3 << QByteArray() << false;
    QTest::newRow("a digit first") << program << use << 0 << QByteArray("9") << false;
    QTest::newRow("typed in a bold word") << program << 2 << 0 << QByteArray("x") << false;
    QTest::newRow("typed in a comment") << QByteArray("# note # x") << 3 << 0 << QByteArray("s") << false;
    QTest::newRow("a field's name: part of a mode")
        << QByteArray("MODE P = STRUCT (REAL x, y);\nP p;") << 26 << 0 << QByteArray("z") << false;
    QTest::newRow("typed at the text's end") << QByteArray("abc") << 3 << 0 << QByteArray("d") << true;
    QTest::newRow("typed at a name's start after a number touching it")
        << QByteArray("x := 1x") << 6 << 0 << QByteArray("e") << false;
}

void TestA68Names::editsInsideANameFollowTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QByteArray, inserted);
    QFETCH(bool, followed);
    NameIndex index(text);
    QCOMPARE(index.applyEdit(position, removed, inserted), followed);
    QByteArray edited = text;
    if (followed)
        edited.replace(position, removed, inserted);
    const NameIndex fresh(edited);
    const auto describe = [](const NameIndex& i) {
        QStringList out;
        for (const Declaration& d : i.declarations())
            out << QStringLiteral("%1@%2:%3 %4 r%5 (%6)").arg(QString::fromUtf8(d.name)).arg(d.position).arg(d.line)
                       .arg(QString::fromUtf8(d.mode)).arg(d.range).arg(QString::fromUtf8(d.parameters.join(", ")));
        for (const NameRange& r : i.ranges())
            out << QStringLiteral("[%1,%2) in %3").arg(r.start).arg(r.end).arg(r.parent);
        for (int t = 0; t < int(i.tokens().size()); ++t)
            out << QStringLiteral("%1 %2").arg(i.tokens()[size_t(t)].start).arg(QString::fromUtf8(i.tokenText(t)));
        return out;
    };
    QCOMPARE(describe(index), describe(fresh));
}

QTEST_GUILESS_MAIN(TestA68Names)
#include "tst_a68names.moc"
