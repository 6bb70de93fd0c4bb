// The program's own names: (program, caret) -> what is visible there, where
// a name is declared, its mode, the call being written, the operators.
// `@` in a program marks the caret and is taken out before reading.
#include "text/a68names.h"
#include "text/analysedtext.h"
#include "text/completions.h"
#include "text/hovertext.h"
#include "text/namebinding.h"
#include "text/signaturetips.h"

#include <QtTest>
#include <random>

using namespace a68;

namespace {

// A program split from its mark. The caret is a byte offset into `text` as it stands without the
// mark, so it can be handed to the readers as it is. The -1 is only a start value, which marked()
// replaces.
struct Marked {
    QByteArray text;
    qsizetype caret = -1;
};

// Only the first `@` is taken out, and a second one would stay in the program. The offset needs no
// correction, because the byte removed sat at the caret itself: "ab@c" becomes "abc" with caret 2,
// between b and c. With no `@` the caret is the text's end, which rows about a whole declaration
// rely on.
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

// A text with its names read.
struct Read {
    // The parameter hides the member of the same name, so `this->text` is needed to read the names
    // of the member and not of the argument. The result of readNames() is not looked at here.
    explicit Read(const QByteArray& text) : text(text) { this->text.readNames(); }
    // The result is a reference, so the Read has to stay alive while it is in use. The tests keep
    // it in a local for that.
    const NameAnalysis& names() const { return text.names(); }
    AnalysedText text;
};

// Own names visible at the caret, innermost first: "name" or "name:mode".
QStringList visible(const NameAnalysis& names, qsizetype caret, bool withModes)
{
    QStringList out;
    // The order comes from visibleAt() and is kept, so a test comparing the list checks the order
    // of the ranges as well as the names in them.
    for (const Declaration& d : names.visibleAt(caret))
        out << (withModes ? QString::fromUtf8(d.name + ":" + d.mode) : QString::fromUtf8(d.name));
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot from the one with the same
// name plus `_data`, so the two names of a pair must change together. Slots without such a
// partner, such as completionOrder(), run once. Each test builds its own texts and the class has
// no fields, so the order of the tests does not matter.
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
    void editsFollowTheText_data();
    void editsFollowTheText();
    void readingAgainMatchesAFreshRead_data();
    void readingAgainMatchesAFreshRead();
    void bindings_data();
    void bindings();
};

// The expected lists are compared whole and in order: names of the innermost range come first, and
// within one range they stand as declared. A name missing, added or out of place fails the row.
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
    // A declaration holds throughout its range, so the name is expected even though the caret
    // stands before it. The same rule lets a mode or operator be used above its declaration in
    // later tests.
    QTest::newRow("declared after the caret") << QByteArray("BEGIN @ INT late = 1; SKIP END") << QStringList{"late"};
    QTest::newRow("routine parameters inside the body")
        << QByteArray("PROC f = (INT n, REAL x) INT: n + @ 1; SKIP") << QStringList{"n", "x", "f"};
    QTest::newRow("routine parameters gone after the body")
        << QByteArray("PROC f = (INT n) INT: n + 1; @ SKIP") << QStringList{"f"};
    QTest::newRow("loop counter in the loop") << QByteArray("FOR i TO 10 DO print (@ i) OD") << QStringList{"i"};
    // An empty list is a real expectation here: the counter's range ends with OD, and nothing else
    // is declared.
    QTest::newRow("loop counter gone after OD") << QByteArray("FOR i TO 10 DO SKIP OD; @ SKIP") << QStringList{};
    // The THEN part is a range inside that of the enquiry, so t comes before k. The ELSE row below
    // checks that two such parts do not see each other.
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
    // In the brief form no CASE or IN announces a conformity clause. It can be told only by the
    // specifier after the bar, a bracketed declarer followed by a colon.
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
    // The bracket after the bar opens just like a specifier, with `(INT i`, but goes on with `=
    // 1;` and has no `):`. Taking it for a specifier would lose the declaration that this row
    // expects.
    QTest::newRow("brief conditional: a closed clause after the bar is no specifier")
        << QByteArray("BOOL b = TRUE; (b | (INT i = 1; @i) | 0)") << QStringList{"i", "b"};
    // PLUS is expected twice because its PRIO and its OP are separate declarations. The bracket in
    // `OP (INT, INT) INT` holds modes without names and adds nothing; a and b come from the
    // routine text after the equals sign.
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
    // OUSE starts a further enquiry inside the first one's range, so j is the inner name and k can
    // still be seen from the second IN part.
    QTest::newRow("case: an ouse part's enquiry in its in part")
        << QByteArray("CASE INT k = 2; k IN 0 OUSE INT j = k; j IN @j ESAC") << QStringList{"j", "k"};
    QTest::newRow("case: gone after ESAC")
        << QByteArray("CASE INT k = 2; k IN k OUT INT e = 3; e ESAC; @") << QStringList{};
    QTest::newRow("labels") << QByteArray("BEGIN again: SKIP; @ GO TO again END") << QStringList{"again"};
    // The fields x and y are not expected, since they belong to the mode and are not names of the
    // range. The operator's parameters a and b have ended with its body.
    QTest::newRow("modes, operators and priorities")
        << QByteArray("MODE POINT = STRUCT (REAL x, y); PRIO MAX = 9; OP MAX = (INT a, b) INT: (a > b | a | b); @")
        << QStringList{"POINT", "MAX", "MAX"};
    QTest::newRow("a list of names with one declarer") << QByteArray("INT a := 1, b, c = 3; @")
                                                       << QStringList{"a", "b", "c"};
    QTest::newRow("an unfinished text") << QByteArray("BEGIN INT a = 1; PROC g = (INT q) INT: ( q + @")
                                        << QStringList{"q", "a", "g"};
    // The open string takes in what follows it, so `INT hidden` is text and declares nothing,
    // while s, declared before the quote, is still found.
    QTest::newRow("an unterminated string") << QByteArray("BEGIN INT a = 1; STRING s := \"open; INT hidden; @")
                                            << QStringList{"a", "s"};
    QTest::newRow("an unterminated comment") << QByteArray("INT a = 1; # INT hidden = 2; @")
                                             << QStringList{"a"};
}

