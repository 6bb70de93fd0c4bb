// The hints under a68g's messages, from a table of real reports: each row
// a learner's program with a68g 3.1.2's own output for it (captured from
// `a68g --check`, or from a run for the runtime errors), and what the hint
// must say: its kind, the spot a teacher would point at, the fix it offers
// and the names it offers. A report the hints do not know gets none. Each
// fix, applied, is checked again with the real a68g: that diagnostic gone
// and no new error. And the did-you-mean's own rules: blanks ignored, the
// program's names before the prelude's, what is visible where.
#include "placeddiagnostic.h"
#include "recordedoutputs.h"
#include "testutil.h"
#include "text/diagnostichints.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The name is the key of the whole test: the data functions hand it to QTest as a row's tag, and
// the test functions find the Report again with it. Names must therefore be unique, since the
// search stops at the first match, and must be spelled the same in the table of expected hints.
struct Report {
    const char* name;
    // Bytes rather than text, since hints and fixes count in byte offsets as well as in
    // characters. A literal is broken after a hex escape, as in "\x9f" "e", because a hex escape
    // takes in every hex digit that follows and would swallow the "e".
    QByteArray program;
    // The blanks at the end of the marker lines belong to the report. reportsAreA68gsOwn compares
    // these bytes with the real output, so an editor that trims them inside the literals makes
    // that test fail.
    QByteArray output;  // a68g's, verbatim
};

// A program too long for a68g's default heap: its parser gives up at about
// 7 000 such lines.
QByteArray longProgram()
{
    QByteArray text = "BEGIN\n  INT x := 0;\n";
    // 10 000 lines stand well above the limit of about 7 000, so the row does not hang on the
    // exact size of the heap.
    for (int i = 0; i < 10000; ++i)
        text += "  x +:= " + QByteArray::number(i) + ";\n";
    return text + "  print(x)\nEND\n";
}

