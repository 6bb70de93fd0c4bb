// The prelude table kept in the tree: hand-picked signatures, the notes,
// the splitting of procedure modes, and the reading of a listing; another
// a68g's listing (3.5.9's, tests/fixtures) put in use in its place.
#include "recordedoutputs.h"
#include "text/a68prelude.h"

#include <QtTest>

using namespace a68;

// Checks the prelude lookups against expected modes, and the parser and mode splitter against
// texts written out here. Most tests ask preludeLookup() for a kind and a name and look at the
// entries that come back, so they depend on whichever table is in use at that moment. That table
// is shared by the whole program: the last test swaps it through usePreludeTable() and has to put
// the generated one back. The listing test parses its own small text and leaves the table in use
// alone.
class TestA68Prelude : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name: it fills the rows, and
    // the test then runs once for each row.
    void signatures_data();
    void signatures();
    void blanksInNamesAreIgnored();
    void operatorsHaveEveryDeclarationAndAPriority();
    void everyNoteNamesAPreludeName();
    void splitProcMode_data();
    void splitProcMode();
    void listingReferencesResolveToNamedModes();
    // Declared last because Qt Test runs slots in the order of declaration: in a full run the
    // tests above have finished with the generated table before this one swaps it.
    void anotherVersionsTableInUse();
};

// The kind travels as an int, which QFETCH can read without registering PreludeKind as a metatype;
// signatures() casts it back.
void TestA68Prelude::signatures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("mode");
    const int I = int(PreludeKind::Identifier), O = int(PreludeKind::Operator), P = int(PreludeKind::Priority),
              M = int(PreludeKind::Mode);
    QTest::newRow("print") << I << QByteArray("print") << QByteArray("PROC ([] SIMPLOUT) VOID");
    QTest::newRow("read") << I << QByteArray("read") << QByteArray("PROC ([] SIMPLIN) VOID");
    QTest::newRow("whole") << I << QByteArray("whole") << QByteArray("PROC (NUMBER, INT) STRING");
    QTest::newRow("fixed") << I << QByteArray("fixed") << QByteArray("PROC (NUMBER, INT, INT) STRING");
    QTest::newRow("float") << I << QByteArray("float") << QByteArray("PROC (NUMBER, INT, INT, INT) STRING");
    QTest::newRow("newline") << I << QByteArray("newline") << QByteArray("PROC (REF FILE) VOID");
    // The row's title has the blank, the name looked up has not: "maxint" is the form the table's
    // entries carry.
    QTest::newRow("max int") << I << QByteArray("maxint") << QByteArray("INT");
    QTest::newRow("stand in") << I << QByteArray("standin") << QByteArray("REF FILE");
    QTest::newRow("stand out channel") << I << QByteArray("standoutchannel") << QByteArray("CHANNEL");
    QTest::newRow("sqrt") << I << QByteArray("sqrt") << QByteArray("PROC (REAL) REAL");
    QTest::newRow("open") << I << QByteArray("open") << QByteArray("PROC (REF FILE, STRING, CHANNEL) INT");
    QTest::newRow("on logical file end") << I << QByteArray("onlogicalfileend")
                                         << QByteArray("PROC (REF FILE, PROC (REF FILE) BOOL) VOID");
    QTest::newRow("char in string") << I << QByteArray("charinstring")
                                    << QByteArray("PROC (CHAR, REF INT, STRING) BOOL");
    QTest::newRow("next random") << I << QByteArray("nextrandom") << QByteArray("PROC REAL");
    QTest::newRow("UPB of rows") << O << QByteArray("UPB") << QByteArray("PROC (ROWS) INT");
    QTest::newRow("ENTIER") << O << QByteArray("ENTIER") << QByteArray("PROC (REAL) INT");
    QTest::newRow("+:= on strings") << O << QByteArray("+:=") << QByteArray("PROC (REF STRING, STRING) REF STRING");
    // For a priority the mode field holds the number as text, here "6". UPB has rows under both
    // kinds, so a name alone does not settle which entry is meant.
    QTest::newRow("priority of +") << P << QByteArray("+") << QByteArray("6");
    QTest::newRow("priority of UPB") << P << QByteArray("UPB") << QByteArray("8");
    QTest::newRow("STRING") << M << QByteArray("STRING") << QByteArray("FLEX [] CHAR");
    QTest::newRow("COMPLEX") << M << QByteArray("COMPLEX") << QByteArray("STRUCT (REAL, REAL)");
}