// The text given to Read has the mark already out, so m.caret and the positions in the index count
// the same bytes.
void TestA68Names::visibleNames()
{
    QFETCH(QByteArray, program);
    QFETCH(QStringList, names);
    const Marked m = marked(program);
    const Read index(m.text);
    QCOMPARE(visible(index.names(), m.caret, false), names);
}

// The expected mode is that of the name itself: a variable gets a REF in front of its declarer, an
// identity declaration does not, so `REAL x := 1.5` gives REF REAL and `INT n = 3` gives INT.
// `bold` tells resolve() whether an upper-case word or an identifier is wanted.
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
    // The bounds go but the commas stay, so the number of dimensions survives: `[1:10, 1:n] INT`
    // becomes `[,] INT`.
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
    // The variable's mode names P and does not unfold it into its STRUCT.
    QTest::newRow("user mode declarer") << QByteArray("MODE P = STRUCT (REAL x, y);\nP origin;\n@")
                                        << QByteArray("origin") << false << 1 << QByteArray("REF P");
    QTest::newRow("loop counter") << QByteArray("FOR k FROM 2 TO 9\nDO @k OD") << QByteArray("k") << false << 0
                                  << QByteArray("INT");
    QTest::newRow("label") << QByteArray("BEGIN\nstart:\n  GO TO @start\nEND") << QByteArray("start") << false << 1
                           << QByteArray();
    // resolve() answers from the program's own declarations only, so a prelude name yields nothing
    // here. bindings() below is where the prelude counts.
    QTest::newRow("prelude name: none in the program") << QByteArray("print (@1)") << QByteArray("print") << false
                                                       << -1 << QByteArray();
    QTest::newRow("a name in a comment declares nothing")
        << QByteArray("CO INT ghost = 1; CO\n@ghost") << QByteArray("ghost") << false << -1 << QByteArray();
    // There is neither a semicolon nor a value after the name, yet it already counts as a
    // variable, so names are known while a declaration is still being typed.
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
    const Read index(m.text);
    const std::optional<Declaration> d = index.names().resolve(name, m.caret, bold);
    if (line < 0) {
        QVERIFY(!d);
        return;
    }
    // QVERIFY leaves the function when it fails, so the lines below dereference `d` only when it
    // holds a declaration.
    QVERIFY(d);
    QCOMPARE(d->line, line);
    QCOMPARE(d->mode, mode);
}