// Captured from a68g 3.1.2 with stdin not a terminal.
const Report Reports[] = {
    {"missing ; at the end of the line before",
     "BEGIN\n  INT x := 1\n  print(x)\nEND\n",
     "3       print(x)\n        1       \na68g: syntax error: 1: possibly a missing or erroneous separator nearby.\n"},
    {"missing ;, CR LF and tabs",
     "BEGIN\r\n\tINT x := 1\r\n\tprint(x)\r\nEND\r\n",
     "3            print(x)\n             1       \na68g: syntax error: 1: possibly a missing or erroneous separator nearby.\n"},
    {"missing ; before a comment at the line's end",
     "BEGIN\n  INT x := 1 # the count #\n  print(x)\nEND\n",
     "3       print(x)\n        1       \na68g: syntax error: 1: possibly a missing or erroneous separator nearby.\n"},
    {"missing ; after a non-ASCII string",
     "BEGIN\n  STRING s := \"gr\xc3" "\xb6" "\xc3" "\x9f" "e\"\n  print(s)\nEND\n",
     "3       print(s)\n        1       \na68g: syntax error: 1: possibly a missing or erroneous separator nearby.\n"},
    {"separator in the middle of a line: no spot, no fix",
     "BEGIN\n  REAL r := 1.5e;\n  print(r)\nEND\n",
     "2       REAL r := 1.5e;\n                     1 \na68g: syntax error: 1: possibly a missing or erroneous separator nearby.\n"},
    {"undeclared: a slip of the program's own name",
     "BEGIN\n  INT counter := 0;\n  coutner := 1;\n  print(counter)\nEND\n",
     "3       coutner := 1;\n        1            \na68g: error: 1: tag \"coutner\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: tabs and non-ASCII in a comment",
     "BEGIN\n\tINT count := 0;\n\tprint(cuont) # Z\xc3" "\xa4" "hler #\nEND\n",
     "3            print(cuont) # Z\\c3\\a4hler #\n                   1                     \na68g: error: 1: tag \"cuont\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: a prelude name",
     "BEGIN\n  INT total := 0;\n  FOR i TO 3 DO total +:= i OD;\n  prnt(total)\nEND\n",
     "4       prnt(total)\n        1          \na68g: error: 1: tag \"prnt\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: a name with blanks",
     "BEGIN\n  INT max value := 10;\n  print(max valeu)\nEND\n",
     "3       print(max valeu)\n              1         \na68g: error: 1: tag \"max valeu\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: a procedure, outside any BEGIN",
     "PROC square = (INT n) INT: n * n;\nprint(sqaure(3))\n",
     "2     print(sqaure(3))\n            1         \na68g: error: 1: tag \"sqaure\" has not been declared properly, in particular-program.\n"},
    {"undeclared: two names equally close, no fix",
     "BEGIN\n  INT ab := 1, ac := 2;\n  print(ad)\nEND\n",
     "3       print(ad)\n              1  \na68g: error: 1: tag \"ad\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: a loop's variable out of its loop is not offered",
     "BEGIN\n  FOR index TO 3 DO print(index) OD;\n  print(indx)\nEND\n",
     "3       print(indx)\n              1    \na68g: error: 1: tag \"indx\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: nothing close",
     "BEGIN\n  print(zzzzqqq)\nEND\n",
     "2       print(zzzzqqq)\n              1       \na68g: error: 1: tag \"zzzzqqq\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: a loop's variable used after its loop",
     "BEGIN\n  FOR i TO 3 DO SKIP OD;\n  print(i)\nEND\n",
     "3       print(i)\n              1 \na68g: error: 1: tag \"i\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: the inner of two declarations is offered",
     "BEGIN\n  INT total := 0;\n  BEGIN\n    INT total := 1;\n    print(totl)\n  END\nEND\n",
     "4         INT total := 1;\n              1          \na68g: warning: 1: declaration hides a declaration of \"total\" with larger reach.\n"
     "5         print(totl)\n                1    \na68g: error: 1: tag \"totl\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 3.\n"},
    {"undeclared: a name from the whole prelude",
     "BEGIN\n  CHAR c = \"7\";\n  print(isdigt(c))\nEND\n",
     "3       print(isdigt(c))\n              1         \na68g: error: 1: tag \"isdigt\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"undeclared: a parameter is not offered outside its routine",
     "PROC f = (INT count) INT: count;\nprint((f(1), coutn))\n",
     "2     print((f(1), coutn))\n                   1      \na68g: error: 1: tag \"coutn\" has not been declared properly, in collateral-clause starting at \"(\" in this line.\n"},
    {"undeclared: a conformity case's name",
     "BEGIN\n  UNION (INT, REAL) u = 1;\n  CASE u IN (INT value): print(valeu) ESAC\nEND\n",
     "3       CASE u IN (INT value): print(valeu) ESAC\n                                     1          \na68g: error: 1: tag \"valeu\" has not been declared properly, in conformity-clause starting at \"CASE\" in this line.\n"},
    {"undeclared operator: no mode offered",
     "BEGIN\n  INT a := 1;\n  print(SQR a)\nEND\n",
     "3       print(SQR a)\n              1     \na68g: syntax error: 1: tag \"SQR\" has not been declared properly.\n"},
    {"undeclared mode after bounds",
     "BEGIN\n  [3] POINTS p;\n  SKIP\nEND\n",
     "2       [3] POINTS p;\n            1        \na68g: syntax error: 1: tag \"POINTS\" has not been declared properly.\n"},
    {"undeclared mode",
     "BEGIN\n  POINT p;\n  SKIP\nEND\n",
     "2       POINT p;\n        1       \na68g: syntax error: 1: tag \"POINT\" has not been declared properly.\n"},
    {"undeclared mode: a slip of the program's own",
     "MODE POINT = STRUCT (REAL x, y);\nPOIMT p;\nSKIP\n",
     "2     POIMT p;\n      1       \na68g: syntax error: 1: tag \"POIMT\" has not been declared properly.\n"},
    {"REAL to INT",
     "BEGIN\n  INT i := 1.5;\n  print(i)\nEND\n",
     "2       INT i := 1.5;\n            1        \na68g: error: 1: REAL cannot be coerced to INT in a strong-unit, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"a string to INT",
     "BEGIN\n  INT i := \"abc\";\n  print(i)\nEND\n",
     "2       INT i := \"abc\";\n            1          \na68g: error: 1: [] CHAR cannot be coerced to INT in a strong-unit, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"IF without FI",
     "BEGIN\n  INT x := 1;\n  IF x > 0 THEN\n    print(x)\nEND\n",
     "3       IF x > 0 THEN\n        1            \na68g: syntax error: 1: encountered end-symbol in line 5 but expected fi-symbol, check for \"IF\" without matching \"FI\".\n"},
    {"IF without FI, CR LF",
     "BEGIN\r\n  IF TRUE THEN print(1) ELSE print(2)\r\nEND\r\n",
     "2       IF TRUE THEN print(1) ELSE print(2)\n        1                                  \na68g: syntax error: 1: encountered end-symbol in line 3 but expected fi-symbol, check for \"IF\" without matching \"FI\".\n"},
    {"DO without OD",
     "BEGIN\n  FOR i TO 3 DO\n    print(i)\nEND\n",
     "2       FOR i TO 3 DO\n                   1 \na68g: syntax error: 1: encountered end-symbol in line 4 but expected od-symbol, check for \"DO\" without matching \"OD\".\n"},
    {"CASE without ESAC",
     "BEGIN\n  INT x := 1;\n  CASE x IN print(1), print(2)\nEND\n",
     "3       CASE x IN print(1), print(2)\n        1                           \na68g: syntax error: 1: encountered end-symbol in line 4 but expected esac-symbol, check for \"CASE\" without matching \"ESAC\".\n"},
    {"BEGIN without END",
     "BEGIN\n  INT x := 1;\n  print(x)\n",
     "1     BEGIN\n      1    \na68g: syntax error: 1: incorrect nesting, check for \"BEGIN\" without matching \"END\".\n"},
    {"BEGIN without END, no final line end",
     "BEGIN\n\tprint(1)",
     "1     BEGIN\n      1    \na68g: syntax error: 1: incorrect nesting, check for \"BEGIN\" without matching \"END\".\n"},
    {"IF without FI, a ; before END: no fix",
     "BEGIN\n  IF TRUE THEN\n    print(1);\nEND\n",
     "2       IF TRUE THEN\n        1           \na68g: syntax error: 1: encountered end-symbol in line 4 but expected fi-symbol, check for \"IF\" without matching \"FI\".\n"},
    {"( without ): no fix",
     "BEGIN\n  print((1, 2);\n  SKIP\nEND\n",
     "2       print((1, 2);\n             1       \na68g: syntax error: 1: encountered end-symbol in line 4 but expected close-symbol, check for \"(\" without matching \")\".\n"},
    {"[ without ]",
     "BEGIN\n  [3] INT a;\n  a[1 := 2;\n  print(a)\nEND\n",
     "3       a[1 := 2;\n         1       \na68g: syntax error: 1: encountered end-symbol in line 5 but expected bus-symbol, check for \"[\" without matching \"]\".\n"},
    {"an extra )",
     "BEGIN\n  print(1))\nEND\n",
     "1     BEGIN\n      1    \na68g: syntax error: 1: encountered close-symbol in line 2 but expected end-symbol, check for \")\" without matching \"(\".\n"},
    {"an extra FI",
     "BEGIN\n  print(1);\n  FI\nEND\n",
     "1     BEGIN\n      1    \na68g: syntax error: 1: encountered fi-symbol in line 3 but expected end-symbol, check for \"FI\" without matching \"IF\".\n"},
    {"an extra END",
     "BEGIN\n  print(1)\nEND\nEND\n",
     "1     BEGIN\n      1    \na68g: syntax error: 1: incorrect nesting, check for missing or unmatched keyword.\n"},
    {"unterminated string",
     "BEGIN\n  print(\"abc)\nEND\n",
     "2       print(\"abc)\n        1          \na68g: 1: unterminated string.\n"},
    {"unterminated string after non-ASCII text",
     "BEGIN\n  print((\"\xc3" "\xa9" "t\xc3" "\xa9" "\", \"abc));\nEND\n",
     "2       print((\"\\c3\\a9t\\c3\\a9\", \"abc));\n        1                              \na68g: 1: unterminated string.\n"},
    {"unterminated comment at the line's start",
     "BEGIN\n  # a comment\n  print(1)\nEND\n",
     "2       # a comment\n        1          \na68g: 1: unterminated comment.\n"},
    {"unterminated comment after code",
     "BEGIN\n  print(1); # a comment\n  print(2)\nEND\n",
     "2       print(1); # a comment\n        1                    \na68g: 1: unterminated comment.\n"},
    {"unterminated CO comment",
     "BEGIN\n  CO unterminated\n  print(1)\nEND\n",
     "2       CO unterminated\n        1              \na68g: 1: unterminated comment.\n"},
    {"unterminated pragmat",
     "BEGIN\n  PR unterminated\n  print(1)\nEND\n",
     "2       PR unterminated\n        1              \na68g: 1: unterminated pragmat.\n"},
    {"unworthy: a non-ASCII letter in a name",
     "BEGIN\n  INT gr\xc3" "\xb6" "\xc3" "\x9f" "e := 1;\n  print(1)\nEND\n",
     "2       INT gr\\c3\\b6\\c3\\9fe := 1;\n        1                        \na68g: 1: unworthy character \\c3.\n"},
    {"unworthy: after a tab and a non-ASCII string",
     "BEGIN\n\tSTRING s := \"gr\xc3" "\xb6" "\xc3" "\x9f" "e\"; INT l\xc3" "\xa4" "nge := 0;\n\tprint(s)\nEND\n",
     "2            STRING s := \"gr\\c3\\b6\\c3\\9fe\"; INT l\\c3\\a4nge := 0;\n             1                                                  \na68g: 1: unworthy character \\c3.\n"},
    {"unworthy: a byte order mark",
     "\xef" "\xbb" "\xbf" "BEGIN print(1) END\n",
     "1     \\ef\\bb\\bfBEGIN print(1) END\n      1                        \na68g: 1: unworthy character \\ef.\n"},
    {"hides a prelude name",
     "BEGIN\n  INT pi = 3;\n  print(pi)\nEND\n",
     "2       INT pi = 3;\n            1      \na68g: warning: 1: declaration hides prelude declaration of REAL \"pi\".\n"},
    {"hides a declaration of larger reach",
     "BEGIN\n  INT x := 1;\n  BEGIN\n    INT x := 2;\n    print(x)\n  END;\n  print(x)\nEND\n",
     "4         INT x := 2;\n              1      \na68g: warning: 1: declaration hides a declaration of \"x\" with larger reach.\n"},
    {"hides a name with a blank, spaced otherwise",
     "BEGIN\n  INT max val := 1;\n  BEGIN\n    INT max  val := 2;\n    print(max val)\n  END;\n  print(max val)\nEND\n",
     "4         INT max  val := 2;\n              1             \na68g: warning: 1: declaration hides a declaration of \"max  val\" with larger reach.\n"},
    {"unused",
     "BEGIN\n  INT unused := 1;\n  print(1)\nEND\n",
     "2       INT unused := 1;\n            1           \na68g: warning: 1: tag \"unused\" is not used, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"division by zero, INT",
     "BEGIN\n  INT zero := 0;\n  print(1 OVER zero)\nEND\n",
     "3       print(1 OVER zero)\n                1         \na68g: runtime error: 1: attempt at INT division by zero, numerical argument out of domain, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"division by zero, REAL",
     "BEGIN\n  REAL zero := 0;\n  print(1 / zero)\nEND\n",
     "3       print(1 / zero)\n                1      \na68g: runtime error: 1: attempt at REAL division by zero, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"division by zero after a warning",
     "BEGIN\n  INT unused := 1; INT zero := 0; print(1 MOD zero)\nEND\n",
     "2       INT unused := 1; INT zero := 0; print(1 MOD zero)\n            1                                            \na68g: warning: 1: tag \"unused\" is not used, in VOID closed-clause starting at \"BEGIN\" in line 1.\n2       INT unused := 1; INT zero := 0; print(1 MOD zero)\n            1                                   2        \na68g: runtime error: 2: attempt at INT division by zero, numerical argument out of domain, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"index out of bounds",
     "BEGIN\n  [3] INT a;\n  INT i := 4;\n  a[i] := 1\nEND\n",
     "4       a[i] := 1\n          1      \na68g: runtime error: 1: index out of bounds, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"uninitialised",
     "BEGIN\n  INT x;\n  print(x + 1)\nEND\n",
     "3       print(x + 1)\n              1     \na68g: runtime error: 1: attempt to use an uninitialised INT value, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"stack overflow",
     "BEGIN\n  PROC f = (INT n) INT: f(n + 1);\n  print(f(1))\nEND\n",
     "2       PROC f = (INT n) INT: f(n + 1);\n                 1                     \na68g: runtime error: 1: stack overflow, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"end of input",
     "BEGIN\n  INT x;\n  read(x);\n  print(x)\nEND\n",
     "3       read(x);\n        1       \na68g: runtime error: 1: end of file reached, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"time limit",
     "BEGIN\n  WHILE TRUE DO SKIP OD\nEND\n",
     "2       WHILE TRUE DO SKIP OD\n              1              \na68g: runtime error: 1: time limit exceeded, in VOID loop-clause starting at \"WHILE\" in this line.\n"},
    {"out of memory reading the program",
     longProgram(),
     "a68g: exiting: ./src/a68g/mem.c: 185: insufficient memory, get_fixed_heap_space\n"},
    {"out of memory as it runs",
     "BEGIN\n  [1:20000000] INT a;\n  print(a[1])\nEND\n",
     "2       [1:20000000] INT a;\n        1                  \na68g: runtime error: 1: insufficient memory, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"bad BITS denotation",
     "BEGIN\n  BITS b := 2r102;\n  print(b)\nEND\n",
     "2       BITS b := 2r102;\n                  1     \na68g: runtime error: 1: error in BITS denotation, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"INT denotation too large",
     "BEGIN\n  INT i := 12345678901234567890;\n  print(i)\nEND\n",
     "2       INT i := 12345678901234567890;\n                 1                    \na68g: runtime error: 1: error in INT denotation, numerical result out of range, in VOID closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"unknown: wrong number of arguments",
     "BEGIN\n  PROC f = (INT a, b) INT: a + b;\n  print(f(1))\nEND\n",
     "3       print(f(1))\n              1    \na68g: error: 1: incorrect number of arguments for PROC (INT, INT) INT, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"unknown: not a name",
     "BEGIN\n  INT x = 1;\n  x := 2;\n  print(x)\nEND\n",
     "3       x := 2;\n        1      \na68g: error: 1: INT secondary does not yield a name, in closed-clause starting at \"BEGIN\" in line 1.\n"},
    {"unknown: not a valid serial-clause",
     "BEGIN\n  INT x := 1 @ 2;\n  print(x)\nEND\n",
     "2       INT x := 1 @ 2;\n                     1 \na68g: syntax error: 1: construct beginning with \"BEGIN\" in line 1 followed by an initialiser-series starting in line 2 and then \"@\" and \"2\" and \";\" and a specification in line 3 and \"END\" in line 4 is not a valid serial-clause.\n"},
    {"unknown: THEN expected",
     "BEGIN\n  INT x := 1;\n  IF x > 0\n    print(x)\n  FI\nEND\n",
     "5       FI\n        1 \na68g: syntax error: 1: \"THEN\" expected in conditional-clause, near \"IF\" in line 3.\n"},
    {"unknown: mixed declarations",
     "BEGIN\n  INT a = 1\n  INT b = 2;\n  print(a+b)\nEND\n",
     "3       INT b = 2;\n            1     \na68g: syntax error: 1: possibly mixed identity and variable declaration.\n"},
    {"unknown: an empty program",
     "",
     "a68g: exiting: ./src/a68g/a68g.c: 379: source file contains no program (operation canceled)\n"},
};