void TestA68Prelude::signatures()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, mode);
    QByteArrayList modes;
    // A name may have several declarations, an operator above all, so the expected mode only has
    // to be among those found. If nothing is found the list stays empty and the check fails;
    // otherwise the failure message shows every mode there was.
    for (const PreludeEntry* e : preludeLookup(PreludeKind(kind), name))
        modes.append(e->mode);
    QVERIFY2(modes.contains(mode), modes.join(" | ").constData());
}

void TestA68Prelude::blanksInNamesAreIgnored()
{
    // Exactly one entry: dropping the blank must neither miss the name nor bring in others that
    // merely begin alike.
    QCOMPARE(preludeLookup(PreludeKind::Identifier, "max int").size(), 1);
    QCOMPARE(preludeLookup(PreludeKind::Identifier, "stand out").size(), 1);
    QVERIFY(preludeLookup(PreludeKind::Identifier, "no such name").isEmpty());
    QVERIFY(!preludeNote("new line").isEmpty());
}

void TestA68Prelude::operatorsHaveEveryDeclarationAndAPriority()
{
    // + is declared for every arithmetic mode of every length, and more.
    QVERIFY(preludeLookup(PreludeKind::Operator, "+").size() > 20);
    // However many declarations an operator has, its priority belongs to the symbol, so one entry
    // is expected.
    QCOMPARE(preludeLookup(PreludeKind::Priority, "*").size(), 1);
    int identifiers = 0, operators = 0, priorities = 0;
    for (const PreludeEntry& e : preludeTable()) {
        // Each comparison adds 1 when the kind fits and 0 otherwise. Modes are not counted.
        identifiers += e.kind == PreludeKind::Identifier;
        operators += e.kind == PreludeKind::Operator;
        priorities += e.kind == PreludeKind::Priority;
        // A listing writes references to modes as # and a number, as in REF #70. A # left in an
        // entry's mode would be a reference that was never resolved to a name.
        QVERIFY2(!QByteArray(e.mode).contains('#'), e.name);
    }
    // These are lower limits, not exact counts, so a table that gains a few entries still passes,
    // while one that lost a large part of a kind does not.
    QVERIFY(identifiers > 700);
    QVERIFY(operators > 500);
    QVERIFY(priorities > 50);
}

void TestA68Prelude::everyNoteNamesAPreludeName()
{
    const QList<QByteArray> names = notedPreludeNames();
    QVERIFY(names.size() >= 60);
    for (const QByteArray& name : names) {
        // A note may belong to an identifier or to an operator; one whose name is neither fails
        // here, with that name as the message.
        const bool known = !preludeLookup(PreludeKind::Identifier, name).isEmpty()
                           || !preludeLookup(PreludeKind::Operator, name).isEmpty();
        QVERIFY2(known, name.constData());
    }
}