// The mode and the parameters say different things about one header: the mode holds modes without
// names, the parameters hold one entry for each name. A shared declarer is repeated in both, so
// `(INT a, b) INT` gives PROC (INT, INT) INT with "INT a" and "INT b". Most programs have no mark,
// so their names are looked up from the end of the text.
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
    // f has only the declarer `PROC (REAL) REAL` to go by and no routine text, so its parameter is
    // a bare mode with no name after it.
    QTest::newRow("the parameter that is a procedure")
        << QByteArray("PROC apply = (PROC (REAL) REAL f, REAL x) REAL: @f (x);") << QByteArray("f")
        << QByteArray("PROC (REAL) REAL") << QByteArrayList{"REAL"};
    // A procedure variable has REF in front of its mode and must still count as a procedure. Its
    // parameter is named n, a name that only the routine text gives, since the declarer says just
    // (INT).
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
    const Read index(m.text);
    // Bold is worked out from the spelling: "MAX" equals its own upper case and "gcd" does not. A
    // name without letters, such as "+", would count as bold too.
    const bool bold = name.toUpper() == name;
    const std::optional<Declaration> d = index.names().resolve(name, m.caret, bold);
    QVERIFY(d);
    QCOMPARE(d->mode, mode);
    QCOMPARE(d->parameters, parameters);
    QVERIFY(d->isProc);
}

void TestA68Names::operatorsWithPriorities()
{
    const Marked m = marked("PRIO MIN = 9;\nOP MIN = (INT a, b) INT: (a < b | a | b);\n"
                            "OP MIN = (REAL a, b) REAL: (a < b | a | b);\nprint (3 @MIN 4)");
    const Read index(m.text);
    QStringList found;
    // Each entry is written as kind, line and mode, with the kind as its bare enum value, so
    // reordering the enum changes the expected strings.
    for (const Declaration& d : index.names().operatorsAt("MIN", m.caret))
        found << QStringLiteral("%1 %2 %3").arg(int(d.kind)).arg(d.line).arg(QString::fromUtf8(d.mode));
    // The first entry is the PRIO, whose mode field holds the priority 9. The two OPs follow in
    // the order of the text, each with its own operand modes, and both are listed although the
    // operands 3 and 4 fit only one.
    QCOMPARE(found, (QStringList{"8 0 9", "7 1 PROC (INT, INT) INT", "7 2 PROC (REAL, REAL) REAL"}));
    // An operator symbol too.
    const Read symbols("OP +* = (INT a, b) INT: a * b + 1; PRIO +* = 7; SKIP");
    // Offset 40 falls on the `+*` in the PRIO declaration. The two results are the OP before it
    // and that PRIO, so an operator made of symbols is gathered just as a bold one is.
    QCOMPARE(symbols.names().operatorsAt("+*", 40).size(), 2);
}

// The argument counts from 0 and goes up with each comma belonging to the call itself. In `fixed
// (max (a, b), 3, @` the comma inside max is skipped and the other two count, giving 2.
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
    // The second bracket follows a bracket and not a name, so it opens a display and no call. The
    // search goes on outwards to print, and the display's commas are not counted: the caret is
    // still in argument 0.
    QTest::newRow("inside a display") << QByteArray("print ((a, b, @") << QByteArray("print") << 0;
    QTest::newRow("over lines") << QByteArray("print (\n  x,\n  @") << QByteArray("print") << 1;
    QTest::newRow("past the closing bracket") << QByteArray("whole (1, 2)@") << QByteArray() << 0;
    QTest::newRow("commas in a string are text") << QByteArray("f (\"a, b\", @") << QByteArray("f") << 1;
    QTest::newRow("a bracket not after a name") << QByteArray("x := (1 + @") << QByteArray() << 0;
    // Blanks are allowed inside an identifier, and the call is reported under the name without
    // them.
    QTest::newRow("blanks inside the name") << QByteArray("new line (@") << QByteArray("newline") << 0;
    // A semicolon cannot stand between the arguments of a call, so it ends the search and no name
    // is given, although the bracket is still open.
    QTest::newRow("not across a semicolon") << QByteArray("f (a; @") << QByteArray() << 0;
}

void TestA68Names::calls()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, name);
    QFETCH(int, argument);
    const Marked m = marked(program);
    // readNames() is not called here: finding the call needs only the text, not its declarations.
    const AnalysedText lines(m.text);
    const CallAt call = callAt(lines, m.caret);
    QCOMPARE(call.name, name);
    // Without a name the argument means nothing, so it is not compared. The 0 in those rows only
    // fills the column.
    if (!name.isEmpty())
        QCOMPARE(call.argument, argument);
}

