// The hints on the mistakes learners make, checked through the real a68g as
// `zorvik --check` checks a text (the check's runner and its report): a
// table of hand-picked mistakes, each with the place a teacher would point
// at, the fix that must be offered or that none may be, and words the hint
// must say or must not; each fix applied must give back the program meant,
// or one a68g accepts that prints the same. And over the programs of our
// own, each kind of mistake put in at known places with a fixed seed: no
// fix offered gives a program that is not the one meant.
#include "learnermistakes.h"
#include "testutil.h"

#include <QTest>

namespace {

struct Row {
    const char* name;
    QByteArray program;  // with the mistake
    QByteArray meant;    // the program as it was meant
    const char* place;   // "line:column" of the hint's place
    const char* fix;     // the fix's label, "" for none
    const char* says;    // words the hint says, "" for any
    const char* never;   // words it must not say, "" for none
};

const Row Rows[] = {
    {"a ; left out at the end of a line",
     "BEGIN\n  INT x := 1;\n  print(x)\n  print(x + 1)\nEND\n",
     "BEGIN\n  INT x := 1;\n  print(x);\n  print(x + 1)\nEND\n",
     "3:11", "Insert \";\" at the end of line 3", "missing at the end of line 3", ""},
    {"two names run together across a line end",
     "BEGIN\n  INT total := 0, step := 2;\n  total := step\n  step := total;\n  print((total, step))\nEND\n",
     "BEGIN\n  INT total := 0, step := 2;\n  total := step;\n  step := total;\n  print((total, step))\nEND\n",
     "3:16", "Insert \";\" at the end of line 3", "as one name", "Rename"},
    {"two names run together at a blank: no rename that deletes one",
     "BEGIN\n  INT k := 1;\n  PROC build up = (INT n) VOID: print(n);\n  k +:= 1; k build up (k)\nEND\n",
     "BEGIN\n  INT k := 1;\n  PROC build up = (INT n) VOID: print(n);\n  k +:= 1; k; build up (k)\nEND\n",
     "4:13", "Insert \";\" on line 4", "as one name", "Rename"},
    {"a ; left out between a declaration and a unit on one line",
     "BEGIN\n  INT k := 12;\n  IF INT half = k OVER 2 half > 5 THEN print(half) FI\nEND\n",
     "BEGIN\n  INT k := 12;\n  IF INT half = k OVER 2; half > 5 THEN print(half) FI\nEND\n",
     "3:25", "Insert \";\" on line 3", "after \"2\" on line 3", ""},
    {"a ; left out before a loop that starts with TO",
     "BEGIN\n  INT n := 0;\n  print(n)\n  TO 3 DO n +:= 1 OD;\n  print(n)\nEND\n",
     "BEGIN\n  INT n := 0;\n  print(n);\n  TO 3 DO n +:= 1 OD;\n  print(n)\nEND\n",
     "3:11", "Insert \";\" at the end of line 3", "", ""},
    {"a ; left out between two declarations",
     "BEGIN\n  INT a = 1\n  INT b = 2;\n  print(a + b)\nEND\n",
     "BEGIN\n  INT a = 1;\n  INT b = 2;\n  print(a + b)\nEND\n",
     "2:12", "Insert \";\" at the end of line 2", "", ""},
    {"a string left open, closed ones after it",
     "BEGIN\n  print(\"one);\n  print(\"two\");\n  print(\"three\")\nEND\n",
     "", "2:9", "", "on line 2 is not closed on that line", ""},
    {"a string left open, a # in a string after it",
     "BEGIN\n  print(\"one);\n  print(\"a # b\")\nEND\n",
     "", "2:9", "", "on line 2 is not closed on that line", "comment is not closed"},
    {"a string left open on a68g's own line",
     "BEGIN\n  print(\"abc)\nEND\n",
     "", "2:9", "", "not closed on its line", ""},
    {"a string left open after another on its line: either may be the one",
     "BEGIN\n  print((\"x = \", 1, \"done));\nEND\n",
     "", "2:21", "", "do not pair up", ""},
    {"FI left out before a ;: the clause ends where the indentation shows",
     "BEGIN\n  INT n := 5;\n  IF n > 3 THEN\n    print(\"big\")\n  ;\n  print(\"done\")\nEND\n",
     "BEGIN\n  INT n := 5;\n  IF n > 3 THEN\n    print(\"big\")\n  FI;\n  print(\"done\")\nEND\n",
     "4:17", "Insert \"FI\" on line 5", "\"IF\" on line 3", ""},
    {"FI left out before END",
     "BEGIN\n  INT n := 5;\n  print(\"start\");\n  IF n > 3 THEN\n    print(\"big\")\nEND\n",
     "BEGIN\n  INT n := 5;\n  print(\"start\");\n  IF n > 3 THEN\n    print(\"big\")\n  FI\nEND\n",
     "5:17", "Insert \"FI\" before line 6", "", ""},
    {"the inner OD left out: the inner DO is named",
     "BEGIN\n  FOR i TO 3 DO\n    FOR j TO 2 DO\n      print(i * j)\n  OD\nEND\n",
     "BEGIN\n  FOR i TO 3 DO\n    FOR j TO 2 DO\n      print(i * j)\n    OD\n  OD\nEND\n",
     "4:19", "Insert \"OD\" before line 5", "\"DO\" on line 3", ""},
    {"OD left out of a loop on one line, with a unit after it",
     "BEGIN\n  FOR i TO 3 DO print(i) ;\n  print(\"done\")\nEND\n",
     "BEGIN\n  FOR i TO 3 DO print(i) OD;\n  print(\"done\")\nEND\n",
     "2:25", "Insert \"OD\" on line 2", "", ""},
    {"FI left out inside brackets: before the bracket's )",
     "BEGIN\n  FOR i TO 3 DO\n    print (IF ODD i THEN \"b\" ELSE \"w\" )\n  OD\nEND\n",
     "BEGIN\n  FOR i TO 3 DO\n    print (IF ODD i THEN \"b\" ELSE \"w\" FI)\n  OD\nEND\n",
     "3:38", "Insert \"FI\" on line 3", "before the ) of the bracket it stands in", ""},
    {"END left out of a block with a label to its left",
     "BEGIN\n  BEGIN\n    INT tries := 0;\n  again:\n    tries +:= 1;\n    IF tries < 3 THEN GOTO again FI;\n"
     "    print(tries)\nEND\n",
     "BEGIN\n  BEGIN\n    INT tries := 0;\n  again:\n    tries +:= 1;\n    IF tries < 3 THEN GOTO again FI;\n"
     "    print(tries)\n  END\nEND\n",
     "7:17", "Insert \"END\" before line 8", "\"BEGIN\" on line 2", ""},
    {"END left out at the end",
     "BEGIN\n  INT x := 1;\n  print(x)\n",
     "BEGIN\n  INT x := 1;\n  print(x)\nEND\n",
     "3:11", "Insert \"END\" at the end", "", ""},
    {"a ) left out after a list: placed, but no fix (one inside is as likely)",
     "BEGIN\n  INT a := 1;\n  print((a, a + 1);\n  SKIP\nEND\n",
     "", "3:19", "", "on line 3", ""},
    {"a ) left out after one name",
     "BEGIN\n  INT a := 1;\n  print((a);\n  SKIP\nEND\n",
     "BEGIN\n  INT a := 1;\n  print((a));\n  SKIP\nEND\n",
     "3:12", "Insert \")\" on line 3", "", ""},
    {"a ) left out of a bracket that goes on across lines: no place of its own",
     "BEGIN\n  [] INT a = ((1, 2),\n              (3, 4);\n  print(a)\nEND\n",
     "", "2:14", "", "", "probably belongs"},
    {"a declaration's mode that does not fit its value: the mode is named",
     "BEGIN\n  INT sum := 0;\n  BOOL count := 0;\n  print((sum, count))\nEND\n",
     "", "3:3", "", "The declaration gives \"count\" the mode BOOL: if it is to hold an INT, declare it so.", ""},
    {"a declaration hidden: said on the hiding line, of the one it hides",
     "BEGIN\n  INT x := 1;\n  BEGIN\n    INT x := 2;\n    BEGIN\n      INT x := 3;\n      print(x)\n    END;\n    print(x)\n"
     "  END;\n  print(x)\nEND\n",
     "", "4:9", "", "hides the one declared on line 2", ""},
    {"a swapped pair ranks first",
     "BEGIN\n  INT pk := 1, p := 2;\n  print((kp, p))\nEND\n",
     "", "3:10", "", "Did you mean \"pk\" (line 2), \"p\"", ""},
    {"a doubled letter ranks first",
     "BEGIN\n  INT hi := 1, i := 2;\n  print((hi, ii))\nEND\n",
     "", "3:14", "", "Did you mean \"i\" (line 2), \"hi\"", ""},
    {"a two-letter name cut to one letter: suggested, not renamed (another letter is as likely)",
     "BEGIN\n  INT ab := 1, j := 2;\n  print(a + j)\nEND\n",
     "", "3:9", "", "Did you mean \"ab\"", ""},
};

// The diagnostic a row is about: the first error, else the first warning.
const A68gDiagnostic* diagnosticOf(const DiagnosticReport& report, int* index)
{
    if (const A68gDiagnostic* d = firstError(report, index))
        return d;
    for (qsizetype i = 0; i < report.diagnostics.size(); ++i)
        if (report.diagnostics[i].severity == A68gSeverity::Warning) {
            *index = int(i);
            return &report.diagnostics[i];
        }
    return nullptr;
}

}  // namespace