// Finds a row by its name, for tests that hold only QTest's tag. The reference points into the
// constant table and so stays valid for the whole run; callers keep it without copying the
// program.
const Report& report(const QByteArray& name)
{
    // The loop binds by reference, because a copy would die at the end of its turn and the
    // returned reference would dangle. The comparison is of a QByteArray with a C string, so it
    // compares the characters and not the pointers.
    for (const Report& r : Reports)
        if (name == r.name)
            return r;
    // qFatal ends the process, which is why no return follows. A name misspelt in the table of
    // expected hints thus stops the whole run at that row instead of failing quietly.
    qFatal("no report named %s", name.constData());
}

// Gives the words used in the "kind" column of the expected hints. Two kinds with the same words
// could not be told apart by the rows, which is accepted here only for the learner's slips at the
// end.
const char* kindName(HintKind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added to HintKind.
    switch (kind) {
    case HintKind::MissingSeparator: return "missing separator";
    case HintKind::UndeclaredName: return "undeclared name";
    case HintKind::UndeclaredMode: return "undeclared mode";
    case HintKind::CannotCoerce: return "cannot coerce";
    case HintKind::UnclosedOpener: return "unclosed opener";
    case HintKind::ExtraCloser: return "extra closer";
    case HintKind::UnterminatedString: return "unterminated string";
    case HintKind::UnterminatedComment: return "unterminated comment";
    case HintKind::UnworthyCharacter: return "unworthy character";
    case HintKind::BadDenotation: return "bad denotation";
    case HintKind::HidesPrelude: return "hides prelude";
    case HintKind::HidesDeclaration: return "hides declaration";
    case HintKind::UnusedName: return "unused name";
    case HintKind::DivisionByZero: return "division by zero";
    case HintKind::IndexOutOfBounds: return "index out of bounds";
    case HintKind::Uninitialised: return "uninitialised";
    case HintKind::StackOverflow: return "stack overflow";
    case HintKind::EndOfInput: return "end of input";
    case HintKind::TimeLimit: return "time limit";
    case HintKind::OutOfMemory: return "out of memory";
    // tst_learnerhints tells these apart.
    case HintKind::LowerCaseBoldWords:
    // These eight kinds share one label, so a row with "learner's slip" shows that one of them was
    // chosen but not which. The rows for a wrong number of arguments and for an assignment to a
    // constant both read that way.
    case HintKind::ForeignOperator:
    case HintKind::RowOfValues:
    case HintKind::ArgumentCount:
    case HintKind::ConstantAssigned:
    case HintKind::StringPlusNumber:
    case HintKind::SingleQuotes:
    case HintKind::LettersForNumber: return "learner's slip";
    }
    // Reached only by a value outside the enumerators above. As no row expects "?", such a value
    // fails the comparison of kinds.
    return "?";
}