// The rows are clauses closed without being opened, opened without being closed, or cut off in a
// header, where a reader waiting for a partner might never move on.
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
    const Read index(program);
    // The table is taken once, before the loop, so the same ranges are asked about each position.
    const NameTable table = index.names().table();
    // The end of the text is a position as well, hence `<=`. The empty program is therefore still
    // asked once, at 0, and must have a range there.
    for (qsizetype at = 0; at <= program.size(); ++at) {
        // The result is not used; the call only has to come back from each position, including
        // those inside a word.
        index.names().visibleAt(at);
        QVERIFY(table.rangeAt(at) >= 0);
    }
    // An empty range, with start equal to end, is allowed. What may not happen is that an
    // unfinished clause leaves a range ending before it starts.
    for (const NameRange& r : table.ranges)
        QVERIFY(r.start <= r.end);
}

void TestA68Names::blanksInIdentifiers()
{
    // The mark stands between the two halves of the used name, so the token has to be recognised
    // from its middle.
    const Marked m = marked("INT max count = 3;\nprint (max @count)");
    const Read index(m.text);
    const std::optional<Token> token = index.text.codeTokenAt(m.caret);
    QVERIFY(token);
    // textOf() gives the name without its blanks. That is also the form resolve() is asked with
    // below, so a use finds its declaration however the blanks are placed.
    QCOMPARE(index.text.textOf(*token), QByteArray("maxcount"));
    const std::optional<Declaration> d = index.names().resolve(index.text.textOf(*token), m.caret, false);
    QVERIFY(d);
    QCOMPARE(d->line, 0);
}

// (program, caret) -> the tip's text, the parameter being typed in [ ].
void TestA68Names::signatures_data()
{
    // The square brackets in an expected tip mark the highlighted parameter and are not part of
    // the mode: `whole (NUMBER, [INT]) STRING` has a plain INT as its second parameter.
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
    // The third argument is one more than f takes. The tip is still shown, but with nothing
    // highlighted, so no brackets are expected.
    QTest::newRow("past the last parameter") << QByteArray("PROC f = (INT a) INT: a;\nf (1, 2, @")
                                             << QByteArray("f (INT a) INT");
    // A procedure without parameters gives no tip at all, and neither does a row in the next case,
    // though a bracket follows the name in both.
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
    const Read index(m.text);
    // callAt() says which call is open and which argument is being typed; signatureTip() then
    // finds what that name is at that place and builds the text. An error in either one shows up
    // here, while calls() tests the first alone.
    const std::optional<SignatureTip> found = signatureTip(&index.text, callAt(index.text, m.caret));
    if (tip.isEmpty()) {
        // The message is worked out only from a tip that exists, so that a tip nobody expected is
        // printed with the failure.
        QVERIFY2(!found, found ? found->text.constData() : "");
        return;
    }
    QVERIFY(found);
    // Only the first line, the signature, is compared. Whatever further lines the tip has are left
    // out.
    QByteArray shown = found->text.split('\n').first();
    // The closing bracket goes in first, because inserting at the later offset leaves the earlier
    // one valid. For `gcd (INT a, INT b) INT` the highlight runs from 12 to 17: `]` at 17, then
    // `[` at 12. The other way round `]` would land one byte early. Equal offsets mean no
    // highlight.
    if (found->highlightEnd > found->highlightStart)
        shown.insert(found->highlightEnd, ']').insert(found->highlightStart, '[');
    QCOMPARE(shown, tip);
}

// The line numbers inside the expected texts are for the reader and count from 1, unlike
// Declaration::line. An empty text means there is nothing to say, as for a reserved word, a name
// nobody declares or a word in a comment.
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
    const Read index(m.text);
    // The marks stand before a word, so one more byte puts the position inside it: for `@sum` it
    // is between s and u.
    QCOMPARE(describeAt(index.text, m.caret + 1), text);
}

// Own names first, innermost range first, then the prelude's; an
// upper-case word offers bold words only.
void TestA68Names::completionOrder()
{
    const Marked m = marked("INT prize = 1;\nBEGIN REAL pressure := 2;\n  pr@\nEND");
    const Read index(m.text);
    // The position passed is where the word starts, two bytes back over the "pr" already typed,
    // and the word itself goes in separately.
    const QList<CompletionItem> items = completionsAt(&index.text, m.caret - 2, "pr");
    // This keeps the fixed indexes 0 to 2 below within the list.
    QVERIFY(items.size() > 3);
    QCOMPARE(items[0].name, QByteArray("pressure"));
    QCOMPARE(items[0].mode, QByteArray("REF REAL"));
    QCOMPARE(items[1].name, QByteArray("prize"));
    QCOMPARE(items[2].source, CompletionItem::Prelude);
    for (const CompletionItem& item : items)
        QVERIFY(item.name.startsWith("pr"));
    // The program has "pr" at this place, not "RE": what is offered is chosen by the word passed
    // in.
    const QList<CompletionItem> bold = completionsAt(&index.text, m.caret, "RE");
    QStringList names;
    for (const CompletionItem& item : bold)
        names << QString::fromUtf8(item.name);
    QVERIFY(names.contains("REAL") && names.contains("REF") && names.contains("REPR"));
    // The match minds the case. `read` would fit "RE" if case were ignored, and it must not be
    // offered among bold words.
    QVERIFY(!names.contains("read"));
    // No index (a text too large to read): the prelude's alone.
    QCOMPARE(completionsAt(nullptr, 0, "pr").first().source, CompletionItem::Prelude);
}

