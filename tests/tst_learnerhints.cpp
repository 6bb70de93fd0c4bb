// The hints for a learner's slips, through the real a68g: each row a
// program with one slip, checked (or run, with its input) by a68g, and the
// hint the hints give for a68g's first error: its kind, words of its text,
// its spot and its fix. A fix, applied, gives a program a68g accepts that
// prints what the program the learner meant prints. The corpus's programs,
// with each report the hints key on put at each of their tokens, get none.
#include "corpusrows.h"
#include "placeddiagnostic.h"
#include "testutil.h"
#include "text/analysedtext.h"
#include "text/diagnostichints.h"
#include "text/learnerhints.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The strings returned here are the ones the rows spell out in Row::kind, and hintOfTheSlip
// compares the two for equality. Changing a word here means changing it in each row that uses it.
const char* kindName(HintKind kind)
{
    switch (kind) {
    case HintKind::LowerCaseBoldWords: return "lower case";
    case HintKind::ForeignOperator: return "foreign operator";
    case HintKind::RowOfValues: return "row of values";
    case HintKind::ArgumentCount: return "argument count";
    case HintKind::ConstantAssigned: return "constant assigned";
    case HintKind::StringPlusNumber: return "string plus number";
    case HintKind::SingleQuotes: return "single quotes";
    case HintKind::LettersForNumber: return "letters for number";
    // Hints outside the learner's slips share one name. A row can so demand that some different
    // hint answers the report: "max in" expects "other" together with a rename, which shows that
    // the lower-case hint kept out. A new kind of slip needs its own case above, or its rows could
    // only be told apart from such hints by their text.
    default: return "other";
    }
}

// What one a68g process left behind. Only standard output is kept, and it is both the report the
// parsers read and the printed result that a fixed program is judged by.
struct Outcome {
    // Stays -1 if the program could not be written, a68g did not start, or it ran past its time
    // limit. The tests ask for exactly 1 or exactly 0, so none of these failures can pass for a
    // result of a68g.
    int exit = -1;
    QByteArray output;
};

// a68g on `program`: its check, or with `input` on its standard input a
// run.
Outcome a68gOn(const QByteArray& program, bool run, const QByteArray& input = {})
{
    // Each call has a folder of its own, removed when the call returns, so no run sees files of
    // another. The folder is declared before the process and is therefore destroyed after it: on a
    // time-out the QProcess destructor first ends a68g, and then the folder it works in goes.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.a68");
    QFile f(path);
    // A short write counts as a failure too, since a68g would otherwise report on a cut-off
    // program and the line and column of its error would mean nothing.
    if (!f.open(QIODevice::WriteOnly) || f.write(program) != program.size())
        return {};
    // Closing flushes what QFile still holds in its buffer. a68g opens the file by its path, so
    // without this it could read an empty or partial program.
    f.close();
    QProcess p;
    // The child gets the caller's environment less A68G_OPTIONS, through which a68g takes options.
    // Options set on the developer's machine would otherwise change how the rows' programs are
    // checked and run.
    p.setProcessEnvironment([] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("A68G_OPTIONS");
        return e;
    }());
    // a68g keeps its random seed in the folder it runs in.
    p.setWorkingDirectory(dir.path());
    // A check takes no input, so it gets the null device. A run keeps the default pipe, which is
    // written to below. This has to be set before start, as QProcess connects the channels when it
    // launches the program.
    if (!run)
        p.setStandardInputFile(QProcess::nullDevice());
    // The same program text takes one of two routes: "--check" only analyses it, while without
    // that option a68g also executes it. Errors that show while reading input need the second
    // route.
    p.start(a68g(), run ? QStringList{path} : QStringList{"--check", path});
    if (!p.waitForStarted(30000))
        return {};
    // The input is written once the process is up, and the channel is then closed. Closing matters
    // even for empty input: a program that reads more than it was given meets the end of its input
    // at once, where an open pipe would keep it waiting until the 30 seconds are over.
    if (run) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput()};
}

// Does to a copy what the editor does with a fix: takes out `removed` bytes at `position` and puts
// `inserted` there. For the text "IF x == 1", position 5, 2 bytes removed and "=" inserted give
// "IF x = 1". A fix is a single span, so one that touches several places, such as both new
// brackets of print ((a, b)), has to carry the unchanged text between them in `inserted`.
QByteArray applied(const QByteArray& text, const HintFix& fix)
{
    QByteArray out = text;
    out.replace(fix.position, fix.removed, fix.inserted);
    return out;
}

// One slip and all that is expected of its hint. The members are filled in by position, so their
// order is that of the braces in rows(). The last two have defaults, and a row that is only
// checked leaves them out.
struct Row {
    // Also the row's tag in Qt Test and the key rowNamed looks it up by, so it must be unique: of
    // two rows with one name, the first would be tested twice and the second not at all.
    const char* name;
    QByteArray program;
    const char* kind;     // "" for no hint of a learner's slip
    // Looked for as a part of the hint's text, so a row need quote only what matters. An empty
    // string is found in every text and so asks nothing of the wording.
    const char* words;    // in the hint's text
    const char* spot;     // "line:column", "" for a68g's own place
    const char* fix;      // the fix's label, "" for none
    // Never compared with the fixed text itself, only by what it prints, so the two may differ in
    // layout. The row for "max in" shows this: its fix writes "maxint" where this has "max int",
    // which is the same name in Algol 68. Rows without a fix leave it empty, because their test
    // ends before it is needed.
    QByteArray intended;  // what the fix must print the same as
    // The fixed program and the intended one are both run with this, whatever `run` says. The row
    // "read" gives both "3 4" and so expects 7 from each.
    QByteArray input = {};  // run with this on standard input
    // Whether the faulty program itself is run rather than checked to get its report. The rows
    // with letters typed for a number need it, as their programs are correct and fail only on
    // reading. It also decides which of the two parsers takes a68g's output.
    bool run = false;
};