// The one diagnostic of a report that a row is about: the last one (a run's
// report repeats the warnings before its runtime error).
A68gDiagnostic diagnosticOf(const Report& r)
{
    // Both steps of the test, the expected hints and the comparison with the other version, go
    // through this one parse, so they speak of the same diagnostic.
    const QList<A68gDiagnostic> all = parseA68gDiagnostics(r.output, "a68g", r.program);
    return all.isEmpty() ? A68gDiagnostic() : all.last();
}

QString suggestionsOf(const DiagnosticHint& h)
{
    QStringList out;
    for (const NameCandidate& c : h.suggestions)
        out << c.name + " " + QString::number(c.line);
    return out.join(", ");
}

// Makes the edit as a plain replacement of bytes. With position 18, removed 0 and inserted ";",
// the text "BEGIN\n  INT x := 1\n" becomes "BEGIN\n  INT x := 1;\n": six bytes for the first line
// and twelve for the second come before the new one.
QByteArray applied(const QByteArray& text, const HintFix& fix)
{
    // The edit is made on a copy, as the text passed in is usually a program of the constant table
    // that other tests read as well.
    QByteArray out = text;
    out.replace(fix.position, fix.removed, fix.inserted);
    return out;
}

// The outcome of one run of a68g. An exit of -1 with no output stands for a check that did not
// take place or did not end in time, and both users of it then fail: one wants exit 0, the other
// an output that is not empty.
struct Check {
    int exit = -1;
    QByteArray output;
};

// Runs the real a68g with --check on a program written to a file of its own, and gives back its
// exit code and what it wrote on standard output, the stream on which the table's reports were
// captured. Each call starts afresh, so no listing or other file is left over from the row before.
Check checkWithA68g(const QByteArray& program)
{
    // The directory is removed with its contents when this object dies. The process is declared
    // later and so is destroyed first, and the file outlives its reader.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.a68");
    QFile f(path);
    // A short write counts as a failure too: a68g would otherwise check a program cut off in the
    // middle, and its report would be blamed on the hints.
    if (!f.open(QIODevice::WriteOnly) || f.write(program) != program.size())
        return {};
    // QFile buffers what is written. Without closing it here, a68g could open the file before the
    // last bytes, or any at all, have reached it.
    f.close();
    QProcess p;
    // The table's reports were captured with standard input not a terminal, so the same holds
    // here; reading from the null device also ends at once instead of waiting for somebody to
    // type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(a68g(), {"--check", path});
    // False both when a68g cannot be started and when it has not ended after 30 seconds. The empty
    // result keeps such a run apart from a check that passed with nothing to say, whose exit is 0.
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput()};
}

}  // namespace