namespace {

// Everything the names give, positions and numbers included.
QStringList describe(const AnalysedText& text)
{
    // Reading here means a caller can describe a text directly after an edit and get the names of
    // its new state. It is also what brings an edited text up to date in the tests below.
    text.readNames();
    const NameTable table = text.names().table();
    QStringList out;
    // Fields are kept apart from the declarations and are listed too, so a field left at an old
    // position after an edit shows up as a difference.
    for (const std::vector<Declaration>* list : {&table.declarations, &table.fields})
        for (const Declaration& d : *list)
            out << QStringLiteral("%1@%2:%3 %4 r%5 (%6) at %7")
                       .arg(QString::fromUtf8(d.name))
                       .arg(d.position)
                       .arg(d.line)
                       .arg(QString::fromUtf8(d.mode))
                       .arg(d.range)
                       .arg(QString::fromUtf8(d.parameters.join(", ")))
                       .arg(d.modeAt);
    for (const NameRange& r : table.ranges)
        out << QStringLiteral("[%1,%2] in %3").arg(r.start).arg(r.end).arg(r.parent);
    // The tokens are compared as well as the names, which catches a text cut up differently even
    // where the declarations come out the same.
    for (const Token& t : text.allTokens())
        out << QStringLiteral("%1 %2").arg(t.start).arg(QString::fromUtf8(text.textOf(t)));
    return out;
}

}  // namespace

// (text, edit at, removed, inserted): an edit leaves the names as reading
// the new text afresh makes them, whether the text is one piece or a piece
// a line (so that reading again stops at a piece after the edit).
void TestA68Names::editsFollowTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QByteArray>("inserted");
    const QByteArray program = "BEGIN INT count = 1;\nPROC f = (INT n) INT: n + count;\nprint (cou)\nEND";
    // Searching with the bracket finds the unfinished `cou` in the print and not the `count`
    // before it. So `use` is the offset of its c, and `use + 3` lies just behind its u.
    const int use = int(program.indexOf("cou)"));
    QTest::newRow("a letter typed at a use's end") << program << use + 3 << 0 << QByteArray("n");
    QTest::newRow("letters typed inside") << program << use + 1 << 0 << QByteArray("xy_2");
    QTest::newRow("a letter deleted") << program << use + 1 << 1 << QByteArray();
    // The insertion is at the end of the declared name, making it `counter`, while the use in f
    // keeps the old spelling. The edit lies well before most of the text, so later positions have
    // to move with it.
    QTest::newRow("the declaration renamed") << program << int(program.indexOf("count")) + 5 << 0 << QByteArray("er");
    QTest::newRow("a parameter renamed") << program << int(program.indexOf("n) INT")) + 1 << 0 << QByteArray("um");
    const QByteArray nested = "PROC f = (INT a, REAL b) INT: ((INT c) INT: c + a) (1);\nf (1, 2.0)";
    QTest::newRow("a second parameter renamed") << nested << int(nested.indexOf("b)")) + 1 << 0 << QByteArray("x");
    QTest::newRow("a routine text's parameter renamed") << nested << int(nested.indexOf("c)")) + 1 << 0
                                                        << QByteArray("x");
    const QByteArray blanks = "INT d ano = 1;\nprint (d ano)";
    // Taking away the d leaves `INT  ano`, so a blank now stands where the name began and the
    // token has to start further on. The next row does the same at the other end, leaving `(d )`.
    QTest::newRow("a blank left at a name's start") << blanks << int(blanks.indexOf("d ano")) << 1 << QByteArray();
    QTest::newRow("a blank left at a name's end") << blanks << int(blanks.lastIndexOf("ano")) << 3 << QByteArray();
    QTest::newRow("a blank typed") << program << use + 1 << 0 << QByteArray(" ");
    QTest::newRow("a capital typed") << program << use + 1 << 0 << QByteArray("T");
    QTest::newRow("a bracket typed") << program << use + 3 << 0 << QByteArray("(");
    QTest::newRow("the whole name deleted") << program << use << 3 << QByteArray();
    QTest::newRow("a digit first") << program << use << 0 << QByteArray("9");
    QTest::newRow("typed in a bold word") << program << 2 << 0 << QByteArray("x");
    QTest::newRow("typed in a comment") << QByteArray("# note # x") << 3 << 0 << QByteArray("s");
    // Offset 26 is just behind the field y, which becomes yz. The name is also part of the text of
    // P's mode, so changing the field alone is not enough.
    QTest::newRow("a field's name: part of a mode") << QByteArray("MODE P = STRUCT (REAL x, y);\nP p;") << 26 << 0
                                                    << QByteArray("z");
    QTest::newRow("typed at the text's end") << QByteArray("abc") << 3 << 0 << QByteArray("d");
    // The letter goes between the digit and the x, giving `x := 1ex`. It touches a number on its
    // left, so it cannot be treated simply as a longer identifier.
    QTest::newRow("typed at a name's start after a number touching it") << QByteArray("x := 1x") << 6 << 0
                                                                        << QByteArray("e");
    QTest::newRow("a BEGIN typed at the top") << program << 0 << 0 << QByteArray("BEGIN\n");
    QTest::newRow("a comment opened") << program << use << 0 << QByteArray("# ");
    QTest::newRow("lines joined") << program << int(program.indexOf('\n')) << 1 << QByteArray();
    QTest::newRow("an operator declared") << program << 0 << 0 << QByteArray("OP COUNT = (INT a) INT: a;\n");
    QTest::newRow("all of it taken away") << program << 0 << int(program.size()) << QByteArray();
}