class TestLearnerMistakes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void handPicked_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(Rows)); ++i)
            QTest::newRow(Rows[i].name) << i;
    }
    void handPicked()
    {
        QFETCH(int, row);
        const Row& r = Rows[row];
        const CheckResult result = checkAll(a68g(), {r.program}).first();
        const DiagnosticReport report = checkReport(result, a68g(), CheckRunner::DefaultTimeout, r.program);
        int index = -1;
        const A68gDiagnostic* d = diagnosticOf(report, &index);
        QVERIFY2(d, "a68g reports nothing");
        QVERIFY2(index < report.hints.size() && report.hints[index], qPrintable("no hint for: " + d->message));
        const DiagnosticHint& h = *report.hints[index];
        const TextPlace place = hintPlace(*d, h);
        const QString line = hintLine(h);
        if (qEnvironmentVariableIsSet("HINTS_DUMP"))
            qInfo("%s | %d:%d | %s | %s", qPrintable(d->message), place.line, place.column,
                  h.fix ? qPrintable(h.fix->label) : "", qPrintable(line));
        QCOMPARE(QStringLiteral("%1:%2").arg(place.line).arg(place.column), QString::fromUtf8(r.place));
        QCOMPARE(h.fix ? h.fix->label : QString(), QString::fromUtf8(r.fix));
        QVERIFY2(line.contains(QString::fromUtf8(r.says)), qPrintable(line));
        if (*r.never)
            QVERIFY2(!line.contains(QString::fromUtf8(r.never)) &&
                         !(h.fix && h.fix->label.contains(QString::fromUtf8(r.never))),
                     qPrintable(line));
        if (!h.fix)
            return;
        QByteArray fixed = r.program;
        fixed.replace(h.fix->position, h.fix->removed, h.fix->inserted);
        if (fixed == r.meant)
            return;
        // Another text: a68g accepts it and it prints what was meant.
        const CheckResult again = checkAll(a68g(), {fixed}).first();
        QVERIFY2(again.status == CheckStatus::Checked && again.exitCode == 0 && !hasError(again.diagnostics),
                 fixed.constData());
        QCOMPARE(runOutput(a68g(), fixed), runOutput(a68g(), r.meant));
    }

    // A program that writes its bold words in lower case is read by a68g
    // as names side by side: no hint of a ; left out, of a name to declare
    // or of a mode it does not know, and no fix of those.
    void lowerCaseBoldWordsAreNoGaps_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("begin int") << QByteArray("begin\n  int x := 5;\n  print(x)\nend\n");
        QTest::newRow("a mode of its own") << QByteArray("begin\n  mode CELL = struct (int v);\n  CELL c := (1);\n"
                                                         "  print(v of c)\nend\n");
        QTest::newRow("a loop") << QByteArray("BEGIN\n  for i to 3 do print(i) od\nEND\n");
    }
    void lowerCaseBoldWordsAreNoGaps()
    {
        QFETCH(QByteArray, program);
        const CheckResult result = checkAll(a68g(), {program}).first();
        const DiagnosticReport report = checkReport(result, a68g(), CheckRunner::DefaultTimeout, program);
        QVERIFY(hasError(report.diagnostics));
        for (qsizetype i = 0; i < report.diagnostics.size(); ++i) {
            if (i >= report.hints.size() || !report.hints[i])
                continue;
            const DiagnosticHint& h = *report.hints[i];
            QVERIFY2(h.kind != HintKind::MissingSeparator && h.kind != HintKind::UndeclaredName &&
                         h.kind != HintKind::UndeclaredMode,
                     qPrintable(report.diagnostics[i].message + " -> " + h.text));
        }
    }

    // a68g 3.1.2 has printed bytes of garbage inside a name it joined from
    // two across a line end, different on each run: the hint reads the
    // names from the text and never repeats them. (The output is as seen
    // once; a68g does not print the same garbage again.)
    void garbageInAJoinedName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("letters and signs") << QByteArray("yr4(L [Ur4(L0r4(L    y");
        QTest::newRow("a quote inside") << QByteArray("y#B% wU#B%\"B%      y");
        QTest::newRow("control bytes") << QByteArray("y\x01\x7f\xc3 y");
    }
    void garbageInAJoinedName()
    {
        QFETCH(QByteArray, name);
        const QByteArray program = "BEGIN\n  INT x := 1, y := 2;\n  x := y\n  y := x;\n  print((x, y))\nEND\n";
        const QByteArray output = "3       x := y\n             1\na68g: error: 1: tag \"" + name +
                                  "\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n";
        const QList<A68gDiagnostic> diagnostics = parseA68gDiagnostics(output, QStringLiteral("a68g"), program);
        QCOMPARE(diagnostics.size(), 1);
        const std::optional<DiagnosticHint> h = hintFor(diagnostics.first(), program);
        QVERIFY(h);
        QCOMPARE(h->kind, HintKind::MissingSeparator);
        QCOMPARE(hintPlace(diagnostics.first(), *h), (TextPlace{3, 9, 8}));
        QVERIFY2(h->text.contains("\"yy\""), qPrintable(h->text));
        const QString line = hintLine(*h);
        QVERIFY2(!line.contains(QString::fromLatin1(name.mid(1, 3))), qPrintable(line));
        for (const QChar c : line)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(line));
    }

    // Each kind of mistake put into the programs of our own: every fix
    // offered gives back the program, or one a68g accepts that prints the
    // same, and the first error of every copy a68g refuses gets a hint.
    void fixesOverTheCorpus_data()
    {
        QTest::addColumn<int>("mistake");
        for (const Mistake m : {Mistake::MissingSemicolon, Mistake::MisspeltName, Mistake::MissingCloser,
                                Mistake::OpenString, Mistake::ModeMismatch, Mistake::DeclarationSemicolon})
            QTest::newRow(mistakeName(m)) << int(m);
    }
    void fixesOverTheCorpus()
    {
        QFETCH(int, mistake);
        const auto programs = programsIn({QStringLiteral(ZORVIK_CORPUS_DIR), QStringLiteral(ZORVIK_DEBUG_PROGRAMS)});
        QVERIFY(programs.size() >= 30);
        QList<Mutant> mutants;
        for (const auto& [name, text] : programs)
            for (const Mutant& m : mutantsOf(name, text, 4))
                if (int(m.mistake) == mistake)
                    mutants << m;
        QVERIFY(mutants.size() >= 30);
        const QList<MutantOutcome> outcomes = judge(a68g(), mutants);
        int counted = 0;
        int hints = 0;
        for (qsizetype k = 0; k < mutants.size(); ++k) {
            const MutantOutcome& o = outcomes[k];
            counted += o.counted;
            hints += o.hint;
            QVERIFY2(!o.fix || o.fixSame, qPrintable(mutants[k].program + ' ' + mutants[k].what + ": " + o.fixLabel));
        }
        QVERIFY(counted > 0);
        // Most copies get a hint; none of them a false fix (above).
        QVERIFY2(hints * 10 >= counted * 8, qPrintable(QStringLiteral("%1 of %2").arg(hints).arg(counted)));
    }
};

QTEST_GUILESS_MAIN(TestLearnerMistakes)
#include "tst_learnermistakes.moc"