void TestA68Prelude::splitProcMode_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArrayList>("parameters");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("isProc");
    QTest::newRow("two parameters") << QByteArray("PROC (NUMBER, INT) STRING") << QByteArrayList{"NUMBER", "INT"}
                                    << QByteArray("STRING") << true;
    QTest::newRow("no parameters") << QByteArray("PROC INT") << QByteArrayList{} << QByteArray("INT") << true;
    // Only commas at the outer level separate parameters. The inner PROC (REF FILE) BOOL has
    // brackets of its own and must come out whole, which leaves two parameters.
    QTest::newRow("a procedure parameter")
        << QByteArray("PROC (REF FILE, PROC (REF FILE) BOOL) VOID")
        << QByteArrayList{"REF FILE", "PROC (REF FILE) BOOL"} << QByteArray("VOID") << true;
    // Commas within [,] and within the STRUCT's fields are no separators either: of the three
    // commas inside the outer brackets, only the one after REAL splits. The result may itself
    // begin with a bracket.
    QTest::newRow("rows and structures") << QByteArray("PROC ([,] REAL, STRUCT (INT a, b)) [] INT")
                                         << QByteArrayList{"[,] REAL", "STRUCT (INT a, b)"} << QByteArray("[] INT")
                                         << true;
    // For a mode that is no procedure the test expects no parameters and does not compare the
    // result.
    QTest::newRow("not a procedure") << QByteArray("REF INT") << QByteArrayList{} << QByteArray() << false;
}

void TestA68Prelude::splitProcMode()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArrayList, parameters);
    QFETCH(QByteArray, result);
    QFETCH(bool, isProc);
    // The a68:: is needed: inside this member function the plain name finds the test's own
    // splitProcMode(), which takes no arguments and hides the namespace's.
    const ProcModeParts parts = a68::splitProcMode(mode);
    QCOMPARE(parts.parameters, parameters);
    QCOMPARE(parts.isProc, isProc);
    if (isProc)
        QCOMPARE(parts.result, result);
}

// A cut-down listing in a68g's layout: references through names, through
// plain texts and through the union of the numbers.
void TestA68Prelude::listingReferencesResolveToNamedModes()
{
    // The operator's PROC (#73, #70) REF #70 shows the path: #73 is REF #70, and STRING is listed
    // as equi #70, so the outcome is PROC (REF STRING, STRING) REF STRING. #73 also stands before
    // the line of #70 that it refers to. #82, the union of number modes, becomes NUMBER, and #62,
    // written [, ] #76, becomes [,] COMPLEX although COMPL is equi #76 too.
    const QByteArray listing = "Algol 68 Genie 9.9\n\nMode listing\n---- -------\n\n"
                               "     #82 UNION (INT, LONG INT, LONG LONG INT, REAL, LONG REAL, LONG LONG REAL) size 96\n"
                               "     #73 REF #70 trim #71 deflex #71 name #50 size 32\n"
                               "     #70 FLEX [] CHAR trim #68 rowed #74 deflex #68 size 32 []\n"
                               "     #62 [, ] #76 slice #60 size 32 []\n"
                               "     #33 \"ROWS\" size 48\n"
                               "     #26 STRING equi #70 rowed #74 size 32\n"
                               "     #10 COMPLEX equi #76 rowed #60 size 32\n"
                               "     #11 COMPL equi #76 size 32\n"
                               "     #76 STRUCT (REAL, REAL) rowed #60 size 32\n"
                               "     #8 INT rowed #54 size 16\n\n"
                               "     MODE STRING  #70 \n\n"
                               "Standard prelude listing\n-------- ------- -------\n\n"
                               "     tag 9 operator +:= PROC (#73, #70) REF #70\n"
                               "     tag 8 priority +:= 1\n"
                               "     tag 7 PROC (#82, INT) #70 whole\n"
                               "     tag 6 PROC (#62) #33 rows\n"
                               "     tag 5 INT maxint\n\nPragmat listing\n------- -------\n";
    const ParsedPrelude parsed = parsePreludeListing(listing);
    QCOMPARE(parsed.version, QByteArray("Algol 68 Genie 9.9"));
    QStringList rows;
    for (const PreludeEntry& e : parsed.entries)
        rows << QStringLiteral("%1 %2: %3").arg(int(e.kind)).arg(e.name, e.mode);
    // The order counts as well: by kind, then by name, whereas the listing has its tags from 9
    // down to 5. A named mode's own entry gives its structure, so STRING reads FLEX [] CHAR here
    // but stays STRING inside the procedures' modes.
    const QStringList expected = {
        "0 maxint: INT",
        "0 rows: PROC ([,] COMPLEX) ROWS",
        "0 whole: PROC (NUMBER, INT) STRING",
        "1 +:=: PROC (REF STRING, STRING) REF STRING",
        "2 +:=: 1",
        "3 COMPL: STRUCT (REAL, REAL)",
        "3 COMPLEX: STRUCT (REAL, REAL)",
        "3 INT: INT",
        "3 STRING: FLEX [] CHAR",
    };
    QCOMPARE(rows, expected);
    // The table's text quotes what needs it and reads back as C++.
    const QByteArray table = formatPreludeTable(parsed);
    QVERIFY(table.contains("{PreludeKind::Operator, \"+:=\", \"PROC (REF STRING, STRING) REF STRING\"},\n"));
    QVERIFY(table.startsWith("// Generated"));
}