void TestA68Names::editsFollowTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QByteArray, inserted);
    QByteArray edited = text;
    edited.replace(position, removed, inserted);
    for (const qsizetype piece : {qsizetype(4096), qsizetype(1)}) {
        AnalysedText index(text);
        index.setPieceBytes(piece);
        // This call is made for its effect: the names must have been read before the edit, or the
        // edit would have nothing to carry over and the comparison would only test a first
        // reading.
        describe(index);
        index.edit(position, removed, inserted);
        // The fresh text gets the same piece size, so the two differ only in how they came to
        // their contents.
        AnalysedText fresh(edited);
        fresh.setPieceBytes(piece);
        QCOMPARE(describe(index), describe(fresh));
        // The bytes are compared too, since names could agree while the stored text has drifted.
        QCOMPARE(index.text(), edited);
    }
}

// Edits of every kind, one after another, in texts cut into small pieces:
// after each, the names are those of reading the edited text afresh.
void TestA68Names::readingAgainMatchesAFreshRead_data()
{
    QTest::addColumn<QByteArray>("program");
    // Each program in the corpus directory becomes a row named after its file. The macro has to be
    // a string literal, because it is joined to "/sort.a68" further down. A file that cannot be
    // opened ends this function, and the rows after it are not added.
    for (const QFileInfo& f : QDir(QStringLiteral(ZORVIK_CORPUS_DIR)).entryInfoList({QStringLiteral("*.a68")})) {
        QFile file(f.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(f.fileName())) << file.readAll();
    }
    // Long enough that reading lets go of the tokens it has read by.
    QByteArray whole;
    // The size is checked before each round, so the text ends up somewhat over 307200 bytes. That
    // is above the 100000 at which the test turns to larger pieces and fewer steps. The line put
    // before each copy makes sure the loop moves on.
    while (whole.size() < 300 * 1024) {
        QFile file(QStringLiteral(ZORVIK_CORPUS_DIR "/sort.a68"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        whole += "MODE STACK = STRUCT (INT top, [10] INT items);\n" + file.readAll() + "\n";
    }
    QTest::newRow("300 KB of programs") << whole;
}

void TestA68Names::readingAgainMatchesAFreshRead()
{
    QFETCH(QByteArray, program);
    // A plain copy that gets the same edits as the analysed text. It says what the bytes should be
    // and is what the fresh reading starts from.
    QByteArray text = program;
    // The snippets open or close something without its partner, declare names, or bring in line
    // ends, a lone "\r" among them, so that one edit can change the meaning of much of what
    // follows. The empty one makes an edit that only deletes.
    static const char* const typed[] = {
        "x", "BEGIN ", "END", ";", "(", ")", "# ", "\"", "\n", "INT k = 1;", "OP Z = (INT a) INT: a;",
        "MODE M = STRUCT (INT f);", "FOR i TO 3 DO ", " OD", "IF ", " FI", ",", "PR quiet PR", "CO ", "$", "|",
        "PROC p = (REAL r) REAL: r;", "\r\n", "", "WHILE ", "MODE NEG = INT;", "\r",
    };
    // The seed is fixed, so a failing step number comes up again on the next run. Adding a
    // snippet, or another call to random(), changes the edits that follow.
    std::mt19937 random(20261);
    AnalysedText edited(text);
    // Pieces of 48 bytes cut even a short program into several, so that edits fall on and near
    // their borders.
    const qsizetype piece = text.size() > 100000 ? 4096 : 48;
    edited.setPieceBytes(piece);
    // A comparison reads the whole text afresh, so the large one gets fewer steps. Every third
    // step is compared, and so are the last nine: 51 to 59 of 60 steps, or 3 to 11 of 12.
    const int steps = text.size() > 100000 ? 12 : 60;
    for (int step = 0; step < steps; ++step) {
        // The one added makes the very end a possible place, and keeps the divisor from being 0
        // when the text has become empty.
        const qsizetype at = qsizetype(random() % quint32(text.size() + 1));
        // Zero to five bytes are removed, but never more than are left: in a text of 100 bytes, at
        // 98, a drawn 4 becomes 2.
        const qsizetype removed = std::min<qsizetype>(qsizetype(random() % 6), text.size() - at);
        const QByteArray inserted = typed[random() % std::size(typed)];
        // Both copies must get the same three values. The analysed text is not read again here, so
        // on steps without a comparison the edits pile up until the next one.
        edited.edit(at, removed, inserted);
        text.replace(at, removed, inserted);
        // Read now and then, so that edits also meet pieces not read yet.
        if (step % 3 == 0 || step > steps - 10) {
            AnalysedText fresh(text);
            fresh.setPieceBytes(piece);
            const QStringList want = describe(fresh);
            // Describing the edited text also reads it, so the next edit starts from names that
            // are up to date.
            const QStringList got = describe(edited);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("step %1: %2 bytes at %3 gave way to \"%4\"")
                                     .arg(step)
                                     .arg(removed)
                                     .arg(at)
                                     .arg(QString::fromUtf8(inserted))));
        }
    }
}