// Most tests here are driven by the table above: a _data function picks the rows that concern it,
// and the test takes the Report back by the current tag. The expected hints and the recordings of
// the other version can be tested without a68g installed; the two tests that start it skip
// themselves when it is missing. The remaining tests give the hints, the name distance and the
// visible names small inputs made up on the spot.
class TestDiagnosticHints : public QObject {
    Q_OBJECT

private slots:
    // Every row: the right kind, the spot a teacher would point at ("" when
    // a68g's own place is the one), the fix offered ("" for none) and the
    // names offered ("name line", 0 for the prelude's).
    void hintsOfRealReports_data()
    {
        QTest::addColumn<QString>("kind");         // "" for no hint
        QTest::addColumn<QString>("spot");         // "line:column"
        // Only the label is compared here. Whether the edit behind it does what the label says is
        // tested by fixesPassTheRealCheck.
        QTest::addColumn<QString>("fix");          // the fix's label
        QTest::addColumn<QString>("suggestions");
        const struct {
            const char *name, *kind, *spot, *fix, *suggestions;
        } rows[] = {
            {"missing ; at the end of the line before", "missing separator", "2:13", "Insert \";\" at the end of line 2", ""},
            {"missing ;, CR LF and tabs", "missing separator", "2:12", "Insert \";\" at the end of line 2", ""},
            {"missing ; before a comment at the line's end", "missing separator", "2:13", "Insert \";\" at the end of line 2", ""},
            {"missing ; after a non-ASCII string", "missing separator", "2:22", "Insert \";\" at the end of line 2", ""},
            {"separator in the middle of a line: no spot, no fix", "missing separator", "", "", ""},
            {"undeclared: a slip of the program's own name", "undeclared name", "", "Rename to \"counter\"", "counter 2"},
            {"undeclared: tabs and non-ASCII in a comment", "undeclared name", "", "Rename to \"count\"", "count 2"},
            {"undeclared: a prelude name", "undeclared name", "", "Rename to \"print\"", "print 0"},
            {"undeclared: a name with blanks", "undeclared name", "", "Rename to \"max value\"", "max value 2"},
            {"undeclared: a procedure, outside any BEGIN", "undeclared name", "", "Rename to \"square\"", "square 1"},
            {"undeclared: two names equally close, no fix", "undeclared name", "", "", "ab 2, ac 2"},
            {"undeclared: a loop's variable out of its loop is not offered", "undeclared name", "", "", ""},
            {"undeclared: nothing close", "undeclared name", "", "", ""},
            {"undeclared: a loop's variable used after its loop", "undeclared name", "", "", ""},
            {"undeclared: the inner of two declarations is offered", "undeclared name", "", "Rename to \"total\"", "total 4"},
            {"undeclared: a name from the whole prelude", "undeclared name", "", "Rename to \"isdigit\"", "isdigit 0, isxdigit 0"},
            {"undeclared: a parameter is not offered outside its routine", "undeclared name", "", "", ""},
            {"undeclared: a conformity case's name", "undeclared name", "", "Rename to \"value\"", "value 3"},
            {"undeclared operator: no mode offered", "undeclared mode", "", "", ""},
            {"undeclared mode after bounds", "undeclared mode", "", "", ""},
            {"undeclared mode", "undeclared mode", "", "", ""},
            {"undeclared mode: a slip of the program's own", "undeclared mode", "", "Rename to \"POINT\"", "POINT 1"},
            {"REAL to INT", "cannot coerce", "2:3", "", ""},
            {"a string to INT", "cannot coerce", "2:3", "", ""},
            {"IF without FI", "unclosed opener", "4:13", "Insert \"FI\" before line 5", ""},
            {"IF without FI, CR LF", "unclosed opener", "2:38", "Insert \"FI\" before line 3", ""},
            {"DO without OD", "unclosed opener", "3:13", "Insert \"OD\" before line 4", ""},
            {"CASE without ESAC", "unclosed opener", "3:31", "Insert \"ESAC\" before line 4", ""},
            {"BEGIN without END", "unclosed opener", "3:11", "Insert \"END\" at the end", ""},
            {"BEGIN without END, no final line end", "unclosed opener", "2:10", "Insert \"END\" at the end", ""},
            {"IF without FI, a ; before END: no fix", "unclosed opener", "3:13", "", ""},
            {"( without ): no fix", "unclosed opener", "2:15", "", ""},
            {"[ without ]", "unclosed opener", "", "", ""},
            {"an extra )", "extra closer", "2:11", "", ""},
            {"an extra FI", "extra closer", "3:3", "", ""},
            {"an extra END", "extra closer", "4:1", "", ""},
            {"unterminated string", "unterminated string", "2:9", "", ""},
            {"unterminated string after non-ASCII text", "unterminated string", "2:17", "", ""},
            {"unterminated comment at the line's start", "unterminated comment", "", "", ""},
            {"unterminated comment after code", "unterminated comment", "2:13", "", ""},
            {"unterminated CO comment", "unterminated comment", "", "", ""},
            {"unterminated pragmat", "unterminated comment", "", "", ""},
            {"unworthy: a non-ASCII letter in a name", "unworthy character", "2:9", "", ""},
            {"unworthy: after a tab and a non-ASCII string", "unworthy character", "2:28", "", ""},
            {"unworthy: a byte order mark", "unworthy character", "", "", ""},
            {"hides a prelude name", "hides prelude", "", "", ""},
            {"hides a declaration of larger reach", "hides declaration", "", "", ""},
            {"hides a name with a blank, spaced otherwise", "hides declaration", "", "", ""},
            {"unused", "unused name", "", "", ""},
            {"division by zero, INT", "division by zero", "", "", ""},
            {"division by zero, REAL", "division by zero", "", "", ""},
            {"division by zero after a warning", "division by zero", "", "", ""},
            {"index out of bounds", "index out of bounds", "", "", ""},
            {"uninitialised", "uninitialised", "2:7", "", ""},
            {"stack overflow", "stack overflow", "", "", ""},
            {"end of input", "end of input", "", "", ""},
            {"time limit", "time limit", "", "", ""},
            {"out of memory reading the program", "out of memory", "", "", ""},
            {"out of memory as it runs", "out of memory", "", "", ""},
            {"bad BITS denotation", "bad denotation", "", "", ""},
            {"INT denotation too large", "bad denotation", "", "", ""},
            {"unknown: wrong number of arguments", "learner's slip", "", "", ""},
            {"unknown: not a name", "learner's slip", "2:7", "Declare \"x\" as a variable (:= on line 2)", ""},
            {"unknown: not a valid serial-clause", "", "", "", ""},
            {"unknown: THEN expected", "", "", "", ""},
            {"unknown: mixed declarations", "missing separator", "2:12", "Insert \";\" at the end of line 2", ""},
            {"unknown: an empty program", "", "", "", ""},
        };
        // QTest turns a C string streamed into a row into a QString, so the columns have to be
        // declared as QString. The order of the values must be that of the columns.
        for (const auto& r : rows)
            QTest::newRow(r.name) << r.kind << r.spot << r.fix << r.suggestions;
    }
    void hintsOfRealReports()
    {
        // The tag of the running row is the name of its report. A row here without a report ends
        // the run inside report().
        const Report& r = report(QTest::currentDataTag());
        const A68gDiagnostic d = diagnosticOf(r);
        // The hint is worked out from the parsed diagnostic and the program alone, so this test
        // passes or fails the same way whether or not a68g is installed.
        const std::optional<DiagnosticHint> h = hintFor(d, r.program);
        const QString kind = h ? kindName(h->kind) : "";
        // Left empty in two cases that a row does not tell apart by this column: no hint at all,
        // or a hint without a place of its own. The "kind" column separates them. A null QString
        // equals an empty one, so QString() matches "" in the table.
        const QString spot =
            h && h->spot ? QString::number(h->spot->line) + ":" + QString::number(h->spot->column) : QString();
        const QString fix = h && h->fix ? h->fix->label : QString();
        const QString suggestions = h ? suggestionsOf(*h) : QString();
        // With HINTS_DUMP set in the environment, each row prints what was found in the form of
        // the table above, ready to be compared with it or taken over. It stands before the
        // comparisons because a failing QTEST leaves the function. Quotes inside a label are
        // printed bare and need a backslash in the source.
        if (qEnvironmentVariableIsSet("HINTS_DUMP"))
            qInfo("{\"%s\", \"%s\", \"%s\", \"%s\", \"%s\"},", QTest::currentDataTag(), qPrintable(kind),
                  qPrintable(spot), qPrintable(fix), qPrintable(suggestions));
        QTEST(kind, "kind");
        QTEST(spot, "spot");
        QTEST(fix, "fix");
        QTEST(suggestions, "suggestions");
        // Rows that expect no hint, such as "unknown: THEN expected", are finished once the four
        // empty strings have matched. What follows dereferences the hint.
        if (!h)
            return;
        QVERIFY(!h->text.isEmpty());
        // The spot's column and byte offset name one place.
        if (h->spot) {
            // Splitting at line feeds leaves the CR at the end of each line of a CR LF text, and a
            // program that ends in a line feed gives an empty last entry, so a spot on that last
            // empty line still counts as inside.
            const QList<QByteArray> lines = r.program.split('\n');
            // Checked before the line is used as an index, as lines count from 1 and the list from
            // 0.
            QVERIFY(h->spot->line >= 1 && h->spot->line <= lines.size());
            const QByteArray line = lines[h->spot->line - 1];
            QCOMPARE(h->spot->column, characterColumn(line, h->spot->byteOffset));
        }
    }