void TestA68Prelude::anotherVersionsTableInUse()
{
    const QByteArray listing = recordedFile(recordedFolder() + QStringLiteral("/prelude.l"));
    auto later = std::make_shared<ParsedPrelude>(parsePreludeListing(listing));
    QCOMPARE(later->version, QByteArray("Algol 68 Genie 3.5.9"));
    QCOMPARE(preludeVersion(), generatedPreludeVersion());
    QCOMPARE(generatedPreludeVersion(), QByteArray("Algol 68 Genie 3.1.2"));
    // atan2 and carcsin serve as probes: the first is only in the later table, the second only in
    // the generated one, so together they tell which table answers a lookup.
    QVERIFY(preludeLookup(PreludeKind::Identifier, "atan2").isEmpty());
    // On an empty result value(0) gives a null pointer, which the next check catches before it is
    // used. The pointer is kept across both swaps and read at the end.
    const PreludeEntry* older = preludeLookup(PreludeKind::Identifier, "carcsin").value(0);
    QVERIFY(older);

    usePreludeTable(later);
    QCOMPARE(preludeVersion(), QByteArray("Algol 68 Genie 3.5.9"));
    QCOMPARE(preludeTable().size(), later->entries.size());
    QVERIFY(preludeLookup(PreludeKind::Identifier, "carcsin").isEmpty());
    for (const char* name : {"atan2", "atan2dg", "cas", "secdg", "cscdg", "i64mach", "gets", "puts"})
        QVERIFY2(!preludeLookup(PreludeKind::Identifier, name).isEmpty(), name);
    // Blanks inside a name still do not count, and operators and modes are there.
    QCOMPARE(preludeLookup(PreludeKind::Identifier, "max int").value(0)->mode, QByteArray("INT"));
    QVERIFY(!preludeLookup(PreludeKind::Operator, "+:=").isEmpty());
    QVERIFY(!preludeLookup(PreludeKind::Mode, "COMPLEX").isEmpty());
    // Points into the later table; the loop above has already shown that atan2 is there.
    const PreludeEntry* newer = preludeLookup(PreludeKind::Identifier, "atan2").value(0);

    // Back to the tree's; what was found in either stays as it was.
    later.reset();
    // A null table brings the generated one back. The test gave up its own reference first, so the
    // reads through newer below cannot rest on it.
    usePreludeTable(nullptr);
    QCOMPARE(preludeVersion(), generatedPreludeVersion());
    QVERIFY(preludeLookup(PreludeKind::Identifier, "atan2").isEmpty());
    QCOMPARE(QByteArray(newer->name), QByteArray("atan2"));
    QCOMPARE(QByteArray(newer->mode), QByteArray("PROC (REAL, REAL) REAL"));
    QCOMPARE(QByteArray(older->name), QByteArray("carcsin"));
}

// GUILESS runs the tests under a QCoreApplication, so no display is needed. The .moc include below
// it is there because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestA68Prelude)
#include "tst_a68prelude.moc"