// (program with @ before a name, where it is declared: "line N", "prelude"
// or "nowhere"): the places where Go to Declaration once went astray, each
// as a68g binds it.
void TestA68Names::bindings_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("declared");
    const QByteArray frac = "MODE FRAC = STRUCT (INT num, den);\n"
                            "OP NOM = (FRAC f) INT: num OF f, DEN = (FRAC f) INT: den OF f;\n";
    QTest::newRow("the second of an operator list") << frac + "FRAC u = (1, 2);\nprint (@DEN u)" << "line 2";
    QTest::newRow("after an operator list, no variable") << frac + "FRAC u = (1, 2);\nprint (DEN @u)" << "line 3";
    // The characters `+=` have to be taken apart into the operator + and the equals sign of its
    // declaration. Read as one symbol, they would leave the later + without a declaration.
    QTest::newRow("an operator with its = written on") << QByteArray("OP +=(BOOL a, b) BOOL: a OR b;\nprint (TRUE @+ FALSE)")
                                                       << "line 1";
    QTest::newRow("the prelude's operator for numbers")
        << QByteArray("OP + = (BOOL a, b) BOOL: a OR b;\nprint (1 @+ 2)") << "prelude";
    QTest::newRow("the program's for its operands' modes")
        << QByteArray("OP MAX = (INT a, b) INT: a;\nOP MAX = (REAL a, b) REAL: a;\nprint (1.5 @MAX 2.5)") << "line 2";
    QTest::newRow("a one-character string as a STRING operand")
        << QByteArray("OP + = (STRING s, INT n) STRING: s;\nSTRING t = \"a\";\nprint (t + \"b\" @+ 1)") << "line 1";
    QTest::newRow("after a pragmat with a string")
        << QByteArray("BEGIN PR echo \"hi\" PR\nINT total = 3;\nprint (@total)\nEND") << "line 2";
    QTest::newRow("a routine whose body is a loop with no counter")
        << QByteArray("PROC stars = (INT n) VOID: TO n DO print (@n) OD;\nstars (2)") << "line 1";
    // The first OD closes the loop inside the WHILE part, not the outer one. Matching it to the
    // outer loop would end the outer range too early.
    QTest::newRow("after a loop inside a WHILE part")
        << QByteArray("INT k := 0;\nWHILE FOR i TO 2 DO k +:= i OD; k < 9 DO @k +:= 1 OD") << "line 1";
    QTest::newRow("a loop's bound named like its counter")
        << QByteArray("INT i = 3;\nFOR i TO @i DO print (i) OD") << "line 1";
    QTest::newRow("the counter in the loop's body") << QByteArray("INT i = 3;\nFOR i TO i DO print (@i) OD")
                                                    << "line 2";
    QTest::newRow("after a mixed declaration list")
        << QByteArray("INT k := 1, MODE M = REAL, BOOL b = TRUE;\nprint (@b)") << "line 1";
    QTest::newRow("a mode of a mixed list") << QByteArray("INT k := 1, MODE M = REAL;\n@M x = 1.0") << "line 1";
    QTest::newRow("after bounds holding a serial clause")
        << QByteArray("[(INT one = 1; one) : 3] INT a;\nINT b = 2;\nprint (@b)") << "line 2";
    // The bound's bracket is a range of its own, and `one` can be seen only inside it. The row
    // above checks that declarations after such bounds are still found.
    QTest::newRow("inside bounds holding a serial clause")
        << QByteArray("[(INT one = 1;\n@one) : 3] INT a;\nSKIP") << "line 1";
    QTest::newRow("after round bounds") << QByteArray("(1 : 3) INT f;\nINT g = 1;\nprint (@g)") << "line 2";
    QTest::newRow("a mode named like a prelude operator")
        << QByteArray("MODE BIN = [2] BOOL;\n@BIN b = (TRUE, FALSE);\nINT after = 1;\nprint (after)") << "line 1";
    QTest::newRow("after a mode named like a prelude operator")
        << QByteArray("MODE BIN = [2] BOOL;\nBIN b = (TRUE, FALSE);\nINT after = 1;\nprint (@after)") << "line 3";
    QTest::newRow("an operator declared after its use")
        << QByteArray("PROC f = (INT k) INT: IF k > 0 THEN k ELSE @NEG k FI;\nOP NEG = (INT x) INT: - x;\nSKIP")
        << "line 2";
    QTest::newRow("its operand, no declaration")
        << QByteArray("PROC f = (INT k) INT: IF k > 0 THEN k ELSE NEG @k FI;\nOP NEG = (INT x) INT: - x;\nSKIP")
        << "line 1";
    const QByteArray point = "MODE POINT = STRUCT (REAL x, y);\nREAL x = 1.0;\nPOINT p = (2.0, 3.0);\n";
    QTest::newRow("a field selected with OF") << point + "print (@x OF p)" << "line 1";
    QTest::newRow("the variable of the field's name") << point + "print (@x)" << "line 2";
    QTest::newRow("a label") << QByteArray("BEGIN INT n := 0;\nagain: n +:= 1;\nIF n < 3 THEN GOTO @again FI\nEND")
                             << "line 2";
    // The two words form a single identifier, which neither the program nor the prelude declares.
    // That is reported as undeclared, which is not the same as having no name at the caret.
    QTest::newRow("an undeclared name") << QByteArray("print (@nothing here)") << "nowhere";
}