    // a68g 3.5.9 reports on standard error, 3.1.2 on standard output: the
    // same programs' reports, recorded from 3.5.9 (tests/fixtures), get the
    // same hints, and where the words are the same the same diagnostics.
    void hintsOfAnotherVersion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        // True when the whole diagnostic must be equal in both versions, false for the four rows
        // listed below, where only the hints must agree.
        QTest::addColumn<bool>("sameWords");
        // 3.5.9 words these otherwise, or reports them elsewhere.
        const QStringList otherWords = {"time limit", "unknown: mixed declarations",
                                        "unknown: not a valid serial-clause", "unknown: an empty program"};
        // Rows without a recording are passed over without a word, so a report added to the table
        // is not compared across versions until its output has been recorded under the name that
        // recordedName gives it.
        for (const Report& r : Reports) {
            // The words in the table's own output decide where the recording is looked for: a
            // runtime error can come only from a run, anything else from --check.
            const QString kind = r.output.contains("runtime error") ? "run" : "check";
            const QString name = recordedName(r.name);
            if (recordedNames(kind).contains(name))
                QTest::newRow(r.name) << kind << name << !otherWords.contains(QString::fromUtf8(r.name));
        }
    }
    void hintsOfAnotherVersion()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, sameWords);
        const Report& r = report(QTest::currentDataTag());
        const RecordedOutputs recorded = recordedOutputs(kind, name);
        // Were the program changed in the table but not in the recording, the two reports would be
        // about different texts and the comparisons below would mean nothing.
        QCOMPARE(recorded.program, r.program);
        // Only the program's own output, if any, is left on standard output.
        QCOMPARE(readA68gCheck(recorded.standardOutput, {}, "a68g", r.program).diagnostics.size(), 0);
        // Both streams are passed, since this version's report is on standard error; the call
        // above with an empty second stream has shown that none of it is on standard output.
        const A68gCheckReading reading =
            readA68gCheck(recorded.standardOutput, recorded.standardError, "a68g", r.program);
        QVERIFY(reading.unread.isEmpty());
        // Has to come before last(), which must not be called on an empty list.
        QVERIFY(!reading.diagnostics.isEmpty());
        // The last diagnostic again, by the same rule as in diagnosticOf, so that the two sides
        // speak of the same one when warnings come first.
        const A68gDiagnostic theirs = reading.diagnostics.last();
        const A68gDiagnostic ours = diagnosticOf(r);
        // A row listed as worded otherwise must really differ, in its message or its line. That
        // keeps the list of exceptions short: a row that has no reason to be there fails.
        if (sameWords)
            QCOMPARE(theirs, ours);
        else
            QVERIFY(theirs.message != ours.message || theirs.line != ours.line);
        const std::optional<DiagnosticHint> theirHint = hintFor(theirs, r.program);
        const std::optional<DiagnosticHint> ourHint = hintFor(ours, r.program);
        // Holds for the rows with other words as well. Two of them, the invalid serial-clause and
        // the empty program, get no hint from the table's report, so the other version's words
        // must not bring one up either.
        QCOMPARE(theirHint.has_value(), ourHint.has_value());
        if (!ourHint)
            return;
        // From here on the hints must agree in every part, whatever the words they were made from.
        // For "unknown: mixed declarations" that means a missing separator with its spot at 2:13
        // or wherever the table's own report puts it, not merely some hint.
        QCOMPARE(theirHint->kind, ourHint->kind);
        QCOMPARE(theirHint->text, ourHint->text);
        QCOMPARE(theirHint->spot, ourHint->spot);
        QCOMPARE(theirHint->fix, ourHint->fix);
        QCOMPARE(suggestionsOf(*theirHint), suggestionsOf(*ourHint));
    }

    // The table's reports are what a68g prints today for their programs
    // (those of --check; the runtime ones come from runs).
    void reportsAreA68gsOwn_data()
    {
        // QTest takes no rows before a column has been added, so there is one although the test
        // needs nothing but the tag.
        QTest::addColumn<QString>("unused");
        // Reports with "runtime error" are left out because --check does not run the program. "Out
        // of memory reading the program" stays in: its message has no such words and comes up
        // while the long program is being read.
        for (const Report& r : Reports)
            if (!r.output.contains("runtime error"))
                QTest::newRow(r.name) << QString();
    }
    void reportsAreA68gsOwn()
    {
        // Skipped and not failed, so that the suite can be run where a68g is missing. The table is
        // then taken at its word.
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        const Report& r = report(QTest::currentDataTag());
        // Byte for byte, echoed source lines and marker lines included. Each report in the table
        // has some output, so a run that could not be started or timed out, which gives none,
        // cannot pass.
        QCOMPARE(checkWithA68g(r.program).output, r.output);
    }

    // Each fix offered, applied to the text, makes a68g's check of it lose
    // that diagnostic and report no new error.
    void fixesPassTheRealCheck_data()
    {
        QTest::addColumn<QString>("unused");
        for (const Report& r : Reports) {
            // The hints are already worked out while the rows are being made, to find those with a
            // fix. A fix that is no longer offered therefore makes its row disappear here; it is
            // the "fix" column of hintsOfRealReports that notices the loss.
            const std::optional<DiagnosticHint> h = hintFor(diagnosticOf(r), r.program);
            if (h && h->fix)
                QTest::newRow(r.name) << QString();
        }
    }
    void fixesPassTheRealCheck()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        const Report& r = report(QTest::currentDataTag());
        const A68gDiagnostic d = diagnosticOf(r);
        // Neither the hint nor its fix is tested for presence: a row exists only where the same
        // two calls on the same report gave both.
        const HintFix fix = *hintFor(d, r.program)->fix;
        const QByteArray fixed = applied(r.program, fix);
        const Check after = checkWithA68g(fixed);
        // Warnings leave the exit code at 0, errors do not. The -1 of a check that did not take
        // place fails here as well, and a68g's output is shown as the reason.
        QVERIFY2(after.exit == 0, after.output.constData());
        // Parsed against the text with the fix in it, as the lines and columns of this report
        // refer to that text and no longer to the table's program.
        const QList<A68gDiagnostic> left = parseA68gDiagnostics(after.output, "a68g", fixed);
        for (const A68gDiagnostic& l : left) {
            // Warnings may stay. The row for the inner of two declarations has one about a hidden
            // name ahead of its error, and renaming the misspelt use does not touch the
            // declarations it speaks of.
            QVERIFY2(l.severity == A68gSeverity::Warning, qPrintable(l.message));
            // Compares the words and not the place, so a fix that merely moves the same complaint
            // to another line fails too.
            QVERIFY(l.message != d.message);
        }
    }

    // The hint stays under a68g's message and never changes it; the note
    // for `zorvik --check` names the spot, else a68g's own place.
    void noteNamesTheSpot()
    {
        const Report& r = report("missing ; at the end of the line before");
        const A68gDiagnostic d = diagnosticOf(r);
        const DiagnosticHint h = *hintFor(d, r.program);
        QCOMPARE(gnuNote("p.a68", d, h), "p.a68:2:13: note: " + h.text);
        const Report& u = report("undeclared: a slip of the program's own name");
        const A68gDiagnostic ud = diagnosticOf(u);
        const DiagnosticHint uh = *hintFor(ud, u.program);
        QVERIFY(gnuNote("p.a68", ud, uh).startsWith("p.a68:3:3: note: \"coutner\" is not declared"));
        // The names offered are not part of the hint's text but are added by hintLine, with the
        // line of the declaration for a name of the program.
        QVERIFY(hintLine(uh).endsWith(" Did you mean \"counter\" (line 2)?"));
        // Where the name is declared, but not here, the hint says where.
        const Report& loop = report("undeclared: a loop's variable used after its loop");
        // The list of names offered is empty for this row, as the loop's variable cannot be used
        // there. The text itself has to explain it, or the learner would be told that a name
        // plainly present in the program is not declared.
        QVERIFY(hintFor(diagnosticOf(loop), loop.program)->text.startsWith("\"i\" is declared on line 2, but only "
                                                                            "inside its own clause"));
        // An operator is not called a mode.
        const Report& op = report("undeclared operator: no mode offered");
        // a68g's message for the operator SQR has the same wording as the one for the mode POINT,
        // so the text leaves both open.
        QVERIFY(hintFor(diagnosticOf(op), op.program)->text.contains("mode or operator"));
        // A diagnostic about the run as a whole: it has a message but is given no line and no
        // text. Nothing in the words is known to the hints, so none must come.
        A68gDiagnostic global;
        global.message = "error while opening source file, no such file or directory.";
        QVERIFY(!hintFor(global, QByteArray()));
    }

    // A diagnostic of an included file says what it is but points at
    // nothing in the including text, and offers no edit of it.
    void includedFileGetsNoPlaceInTheText()
    {
        // The last argument is the file the message belongs to, and it is what sets this
        // diagnostic apart from those of the program itself.
        A68gDiagnostic d = placedDiagnostic(A68gSeverity::Error, 1, 3,
                                            "tag \"coutner\" has not been declared properly, in closed-clause "
                                            "starting at \"BEGIN\" in line 1.",
                                            "/tmp/lib.a68");
        const std::optional<DiagnosticHint> h = hintFor(d, "BEGIN\n  INT counter := 0;\n  SKIP\nEND\n");
        QVERIFY(h);
        QCOMPARE(h->kind, HintKind::UndeclaredName);
        // The kind follows from a68g's words alone and is kept; the spot, the fix and the names
        // would have to come from the text, and all three must be absent.
        QVERIFY(!h->spot && !h->fix && h->suggestions.isEmpty());
        // The file stays set and only the words change. The text is that of the row "an extra )",
        // where the same message without a file gets the spot 2:11.
        d.message = "encountered close-symbol in line 2 but expected end-symbol, check for \")\" without matching \"(\".";
        const std::optional<DiagnosticHint> closer = hintFor(d, "BEGIN\n  print(1))\nEND\n");
        QVERIFY(closer && !closer->spot);
    }

    // A runtime error reported by whatever ran the program (the list's
    // sources alike) is known by a68g's words only.
    void runtimeErrorsOfAnySource()
    {
        // The program passed along is empty, so nothing but the severity and the words can lead to
        // the hint.
        A68gDiagnostic d = placedDiagnostic(A68gSeverity::RuntimeError, 1, 1,
                                            "index out of bounds, in VOID closed-clause starting at \"BEGIN\" in "
                                            "line 1.");
        QCOMPARE(hintFor(d, QByteArray())->kind, HintKind::IndexOutOfBounds);
        // The same words as a compile-time message are not a runtime error's.
        d.severity = A68gSeverity::Error;
        QVERIFY(!hintFor(d, QByteArray()));
    }

    // Each pair is compared in both directions by the test. The distance counts single slips: a
    // letter put in, left out or replaced, or two neighbours swapped.
    void nameDistance_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("same") << "counter" << "counter" << 0;
        // "tn" for "nt" counts once. As two replaced letters it would cost 2 and rank no better
        // than a name that differs in two places.
        QTest::newRow("two neighbours swapped") << "coutner" << "counter" << 1;
        QTest::newRow("blanks ignored") << "max int" << "maxint" << 0;
        // Without the blank the first is "maxvaleu", and "eu" for "ue" is the one slip left.
        QTest::newRow("blanks ignored, two letters swapped") << "max valeu" << "maxvalue" << 1;
        // From "prnt", put in an "i" and leave out the "t". Compare the next row, where the "i"
        // alone is enough.
        QTest::newRow("two slips") << "prnt" << "prin" << 2;
        QTest::newRow("one missing") << "prnt" << "print" << 1;
        // An empty name is as far from another as that one is long, here three letters to put in.
        QTest::newRow("empty") << "" << "abc" << 3;
    }
    void nameDistance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, distance);
        // The :: is needed because the test function has the same name and would be found first
        // inside the class.
        QCOMPARE(::nameDistance(a, b), distance);
        // The order of the arguments must not matter, so callers need not care which of the two
        // names is the misspelt one.
        QCOMPARE(::nameDistance(b, a), distance);
    }

    // What the analysis declares and where each is visible: its own clause,
    // a loop's variable only in the loop, parameters in their routine's
    // body, an inner declaration hiding an outer one.
    void visibleNames_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The test looks for the first occurrence, so these words must not turn up earlier in the
        // text. For the routine's body "m * n" serves as its own marker, since the parameters
        // before it are written "n, m".
        QTest::addColumn<QString>("at");  // the place: just before this
        // Each entry is a name and the line of its declaration, in the order in which the text
        // declares them; the comparison is of whole lists, so a name too many fails as well.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("declarations of each form")
            << QByteArray("BEGIN\n  MODE POINT = STRUCT (REAL x, y);\n  INT a := 1, b = 2;\n  REAL c;\n"
                          "  PROC f = (INT n, m) INT: n;\n  [3] INT row;\n  STRING s := \"x\";\n  HERE\nEND\n")
            << "HERE" << QStringList{"POINT 2", "a 3", "b 3", "c 4", "f 5", "row 6", "s 7"};
        // The routine's own name is there beside its parameters, which is what lets a routine call
        // itself.
        QTest::newRow("parameters in their routine's body")
            << QByteArray("BEGIN\n  INT a;\n  PROC f = (INT n, m) INT:\n    m * n;\n  SKIP\nEND\n") << "m * n"
            << QStringList{"a 2", "f 3", "n 3", "m 3"};
        QTest::newRow("a name declared again inside: the inner one")
            << QByteArray("BEGIN\n  INT x;\n  BEGIN\n    REAL x;\n    HERE\n  END\nEND\n") << "HERE"
            << QStringList{"x 4"};
        QTest::newRow("a conformity case's name in its unit")
            << QByteArray("BEGIN\n  UNION (INT, REAL) u = 1;\n  CASE u IN (INT i): HERE ESAC\nEND\n") << "HERE"
            << QStringList{"u 2", "i 3"};
        QTest::newRow("labels")
            << QByteArray("BEGIN\n  again: SKIP;\n  HERE\nEND\n") << "HERE" << QStringList{"again 2"};
        // The counterpart is the next row, with the same two declarations but the place inside the
        // inner clause, where both names are expected.
        QTest::newRow("an inner clause's names end with it")
            << QByteArray("BEGIN\n  INT outer;\n  BEGIN INT inner; SKIP END;\n  HERE\nEND\n") << "HERE"
            << QStringList{"outer 2"};
        QTest::newRow("inside the inner clause, both")
            << QByteArray("BEGIN\n  INT outer;\n  BEGIN INT inner; HERE END\nEND\n") << "HERE"
            << QStringList{"outer 2", "inner 3"};
        QTest::newRow("a loop's variable in its loop")
            << QByteArray("BEGIN\n  FOR i FROM 1 TO 3 DO HERE OD\nEND\n") << "HERE" << QStringList{"i 2"};
        QTest::newRow("not after its loop")
            << QByteArray("BEGIN\n  FOR i TO 3 DO SKIP OD;\n  HERE\nEND\n") << "HERE" << QStringList{};
        // "b" is assigned to but declared nowhere, so it must not be offered; a misspelt name
        // would otherwise become a suggestion for itself or for the next slip.
        QTest::newRow("an assignment declares nothing")
            << QByteArray("BEGIN\n  INT a;\n  a := 1;\n  b := 2;\n  HERE\nEND\n") << "HERE" << QStringList{"a 2"};
        QTest::newRow("CR LF, a tab, non-ASCII in a comment")
            << QByteArray("BEGIN # gr\xc3\xb6\xc3\x9f" "e #\r\n\tINT count := 0;\r\n\tHERE\r\nEND\r\n") << "HERE"
            << QStringList{"count 2"};
        QTest::newRow("names in comments and strings are none")
            << QByteArray("BEGIN\n  # INT hidden; #\n  STRING s := \"INT no\";\n  HERE\nEND\n") << "HERE"
            << QStringList{"s 3"};
    }
    void visibleNames()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, at);
        // The place is passed as a byte offset into the same bytes that are analysed, so letters
        // of two bytes before it need no conversion.
        const QList<NameCandidate> all = ::visibleNames(text, text.indexOf(at.toUtf8()));
        QStringList names;
        for (const NameCandidate& c : all)
            if (c.line > 0)
                names << c.name + " " + QString::number(c.line);
        QTEST(names, "names");
        // The prelude's follow the program's.
        QVERIFY(all.size() > names.size());
        // Taking the rest from the number of the program's names onwards gives the prelude's list,
        // complete and in its order, only if no prelude name comes before or between the
        // program's.
        QCOMPARE(all.mid(names.size()), preludeCandidates());
    }

    // The program's names come first, then the prelude's, each by
    // distance; a mode is offered for a mode only; a name never for itself.
    void closestNames()
    {
        // Each candidate has a name, its line (0 for the prelude's) and whether it is a mode.
        // "prnt" itself is among them, as happens when the misspelt name is also declared
        // somewhere.
        const QList<NameCandidate> candidates = {{"prit", 3, false}, {"pint", 4, false}, {"PRINT", 5, true},
                                                 {"prnt", 6, false}, {"print", 0, false}};
        // "prit", "pint" and "print" are all one slip away from "prnt", so the distance does not
        // decide: the program's two come first in their given order, and the prelude's follows.
        // "prnt" is dropped as the name asked for, and "PRINT" as a mode.
        QCOMPARE(::closestNames("prnt", candidates, false),
                 (QList<NameCandidate>{{"prit", 3, false}, {"pint", 4, false}, {"print", 0, false}}));
        // With the last argument true only modes are considered, so the four other names are
        // passed over however close they are.
        QCOMPARE(::closestNames("PRNT", candidates, true), (QList<NameCandidate>{{"PRINT", 5, true}}));
        // Names that are too far off are not offered at all; a poor guess would be worse than
        // none.
        QCOMPARE(::closestNames("x", candidates, false), QList<NameCandidate>{});
        // Without its blank "max it" lacks one letter of "maxint". value(0) gives an empty
        // candidate when the list is empty, so a miss shows as a failed comparison and not as a
        // crash.
        QCOMPARE(::closestNames("max it", preludeCandidates(), false).value(0).name, QString("maxint"));
    }

    // No text and no message crashes the hints, and every place and edit
    // they give lies inside the text.
    void oddInputs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        // Counted in bytes from 0; the test adds one to get the column that the diagnostic
        // carries.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty text") << QByteArray() << 1 << 0 << "possibly a missing or erroneous separator nearby.";
        QTest::newRow("line past the end") << QByteArray("x\n") << 9 << 4 << "tag \"x\" has not been declared properly.";
        QTest::newRow("offset past the line") << QByteArray("BEGIN\nEND") << 2 << 40 << "unterminated string.";
        QTest::newRow("closer on a line not there")
            << QByteArray("BEGIN\n") << 1 << 0
            << "encountered end-symbol in line 99 but expected fi-symbol, check for \"BEGIN\" without matching \"END\".";
        QTest::newRow("empty tag") << QByteArray("BEGIN\n") << 1 << 0 << "tag \"\" has not been declared properly.";
        // There is no line feed in this text, so code that splits only at those sees one single
        // line and finds no line before it to put a semicolon on.
        QTest::newRow("CR alone") << QByteArray("BEGIN\rINT x := 1\rprint(x)\rEND") << 1 << 3
                                  << "possibly a missing or erroneous separator nearby.";
    }
    void oddInputs()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, offset);
        QFETCH(QString, message);
        // Getting through this call is most of the test; a row for which no hint or no fix comes
        // back has passed.
        const std::optional<DiagnosticHint> h =
            hintFor(placedDiagnostic(A68gSeverity::Error, line, offset + 1, message), text);
        if (h && h->fix) {
            // The end of the text itself is allowed, with nothing removed: that is where an "END"
            // is added to a program that lacks it.
            QVERIFY(h->fix->position >= 0 && h->fix->position + h->fix->removed <= text.size());
        }
    }
};

// The guiless form starts a QCoreApplication, so the test runs without a display. The moc file
// included after it is needed because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestDiagnosticHints)
#include "tst_diagnostichints.moc"