// Builds the whole table anew on each call. The data function goes through it once for the names,
// while the test itself takes its row from the copy that rowNamed keeps.
QList<Row> rows()
{
    // The rows are grouped by kind of slip, and the groups hold near misses besides the slips: a
    // case where the hint must leave the field to another one, or must speak but offer no fix.
    // Examples are && before a subscript, where AND would still evaluate a[i] with i out of
    // bounds, and a list with two constants. Such rows have an empty label and an empty intended
    // program. Line ends are written out in each program, so the rows with \r\n test the offsets
    // in such texts.
    return {
        // Bold words in lower case
        {"a whole program in lower case",
         "begin\n  int n := 5;\n  int sum := 0;\n  for i to n do\n    sum +:= i\n  od;\n  if sum > 10 then\n"
         "    print((\"big\", newline))\n  else\n    print((\"small\", newline))\n  fi\nend\n",
         "lower case", "\"then\" here is read as part of a name", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT n := 5;\n  INT sum := 0;\n  FOR i TO n DO\n    sum +:= i\n  OD;\n  IF sum > 10 THEN\n"
         "    print((\"big\", newline))\n  ELSE\n    print((\"small\", newline))\n  FI\nEND\n"},
        {"begin int x", "begin int x := 5;\n  print(x)\nend\n", "lower case", "\"end\"", "",
         "Write Algol 68's own words in capitals", "BEGIN INT x := 5;\n  print(x)\nEND\n"},
        {"int x in a BEGIN", "BEGIN int x := 5;\n  print(x)\nEND\n", "lower case", "\"int\" here is read", "",
         "Write Algol 68's own words in capitals", "BEGIN INT x := 5;\n  print(x)\nEND\n"},
        {"int x with no BEGIN", "int x := 5;\nprint(x)\n", "lower case", "\"int\"", "",
         "Write Algol 68's own words in capitals", "INT x := 5;\nprint(x)\n"},
        {"real and bool", "BEGIN\n  real r := 1.5;\n  bool b := r > 1.0;\n  print((r, b))\nEND\n", "lower case",
         "\"real\"", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  REAL r := 1.5;\n  BOOL b := r > 1.0;\n  print((r, b))\nEND\n"},
        {"then and fi in lower case", "BEGIN\n  INT x := 5;\n  if x > 3 then print(\"big\") fi\nEND\n", "lower case",
         "\"then\"", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT x := 5;\n  IF x > 3 THEN print(\"big\") FI\nEND\n"},
        {"then alone in lower case", "BEGIN\n  INT x := 1;\n  IF x = 1 then print(\"one\") FI\nEND\n", "lower case",
         "\"then\"", "3:12", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT x := 1;\n  IF x = 1 THEN print(\"one\") FI\nEND\n"},
        {"for in lower case", "BEGIN\n  INT n := 0;\n  for i to 3 do n +:= i od;\n  print(n)\nEND\n", "lower case",
         "\"for\"", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT n := 0;\n  FOR i TO 3 DO n +:= i OD;\n  print(n)\nEND\n"},
        {"mod and a prelude name with a bold word's in it",
         "begin\n  int n := read int;\n  if n mod 2 = 1 then print(\"odd\") else print(max int) fi\nend\n", "lower case",
         "", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT n := read int;\n  IF n MOD 2 = 1 THEN print(\"odd\") ELSE print(max int) FI\nEND\n", "7\n", true},
        {"do in lower case before OD", "BEGIN\n  FOR i TO 3 do print(i) OD\nEND\n", "lower case", "\"do\"", "2:14",
         "Write Algol 68's own words in capitals", "BEGIN\n  FOR i TO 3 DO print(i) OD\nEND\n"},
        {"end in lower case after BEGIN", "BEGIN\n  INT x := 3;\n  print(x)\nend\n", "lower case", "\"end\"", "4:1",
         "Write Algol 68's own words in capitals", "BEGIN\n  INT x := 3;\n  print(x)\nEND\n"},
        {"begin in lower case before END", "begin\n  INT x := 3;\n  print(x)\nEND\n", "lower case", "\"begin\"", "",
         "Write Algol 68's own words in capitals", "BEGIN\n  INT x := 3;\n  print(x)\nEND\n"},
        {"in in lower case in CASE", "BEGIN\n  INT n := 2;\n  CASE n in print(1), print(2) ESAC\nEND\n", "lower case",
         "\"in\"", "3:10", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT n := 2;\n  CASE n IN print(1), print(2) ESAC\nEND\n"},
        {"a DO left out, no word in lower case: not this hint", "BEGIN\n  FOR i TO 3 print(i) OD\nEND\n", "other", "",
         "", "", ""},
        {"a procedure, strings and comments kept",
         "# int and if stay here #\nproc square = (int n) int: n * n;\nprint((\"if then\", square(3), newline))\n",
         "lower case", "\"int\"", "", "Write Algol 68's own words in capitals",
         "# int and if stay here #\nPROC square = (INT n) INT: n * n;\nprint((\"if then\", square(3), newline))\n"},
        {"a name that is a bold word's: kept",
         "begin\n  int in := 3;\n  print(in)\nend\n", "lower case", "\"end\"", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT in := 3;\n  print(in)\nEND\n"},
        {"a parameter named as a bold word: kept",
         "proc show = (int from, to) void: print((from, to, newline));\nshow(1, 2)\n", "lower case", "\"void\"", "",
         "Write Algol 68's own words in capitals",
         "PROC show = (INT from, to) VOID: print((from, to, newline));\nshow(1, 2)\n"},
        {"a label and GO TO",
         "begin\n  int n := 0;\n  again: n +:= 1;\n  if n < 3 then go to again fi;\n  print(n)\nend\n", "lower case",
         "\"then\"", "", "Write Algol 68's own words in capitals",
         "BEGIN\n  INT n := 0;\n  again: n +:= 1;\n  IF n < 3 THEN GO TO again FI;\n  print(n)\nEND\n"},
        {"a prelude name misspelt with a bold word in it: not lower case",
         "BEGIN\n  print(max in)\nEND\n", "other", "\"max in\" is not declared", "", "Rename to \"maxint\"",
         "BEGIN\n  print(max int)\nEND\n"},
        {"a mode of the program's own, reported before any word in lower case",
         "begin\n  mode ACCOUNT = struct (int number, real balance);\n  ACCOUNT a := (1, 2.5);\n"
         "  print((number of a, newline))\nend\n",
         "lower case", "\"begin\" here is read as part of a name", "1:1", "Write Algol 68's own words in capitals",
         "BEGIN\n  MODE ACCOUNT = STRUCT (INT number, REAL balance);\n  ACCOUNT a := (1, 2.5);\n"
         "  print((number OF a, newline))\nEND\n"},
        {"a name after a mode of the program's own, named as a bold word: kept",
         "begin\n  mode CELL = struct (int v, w);\n  proc first = (ref CELL at) int: v of at;\n"
         "  CELL c := (7, 8);\n  print((first (c), newline))\nend\n",
         "lower case", "\"begin\" here is read as part of a name", "1:1", "Write Algol 68's own words in capitals",
         "BEGIN\n  MODE CELL = STRUCT (INT v, w);\n  PROC first = (REF CELL at) INT: v OF at;\n"
         "  CELL c := (7, 8);\n  print((first (c), newline))\nEND\n"},
        {"a mode of the program's in lower case: no fix",
         "begin\n  mode point = struct (real x, y);\n  point p := (1.0, 2.0);\n  print(x of p)\nend\n", "lower case", "", "",
         "", ""},
        // == != <> && ||
        {"== in IF", "BEGIN\n  INT x := 1;\n  IF x == 1 THEN print(\"one\") FI\nEND\n", "foreign operator",
         "compares with one =", "", "Replace \"==\" with \"=\"",
         "BEGIN\n  INT x := 1;\n  IF x = 1 THEN print(\"one\") FI\nEND\n"},
        {"== with CR LF", "BEGIN\r\n  INT x := 1;\r\n  IF x == 1 THEN print(\"one\") FI\r\nEND\r\n", "foreign operator",
         "compares with one =", "", "Replace \"==\" with \"=\"",
         "BEGIN\r\n  INT x := 1;\r\n  IF x = 1 THEN print(\"one\") FI\r\nEND\r\n"},
        {"lower case with CR LF", "begin int x := 5;\r\n  print(x)\r\nend\r\n", "lower case", "\"end\"", "",
         "Write Algol 68's own words in capitals", "BEGIN INT x := 5;\r\n  print(x)\r\nEND\r\n"},
        {"== without blanks", "BEGIN\n  INT x := 3;\n  IF x==3 THEN print(\"in\") FI\nEND\n", "foreign operator",
         "compares with one =", "", "Replace \"==\" with \"=\"",
         "BEGIN\n  INT x := 3;\n  IF x=3 THEN print(\"in\") FI\nEND\n"},
        {"== in a BOOL's value", "BEGIN\n  INT x := 1;\n  BOOL b := x == 1;\n  print(b)\nEND\n", "foreign operator",
         "one =", "", "Replace \"==\" with \"=\"", "BEGIN\n  INT x := 1;\n  BOOL b := x = 1;\n  print(b)\nEND\n"},
        {"== of strings", "BEGIN\n  STRING s := \"a\";\n  IF s == \"a\" THEN print(\"a\") FI\nEND\n",
         "foreign operator", "one =", "", "Replace \"==\" with \"=\"",
         "BEGIN\n  STRING s := \"a\";\n  IF s = \"a\" THEN print(\"a\") FI\nEND\n"},
        {"!= in WHILE", "BEGIN\n  INT x := 1;\n  WHILE x != 5 DO x +:= 1 OD;\n  print(x)\nEND\n", "foreign operator",
         "/=", "", "Replace \"!=\" with \"/=\"", "BEGIN\n  INT x := 1;\n  WHILE x /= 5 DO x +:= 1 OD;\n  print(x)\nEND\n"},
        {"<> in IF", "BEGIN\n  INT x := 1;\n  IF x <> 3 THEN print(\"not 3\") FI\nEND\n", "foreign operator", "/=",
         "", "Replace \"<>\" with \"/=\"", "BEGIN\n  INT x := 1;\n  IF x /= 3 THEN print(\"not 3\") FI\nEND\n"},
        {"&& of comparisons", "BEGIN\n  INT x := 1;\n  IF x > 0 && x < 5 THEN print(\"in\") FI\nEND\n",
         "foreign operator", "as AND", "3:12", "Replace \"&&\" with AND",
         "BEGIN\n  INT x := 1;\n  IF x > 0 AND x < 5 THEN print(\"in\") FI\nEND\n"},
        {"&& without blanks", "BEGIN\n  INT x := 3;\n  IF x>0&&x<5 THEN print(\"in\") FI\nEND\n", "foreign operator",
         "as AND", "3:9", "Replace \"&&\" with AND", "BEGIN\n  INT x := 3;\n  IF x>0 AND x<5 THEN print(\"in\") FI\nEND\n"},
        {"&& of bracketed comparisons", "BEGIN\n  INT x := 1;\n  IF (x > 0) && (x < 5) THEN print(\"in\") FI\nEND\n",
         "foreign operator", "as AND", "3:14", "Replace \"&&\" with AND",
         "BEGIN\n  INT x := 1;\n  IF (x > 0) AND (x < 5) THEN print(\"in\") FI\nEND\n"},
        {"&& of BOOLs in print", "BEGIN\n  BOOL a := TRUE, b := FALSE;\n  print(a && b)\nEND\n", "foreign operator",
         "as AND", "3:11", "Replace \"&&\" with AND", "BEGIN\n  BOOL a := TRUE, b := FALSE;\n  print(a AND b)\nEND\n"},
        {"&& before a subscript: no fix",
         "BEGIN\n  [3] INT a := (1, 2, 3);\n  INT i := 4;\n  IF i <= 3 && a[i] > 0 THEN print(\"yes\") FI\nEND\n",
         "foreign operator", "ANDTH", "4:13", "", ""},
        {"&& before a call: no fix",
         "BEGIN\n  PROC ok = (INT n) BOOL: n > 0;\n  INT x := 1;\n  IF x > 0 && ok(x) THEN print(\"yes\") FI\nEND\n",
         "foreign operator", "ANDTH", "4:12", "", ""},
        {"|| in IF", "BEGIN\n  INT x := 1;\n  IF x < 0 || x > 5 THEN print(\"out\") FI\nEND\n", "foreign operator",
         "as OR", "", "Replace \"||\" with OR", "BEGIN\n  INT x := 1;\n  IF x < 0 OR x > 5 THEN print(\"out\") FI\nEND\n"},
        {"|| in a BOOL's value", "BEGIN\n  BOOL a := TRUE, b := FALSE;\n  BOOL c := a || b;\n  print(c)\nEND\n",
         "foreign operator", "as OR", "", "Replace \"||\" with OR",
         "BEGIN\n  BOOL a := TRUE, b := FALSE;\n  BOOL c := a OR b;\n  print(c)\nEND\n"},
        {"|| in WHILE", "BEGIN\n  INT x := 3;\n  WHILE x > 0 || x > 5 DO x -:= 1 OD;\n  print(x)\nEND\n",
         "foreign operator", "as OR", "", "Replace \"||\" with OR",
         "BEGIN\n  INT x := 3;\n  WHILE x > 0 OR x > 5 DO x -:= 1 OD;\n  print(x)\nEND\n"},
        {"|| without blanks", "BEGIN\n  INT x := 3;\n  IF x>0||x<5 THEN print(\"in\") FI\nEND\n", "foreign operator",
         "as OR", "", "Replace \"||\" with OR", "BEGIN\n  INT x := 3;\n  IF x>0 OR x<5 THEN print(\"in\") FI\nEND\n"},
        // print (a, b) and other calls with too many or too few arguments
        {"print with one pair of brackets", "BEGIN\n  INT sum := 3;\n  print (\"Sum is \", sum)\nEND\n",
         "row of values", "print ((\"Sum is \", sum))", "", "Put the values in brackets of their own",
         "BEGIN\n  INT sum := 3;\n  print ((\"Sum is \", sum))\nEND\n"},
        {"print with newline, outside BEGIN", "INT sum := 3;\nprint (\"Sum is \", whole (sum, 0), newline)\n",
         "row of values", "one argument", "", "Put the values in brackets of their own",
         "INT sum := 3;\nprint ((\"Sum is \", whole (sum, 0), newline))\n"},
        {"print, no blank, a ; after", "BEGIN\n  INT a := 1, b := 2;\n  print(a, b);\n  print(newline)\nEND\n",
         "row of values", "print((a, b))", "", "Put the values in brackets of their own",
         "BEGIN\n  INT a := 1, b := 2;\n  print((a, b));\n  print(newline)\nEND\n"},
        {"print over two lines", "BEGIN\n  INT a := 1;\n  print (\"a is \",\n         a)\nEND\n", "row of values",
         "print ((...))", "", "Put the values in brackets of their own",
         "BEGIN\n  INT a := 1;\n  print ((\"a is \",\n         a))\nEND\n"},
        {"write", "BEGIN\n  INT a := 1, b := 2;\n  write (a, b)\nEND\n", "row of values", "values it writes", "",
         "Put the values in brackets of their own", "BEGIN\n  INT a := 1, b := 2;\n  write ((a, b))\nEND\n"},
        {"read", "BEGIN\n  INT a, b;\n  read (a, b);\n  print((a + b, newline))\nEND\n", "row of values",
         "names it reads into", "", "Put the names in brackets of their own",
         "BEGIN\n  INT a, b;\n  read ((a, b));\n  print((a + b, newline))\nEND\n", "3 4\n", true},
        {"put with a file", "BEGIN\n  put (stand out, \"x\", 1)\nEND\n", "row of values", "2 arguments, the last", "",
         "Put the values in brackets of their own", "BEGIN\n  put (stand out, (\"x\", 1))\nEND\n"},
        {"too few for the program's procedure",
         "BEGIN\n  PROC add = (INT a, b) INT: a + b;\n  print((add(1), newline))\nEND\n", "argument count",
         "\"add\" takes 2 arguments (INT a, INT b), as declared on line 2, and this call gives 1.", "", "", ""},
        {"too many for the program's procedure",
         "BEGIN\n  PROC add = (INT a, INT b) INT: a + b;\n  print((add(1, 2, 3), newline))\nEND\n", "argument count",
         "takes 2 arguments", "", "", ""},
        {"too few for a procedure with two kinds",
         "BEGIN\n  PROC show = (STRING s, INT n) VOID: print((s, n, newline));\n  show(\"x\")\nEND\n",
         "argument count", "\"show\" takes 2 arguments (STRING s, INT n), as declared on line 2, and this call gives 1.",
         "", "", ""},
        {"too few for a procedure variable",
         "BEGIN\n  PROC (INT, INT) INT add = (INT a, b) INT: a + b;\n  print(add(1))\nEND\n", "argument count",
         "takes 2 arguments", "", "", ""},
        {"too few for the prelude's whole", "BEGIN\n  INT n := 5;\n  print((whole(n), newline))\nEND\n",
         "argument count", "\"whole\" takes 2 arguments (", "", "", ""},
        {"too many for the prelude's sqrt", "BEGIN\n  print((sqrt(1.0, 2.0), newline))\nEND\n", "argument count",
         "\"sqrt\" takes 1 argument (REAL) in the prelude, and this call gives 2.", "", "", ""},
        {"too few for the prelude's fixed", "BEGIN\n  REAL x := 2.0;\n  print((fixed(x, 2), newline))\nEND\n",
         "argument count", "takes 3 arguments", "", "", ""},
        // A constant assigned to
        // A declaration that gives some names with = and some with :=
        {"a constant first in a list of variables",
         "BEGIN\n  INT fizzes = 0, buzzes := 0;\n  buzzes +:= 1;\n  print((fizzes, buzzes))\nEND\n", "constant assigned",
         "\"fizzes\" is declared with =, a constant, in one declaration with \"buzzes\"", "2:14",
         "Declare \"fizzes\" as a variable (:= on line 2)",
         "BEGIN\n  INT fizzes := 0, buzzes := 0;\n  buzzes +:= 1;\n  print((fizzes, buzzes))\nEND\n"},
        {"constants around a variable, LONG", "BEGIN\n  LONG REAL x = 1.5, y := 2.0, z = 3.0;\n  print((x, y, z))\nEND\n",
         "constant assigned", "\"x\", \"z\" are declared with =, constants", "2:15",
         "Declare \"x\", \"z\" as variables (:= on line 2)",
         "BEGIN\n  LONG REAL x := 1.5, y := 2.0, z := 3.0;\n  print((x, y, z))\nEND\n"},
        {"a list that goes on past its line: no fix",
         "BEGIN\n  INT a = 1, b := 2,\n    c = 3;\n  print((a, b, c))\nEND\n", "constant assigned",
         "\"a\" is declared with =", "2:9", "", ""},
        {"a ; left out between two declarations: not a list", "BEGIN\n  INT a = 1\n  INT b := 2;\n  print((a, b))\nEND\n",
         "other", "A ; is probably missing", "2:12", "Insert \";\" at the end of line 2",
         "BEGIN\n  INT a = 1;\n  INT b := 2;\n  print((a, b))\nEND\n"},
        {"an INT constant", "BEGIN\n  INT x = 5;\n  x := 6;\n  print(x)\nEND\n", "constant assigned",
         "\"x\" is declared on line 2 with =, which makes it a constant", "2:7", "Declare \"x\" as a variable (:= on line 2)",
         "BEGIN\n  INT x := 5;\n  x := 6;\n  print(x)\nEND\n"},
        {"a REAL constant", "BEGIN\n  REAL r = 1.5;\n  r := 2.5;\n  print(r)\nEND\n", "constant assigned",
         "(REAL r := ...)", "2:8", "Declare \"r\" as a variable (:= on line 2)",
         "BEGIN\n  REAL r := 1.5;\n  r := 2.5;\n  print(r)\nEND\n"},
        {"a STRING constant", "BEGIN\n  STRING s = \"a\";\n  s := \"b\";\n  print(s)\nEND\n", "constant assigned",
         "constant", "2:10", "Declare \"s\" as a variable (:= on line 2)",
         "BEGIN\n  STRING s := \"a\";\n  s := \"b\";\n  print(s)\nEND\n"},
        {"a LONG INT constant outside BEGIN", "LONG INT big = 5;\nbig := big * big;\nprint(big)\n", "constant assigned",
         "constant", "1:10", "Declare \"big\" as a variable (:= on line 1)",
         "LONG INT big := 5;\nbig := big * big;\nprint(big)\n"},
        {"+:= to a constant", "BEGIN\n  INT x = 5;\n  x +:= 1;\n  print(x)\nEND\n", "constant assigned",
         "constant", "2:7", "Declare \"x\" as a variable (:= on line 2)",
         "BEGIN\n  INT x := 5;\n  x +:= 1;\n  print(x)\nEND\n"},
        {"one of two constants: no fix", "BEGIN\n  INT x = 5, y = 6;\n  y := x;\n  print(y)\nEND\n", "constant assigned",
         "\"y\" is declared on line 2 with =", "2:14", "", ""},
        {"the first of two constants: no fix", "BEGIN\n  INT x = 5, y = 6;\n  x := y;\n  print(x)\nEND\n",
         "constant assigned", "\"x\" is declared on line 2 with =", "2:7", "", ""},
        {"a parameter", "BEGIN\n  PROC f = (INT n) VOID: n := 1;\n  f(2)\nEND\n", "constant assigned",
         "\"n\" is a parameter", "", "", ""},
        {"a loop's counter", "BEGIN\n  FOR i TO 3 DO i := 2 OD\nEND\n", "constant assigned", "\"i\" is the loop's counter",
         "", "", ""},
        // A string joined to a number
        {"STRING + INT", "BEGIN\n  INT n := 5;\n  STRING s := \"n is \" + n;\n  print(s)\nEND\n", "string plus number",
         "whole (n, 0) for an INT", "", "Write n as whole (n, 0)",
         "BEGIN\n  INT n := 5;\n  STRING s := \"n is \" + whole (n, 0);\n  print(s)\nEND\n"},
        {"STRING + INT in print", "BEGIN\n  INT n := 5;\n  print((\"n is \" + n, newline))\nEND\n",
         "string plus number", "whole (n, 0)", "", "Write n as whole (n, 0)",
         "BEGIN\n  INT n := 5;\n  print((\"n is \" + whole (n, 0), newline))\nEND\n"},
        {"INT + STRING", "BEGIN\n  INT n := 5;\n  STRING s := n + \" items\";\n  print(s)\nEND\n", "string plus number",
         "whole (n, 0)", "", "Write n as whole (n, 0)",
         "BEGIN\n  INT n := 5;\n  STRING s := whole (n, 0) + \" items\";\n  print(s)\nEND\n"},
        {"STRING + INT constant + STRING",
         "BEGIN\n  INT count = 12;\n  STRING s := \"got \" + count + \" of them\";\n  print(s)\nEND\n",
         "string plus number", "whole (count, 0)", "", "Write count as whole (count, 0)",
         "BEGIN\n  INT count = 12;\n  STRING s := \"got \" + whole (count, 0) + \" of them\";\n  print(s)\nEND\n"},
        {"STRING +:= INT", "BEGIN\n  INT n := 5;\n  STRING s := \"n\";\n  s +:= n;\n  print(s)\nEND\n",
         "string plus number", "whole (n, 0)", "", "Write n as whole (n, 0)",
         "BEGIN\n  INT n := 5;\n  STRING s := \"n\";\n  s +:= whole (n, 0);\n  print(s)\nEND\n"},
        {"STRING + STRING + INT", "BEGIN\n  STRING name := \"x\";\n  INT n := 5;\n  print((name + \": \" + n, newline))\nEND\n",
         "string plus number", "whole (n, 0)", "", "Write n as whole (n, 0)",
         "BEGIN\n  STRING name := \"x\";\n  INT n := 5;\n  print((name + \": \" + whole (n, 0), newline))\nEND\n"},
        {"STRING + a denotation", "BEGIN\n  print((\"room \" + 101, newline))\nEND\n", "string plus number",
         "whole (101, 0)", "", "Write 101 as whole (101, 0)", "BEGIN\n  print((\"room \" + whole (101, 0), newline))\nEND\n"},
        {"STRING + REAL: no fix", "BEGIN\n  REAL r := 5.5;\n  STRING s := \"r is \" + r;\n  print(s)\nEND\n",
         "string plus number", "fixed (r, 0, 2) for a REAL", "", "", ""},
        {"STRING + INT * INT: no fix", "BEGIN\n  INT n := 5;\n  print((\"twice \" + n * 2, newline))\nEND\n",
         "string plus number", "whole (n, 0)", "", "", ""},
        // A string in single quotes
        {"single quotes", "BEGIN\n  print('hello')\nEND\n", "single quotes", "double quotes", "2:9",
         "Write the string in double quotes", "BEGIN\n  print(\"hello\")\nEND\n"},
        {"single quotes around a character", "BEGIN\n  CHAR c := 'a';\n  print(c)\nEND\n", "single quotes",
         "double quotes", "2:13", "Write the string in double quotes", "BEGIN\n  CHAR c := \"a\";\n  print(c)\nEND\n"},
        {"single quotes around capitals", "BEGIN\n  print('A')\nEND\n", "single quotes", "double quotes", "",
         "Write the string in double quotes", "BEGIN\n  print(\"A\")\nEND\n"},
        {"two strings in single quotes",
         "BEGIN\n  print(('hello world', newline, 'bye', newline))\nEND\n", "single quotes", "double quotes", "2:10",
         "Write the strings in double quotes", "BEGIN\n  print((\"hello world\", newline, \"bye\", newline))\nEND\n"},
        {"a quote doubled inside: no fix", "BEGIN\n  STRING s := 'it''s';\n  print(s)\nEND\n", "single quotes",
         "double quotes", "2:15", "", ""},
        {"an apostrophe in a double-quoted string before: fixed after it",
         "BEGIN\n  print(\"it's\"); print('x')\nEND\n", "single quotes", "double quotes", "2:24",
         "Write the string in double quotes", "BEGIN\n  print(\"it's\"); print(\"x\")\nEND\n"},
        // At run time, letters where a number is read
        {"letters for an INT", "BEGIN\n  INT n;\n  read(n);\n  print((n * 2, newline))\nEND\n", "letters for number",
         "reads an INT here, and what was typed is not one", "", "", "", "abc\n", true},
        {"letters for a REAL", "BEGIN\n  REAL x;\n  read(x);\n  print((x, newline))\nEND\n", "letters for number",
         "such as 3.14", "", "", "", "abc\n", true},
        {"letters for the second of two", "BEGIN\n  INT a, b;\n  read((a, b));\n  print((a + b, newline))\nEND\n",
         "letters for number", "an INT", "", "", "", "1 two\n", true},
        {"letters for read int", "BEGIN\n  INT n := read int;\n  print((n, newline))\nEND\n", "letters for number",
         "an INT", "", "", "", "x\n", true},
        {"letters for a LONG INT", "BEGIN\n  LONG INT n;\n  read(n);\n  print((n * 2, newline))\nEND\n",
         "letters for number", "a LONG INT", "", "", "", "abc\n", true},
        {"letters for get", "BEGIN\n  INT n;\n  get (stand in, n);\n  print((n * 2, newline))\nEND\n",
         "letters for number", "an INT", "", "", "", "abc\n", true},
        {"letters for readf", "BEGIN\n  INT n;\n  readf(($g$, n));\n  print((n * 2, newline))\nEND\n",
         "letters for number", "an INT", "", "", "", "abc\n", true},
        {"letters read in a procedure",
         "BEGIN\n  PROC ask = INT: (INT v; read(v); v);\n  INT n := ask;\n  print((n * 2, newline))\nEND\n",
         "letters for number", "an INT", "", "", "", "abc\n", true},
        {"another symbol: not declared as a name", "BEGIN\n  INT x := 1;\n  IF x =! 1 THEN print(\"one\") FI\nEND\n",
         "foreign operator", "not an operator", "", "", ""},
    };
}

// Finds the full row for a test whose only link to the table is its tag. It returns a reference,
// not a copy.
const Row& rowNamed(const QByteArray& name)
{
    // Static, so that the table is built once and the reference handed out stays valid after the
    // call. A reference into a plain local list would dangle.
    static const QList<Row> all = rows();
    for (const Row& r : all)
        if (name == r.name)
            return r;
    // Aborts the test program, which is why no return follows. It is reached only if a tag and the
    // table have come apart.
    qFatal("no row named %s", name.constData());
}

}  // namespace

// The hints are tested from both sides: hintOfTheSlip shows that they speak up for a slip, and
// noHintOnCorrectPrograms that they keep quiet where there is none. The first goes through
// DiagnosticHints, where other kinds of hint compete for the same report. The second calls
// learnerHint directly, so another kind cannot hide a wrong answer.
class TestLearnerHints : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so a machine without
        // a68g gives this one plain message in place of a failure for each row.
        if (a68g().isEmpty())
            QFAIL("a68g is not installed");
    }

    void hintOfTheSlip_data()
    {
        // Qt Test wants at least one column before rows can be added. The column carries nothing:
        // the test fetches no data and finds its row by the tag.
        QTest::addColumn<QString>("unused");
        for (const Row& r : rows())
            QTest::newRow(r.name) << QString();
    }
    // Takes one row through the whole chain: a68g's report on the faulty program, the parser, the
    // hint for the first error, and then, if there is a fix, a68g again on the repaired text. The
    // checks go in that order, so a failure names the earliest link that broke.
    void hintOfTheSlip()
    {
        const Row& row = rowNamed(QTest::currentDataTag());
        const Outcome report = a68gOn(row.program, row.run, row.input);
        // Exit code 1 is a68g's answer to a program with an error, both in a check and in a run. A
        // row whose program a68g accepts gives 0 and fails here, so a slip that is none cannot
        // slip through as a row without a hint.
        QVERIFY2(report.exit == 1, report.output.constData());
        // Both parsers get the program's text along with the output, and both yield the same type,
        // so the rest of the test need not know which way the report came.
        const QList<A68gDiagnostic> all = row.run ? parseA68gRun(report.output, "a68g", row.program)
                                                  : parseA68gDiagnostics(report.output, "a68g", row.program);
        // Warnings may stand before the error and are passed over. Later errors are left aside, as
        // they are often only consequences of the first. The iterator points into `all`, which has
        // to outlive it.
        const auto first = std::find_if(all.begin(), all.end(), [](const A68gDiagnostic& d) {
            return d.severity == A68gSeverity::Error || d.severity == A68gSeverity::RuntimeError;
        });
        QVERIFY2(first != all.end(), report.output.constData());
        // Built from the very text a68g was given, since the line and column in the diagnostic are
        // places in that text.
        const DiagnosticHints hints(row.program);
        const std::optional<DiagnosticHint> h = hints.hintFor(*first);
        const QString kind = h ? kindName(h->kind) : "";
        // With HINTS_DUMP set in the environment, each row prints a68g's report with the hint's
        // kind, text and fix label. It stands before the comparisons, so the row that fails is
        // printed too, which helps when writing a new row or following a change in a68g's wording.
        if (qEnvironmentVariableIsSet("HINTS_DUMP"))
            qInfo("%s\n-> %s | %s | %s", report.output.constData(), qPrintable(kind), h ? qPrintable(h->text) : "",
                  h && h->fix ? qPrintable(h->fix->label) : "");
        // A missing hint counts as the kind "", so a row that expects one fails here and the
        // return below is reached only by a row that expects none. After it `h` can be read
        // without a further check.
        QCOMPARE(kind, QString(row.kind));
        if (!h)
            return;
        QVERIFY2(h->text.contains(QString::fromUtf8(row.words)), qPrintable(h->text));
        const QString spot =
            h->spot ? QString::number(h->spot->line) + ":" + QString::number(h->spot->column) : QString();
        // A hint without a spot gives a null QString, and Qt treats null and empty strings as
        // equal, so it matches a row's "". The same holds for the label of a missing fix on the
        // next line.
        QCOMPARE(spot, QString(row.spot));
        QCOMPARE(h->fix ? h->fix->label : QString(), QString(row.fix));
        if (!h->fix)
            return;
        // The fix knows its line as the editor has it.
        const QByteArray programLine = row.program.split('\n').value(h->fix->line - 1);
        // Splitting at the line feed leaves the carriage return of a CR LF text on the line,
        // whereas the fix must hold the line without it. In the row "== with CR LF" the piece ends
        // in FI and \r, and lineText must end in FI. A line number outside the program gives an
        // empty line here, not a crash.
        QCOMPARE(h->fix->lineText, programLine.endsWith('\r') ? programLine.chopped(1) : programLine);
        QCOMPARE(h->fix->position - h->fix->lineOffset,
                 qsizetype(row.program.split('\n').mid(0, h->fix->line - 1).join('\n').size() + (h->fix->line > 1)));
        // The fix, applied, is a program a68g accepts that does what the
        // learner meant.
        const QByteArray fixed = applied(row.program, *h->fix);
        const Outcome check = a68gOn(fixed, false);
        // The exit code alone is not enough here: the output must not speak of an error either.
        // The message puts the fixed program before a68g's words, so a bad fix can be read
        // straight from the test log.
        QVERIFY2(check.exit == 0 && !check.output.contains("error"), (fixed + check.output).constData());
        const Outcome ran = a68gOn(fixed, true, row.input);
        // What should be printed is found by running the intended program, so no row has to spell
        // out a68g's number layout.
        const Outcome meant = a68gOn(row.intended, true, row.input);
        // Asked before anything about the fixed program's run, so a mistake in the row's own
        // intended text shows up as that and not as a wrong fix.
        QVERIFY2(meant.exit == 0, meant.output.constData());
        QCOMPARE(ran.exit, 0);
        QCOMPARE(ran.output, meant.output);
    }

    // The name that a declaration in lower case declared along with its
    // mode (int x) is not found where it is used: its hint points at the
    // mode word and offers the same fix.
    void nameOfADeclarationInLowerCase()
    {
        const QByteArray program = "BEGIN int x := 5;\n  print(x)\nEND\n";
        const Outcome report = a68gOn(program, false);
        const QList<A68gDiagnostic> all = parseA68gDiagnostics(report.output, "a68g", program);
        // Also guards the index in the lines below, as all[1] exists only if there are two
        // reports. The checks on its line and message then make sure it is the one about the use
        // of x.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[1].line, 2);
        QVERIFY(all[1].message.startsWith("tag \"x\" has not been declared properly"));
        const std::optional<DiagnosticHint> h = DiagnosticHints(program).hintFor(all[1]);
        QVERIFY(h);
        QCOMPARE(h->kind, HintKind::LowerCaseBoldWords);
        QVERIFY2(h->text.startsWith("\"x\" is declared on line 1 as \"int x\", one name to a68g"), qPrintable(h->text));
        QVERIFY(h->spot && h->spot->line == 1 && h->spot->column == 7);
        QVERIFY(h->fix);
        QCOMPARE(applied(program, *h->fix), QByteArray("BEGIN INT x := 5;\n  print(x)\nEND\n"));
        // A name declared as it should be gets no such hint.
        const QByteArray right = "BEGIN INT y := 5;\n  print(x)\nEND\n";
        // Here y is declared in capitals and x nowhere, so a68g's message about x is the same in
        // kind but has another cause.
        const QList<A68gDiagnostic> other = parseA68gDiagnostics(a68gOn(right, false).output, "a68g", right);
        QCOMPARE(other.size(), 1);
        // Asks learnerHint itself, because a hint of another kind for an undeclared name would be
        // quite in order and is not the concern here.
        QVERIFY(!learnerHint(right, a68::AnalysedText(right, a68::LineBreaks::LineFeed), other[0]));
    }

    // The corpus's programs have none of these slips: a68g's reports the
    // hints key on, put at each of their tokens, get no hint.
    void noHintOnCorrectPrograms_data() { addCorpusRows(); }
    // Gives the hints a report that is false by design: the program is correct, yet an error is
    // claimed at each code token in turn. A hint that goes by the message alone would answer, and
    // one that also looks for the slip in the text finds nothing.
    void noHintOnCorrectPrograms()
    {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Makes sure of the premise. If a68g refused the program, a hint for it might be right and
        // the silence asked for below would prove nothing.
        QCOMPARE(a68gOn(text, false).exit, 0);
        // Analysed once and shared by all the calls below, which number tokens times reports.
        const a68::AnalysedText analysed(text, a68::LineBreaks::LineFeed);
        // Messages in a68g's wording, for the slips in the table above. Apart from %1 they are
        // used as they stand, so the modes and line numbers they mention need not fit the program
        // at hand. A hint that learns to key on a new message needs it added here, or its silence
        // on correct programs goes untested.
        const QStringList reports = {
            "tag \"%1\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.",
            "possibly a missing or erroneous separator nearby.",
            "\"THEN\" expected in conditional-clause, near \"IF\" in this line.",
            "monadic operator \"&\" REF INT has not been declared, in closed-clause starting at \"BEGIN\" in line 1.",
            "incorrect number of arguments for PROC ([] \"SIMPLOUT\") VOID, in closed-clause starting at \"BEGIN\" in "
            "line 1.",
            "incorrect number of arguments for PROC (INT, INT) INT, in closed-clause starting at \"BEGIN\" in line 1.",
            "INT secondary does not yield a name, in closed-clause starting at \"BEGIN\" in line 1.",
            "dyadic operator INT \"+:=\" INT has not been declared, in closed-clause starting at \"BEGIN\" in line 1.",
            "dyadic operator [] CHAR \"+\" REF INT has not been declared, in closed-clause starting at \"BEGIN\" in line 1.",
            "dyadic operator INT \"+\" STRING has not been declared, in closed-clause starting at \"BEGIN\" in line 1.",
            "error in quoted bold tag.",
            "incorrect nesting, check for missing or unmatched keyword.",
            "encountered od-symbol in line 2 but expected end-symbol, check for \"OD\" without matching \"DO\".",
            "incorrect nesting, check for \"BEGIN\" without matching \"END\".",
        };
        // Counts the pairs of token and report that were tried and got no hint.
        int tried = 0;
        for (const a68::Token& t : analysed.allTokens()) {
            // Only code tokens are places where these reports are put.
            if (!t.isCode())
                continue;
            const int line = t.line + 1;
            const int column = int(t.start - analysed.lineStart(t.line)) + 1;
            for (const QString& report : reports) {
                // Only the first report has a %1, which becomes the token's own text, so each
                // token in turn is claimed to be undeclared. The others bypass arg, which warns at
                // run time when it finds no place to fill.
                const QString message =
                    report.contains("%1") ? report.arg(QString::fromUtf8(analysed.textOf(t))) : report;
                const std::optional<DiagnosticHint> h =
                    learnerHint(text, analysed, placedDiagnostic(A68gSeverity::Error, line, column, message));
                // Stops at the first wrong hint and prints the place, the report and the hint's
                // text, which is enough to repeat the case by hand.
                if (h)
                    QFAIL(qPrintable(QString::number(line) + ":" + QString::number(column) + " " + message + " -> " +
                                     h->text));
                ++tried;
            }
        }
        // Guards against passing on nothing: had the token list been empty, the loops would have
        // found no hint either. With 14 reports for each code token, a program needs at least 8
        // such tokens, as 7 give only 98 tries.
        QVERIFY(tried > 100);
    }
};

// Runs with a QCoreApplication and so needs no display: the test works on texts and processes
// only. The generated file is included after it because a class with Q_OBJECT that is defined in a
// source file needs its meta-object code in the same translation unit.
QTEST_GUILESS_MAIN(TestLearnerHints)
#include "tst_learnerhints.moc"