void TestA68Names::bindings()
{
    QFETCH(QByteArray, program);
    QFETCH(QString, declared);
    const Marked m = marked(program);
    const AnalysedText text(m.text);
    QCOMPARE(bindingAt(text, m.caret).kind, Binding::Kind::NoName);  // the names not read yet
    QVERIFY(text.readNames());
    const Binding b = bindingAt(text, m.caret);
    QString got;
    // Without a default, a kind not listed would leave `got` empty, which matches no row. The last
    // two kinds are expected by none of the rows and are spelled out so that a failure says which
    // one came back.
    switch (b.kind) {
    // A binding to the program carries its declaration, whose line counts from 0, hence the one
    // added.
    case Binding::Kind::Program: got = QStringLiteral("line %1").arg(b.declaration->line + 1); break;
    case Binding::Kind::Prelude: got = QStringLiteral("prelude"); break;
    case Binding::Kind::Undeclared: got = QStringLiteral("nowhere"); break;
    case Binding::Kind::Undecided: got = QStringLiteral("undecided"); break;
    case Binding::Kind::NoName: got = QStringLiteral("no name"); break;
    }
    QCOMPARE(got, declared);
}

// This makes the main function with a core application and no windows, so the test needs no
// display. The .moc file included after it is needed because the class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_GUILESS_MAIN(TestA68Names)
#include "tst_a68names.moc"
