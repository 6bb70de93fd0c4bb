// The a68g output parser: real outputs of the installed a68g on small
// programs written by the test, each row with the diagnostics it must give;
// hand-written outputs for what a68g cannot easily be made to print; and the
// rule that no location ever falls outside the text.
#include "editorlines.h"
#include "testutil.h"
#include "text/a68gdiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How realOutput starts a68g for a row. The choice also settles the program name handed to the
// parser, because a68g's messages begin with the name it was started under: algol68 for Symlink,
// a68g's own file name for BigStack although the process started there is sh.
enum class Via {
    Direct,    // a68g as installed
    Symlink,   // through a symlink named algol68
    BigStack,  // under sh with `ulimit -s unlimited`, for programs past 100000 lines
};

// One expected diagnostic.
struct Want {
    // The fields stand in the order in which the rows' braces fill them. The last two have
    // defaults, so a row names them just for a library file or for non-ASCII text before the
    // place.
    A68gSeverity severity;
    int line;
    int column;
    // False where the place is a fallback, such as the line's first non-blank or a clamped column,
    // and not a marker matched against the program's own text.
    bool exact;
    // Compared as a prefix: describe cuts the parsed message to this length, so an empty start
    // accepts whatever message came.
    QString messageStart;
    // Other lines the message mentions, in order of first mention and without repeats.
    QList<int> related;
    bool inLibrary = false;  // the file is lib.a68 beside the program
    int byteOffset = -1;     // -1: column - 1 (ASCII before the place)
};
using Wants = QList<Want>;

const char* severityName(A68gSeverity s)
{
    // There is no default case, so a compiler that checks switches over enums can point here when
    // a severity is added; the return below serves a value outside the list.
    switch (s) {
    case A68gSeverity::Error: return "Error";
    case A68gSeverity::Warning: return "Warning";
    case A68gSeverity::RuntimeError: return "RuntimeError";
    case A68gSeverity::Fatal: return "Fatal";
    case A68gSeverity::Frame: return "Frame";
    case A68gSeverity::Note: return "Note";
    }
    return "?";
}

QString related(const QList<int>& lines)
{
    // An empty list gives an empty string, which shows as [] in the description.
    QStringList s;
    for (const int l : lines)
        s << QString::number(l);
    return s.join(',');
}

// One line per diagnostic, so that a failure shows the whole list.
QStringList describe(const Wants& wants, const QString& library)
{
    // The last three texts go into one arg call on purpose: a percent sign with a digit inside a
    // message is then not taken for a further place to fill. Without a byteOffset the column gives
    // it, so column 12 expects byte 11 and column 0 expects byte 0.
    QStringList out;
    for (const Want& w : wants)
        out << QStringLiteral("%1 %2 %3:%4 byte %5 %6 [%7] %8")
                   .arg(severityName(w.severity), w.inLibrary ? library : QStringLiteral("-"))
                   .arg(w.line)
                   .arg(w.column)
                   .arg(w.byteOffset >= 0 ? w.byteOffset : qMax(0, w.column - 1))
                   .arg(w.exact ? "exact" : "approx", related(w.related), w.messageStart);
    return out;
}

// The same for what the parser gave, with each message cut to the length
// its expected start has.
QStringList describe(const QList<A68gDiagnostic>& got, const Wants& wants)
{
    // The format must stay the same as in the overload above, since the tests compare the two
    // lists as strings.
    QStringList out;
    for (int i = 0; i < got.size(); ++i) {
        const A68gDiagnostic& d = got[i];
        // A diagnostic beyond the expected ones has no start to be cut to, so it keeps its whole
        // message and a failure shows what the surplus one says.
        const qsizetype keep = i < wants.size() ? wants[i].messageStart.size() : d.message.size();
        out << QStringLiteral("%1 %2 %3:%4 byte %5 %6 [%7] %8")
                   .arg(severityName(d.severity), d.file.isEmpty() ? QStringLiteral("-") : d.file)
                   .arg(d.line)
                   .arg(d.column)
                   .arg(d.byteOffset)
                   .arg(d.columnExact ? "exact" : "approx", related(d.relatedLines), d.message.left(keep));
    }
    return out;
}

// Every location in the checked text lies inside it, and the column and
// the byte offset name the same place.
void verifyInsideText(const QList<A68gDiagnostic>& diagnostics, const QByteArray& source)
{
    // A failed check in here returns from this function alone, not from the test that called it;
    // the tests therefore call it as their last step.
    const QList<QByteArray> lines = editorLines(source);
    for (const A68gDiagnostic& d : diagnostics) {
        if (!d.hasLocation()) {
            QCOMPARE(d.column, 0);
            continue;
        }
        QVERIFY(d.severity != A68gSeverity::Fatal);
        // The lines at hand are the program's. A place in an included file cannot be checked
        // against them, so it is passed over after the severity check.
        if (!d.file.isEmpty())
            continue;
        // Must come before the line is fetched, because a number out of range would index outside
        // the list.
        QVERIFY2(d.line >= 1 && d.line <= lines.size(), qPrintable(QString::number(d.line)));
        const QByteArray& line = lines[d.line - 1];
        // The offset may equal the line's size: a place just after the last character is allowed,
        // which clamped columns and empty lines need.
        QVERIFY(d.byteOffset >= 0 && d.byteOffset <= line.size());
        // Decoding the bytes before the place and counting the characters ties the two numbers
        // together. With a, a control byte, the two bytes of é, a tab, b and a tab in front,
        // offset 7 decodes to 6 characters, hence column 7.
        QCOMPARE(d.column - 1, QString::fromUtf8(line.left(d.byteOffset)).size());
        // Related lines are held to the program's range too, so a number that a message merely
        // mentions cannot lead past the end of the text.
        for (const int r : d.relatedLines)
            QVERIFY(r >= 1 && r <= lines.size());
    }
}

// Builds programs long enough to test a68g's line numbers; zero times gives an empty array.
QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// A valid program on a single physical line, except that y is undeclared at its far end. The count
// of statements sets the length and so the way a68g prints the line: in segments at 60, not in
// full at 400.
QByteArray longLine(int statements)
{
    QByteArray s = "BEGIN INT x := 1; ";
    for (int i = 0; i < statements; ++i)
        s += "x := x + " + QByteArray::number(i) + "; ";
    return s + "print(y) END\n";
}

const QList<int> Line1 = {1};

// What a68g prints on stdout, run in `folder` with no options from the
// environment; false when it did not end by itself.
bool a68gOutput(const QString& folder, const QString& executable, const QStringList& arguments, QByteArray& output)
{
    // The exit code is not looked at, since a program with errors is what most rows are about; a
    // crash, a timeout or a failed start gives false and leaves output as it was.
    QProcess process;
    process.setWorkingDirectory(folder);
    // A program that reads its input meets the end of it at once instead of waiting until the
    // timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("A68G_OPTIONS"));
    // Whatever is looked up under HOME is looked up in the test's own folder, so the settings of
    // the person running the tests do not change the output.
    env.insert(QStringLiteral("HOME"), folder);
    process.setProcessEnvironment(env);
    process.start(executable, arguments);
    // Also false when the process never started, as there is then nothing to wait for. After a
    // timeout the QProcess destructor kills what still runs.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return false;
    // Standard output alone; what is written to standard error does not reach the parser here.
    output = process.readAllStandardOutput();
    return true;
}

}  // namespace

// Lets the test tables store these types in a QVariant, which addColumn and QFETCH need. The macro
// specialises a template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Via)
Q_DECLARE_METATYPE(Wants)

class TestA68gDiagnostics : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests; a skip here skips the whole class, the hand-written rows included,
    // though those never start a68g.
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    // The real a68g on a program; the parser must find each diagnostic, in
    // the program's own lines and characters.
    void realOutput_data()
    {
        // Each row must stream its values in the order of these columns and with exactly these
        // types, which is why the rows spell out QByteArray.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("library");  // written as lib.a68 when not empty
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<Via>("via");
        QTest::addColumn<Wants>("wants");

        const auto E = A68gSeverity::Error, W = A68gSeverity::Warning, R = A68gSeverity::RuntimeError,
                   F = A68gSeverity::Fatal;
        // With --check a68g reports on the program without running it; rows with empty options run
        // it and so can reach runtime errors.
        const QStringList check = {"--check"};
        const QByteArray none;

        QTest::newRow("syntax error: print((x without its closes")
            << QByteArray("BEGIN\n  INT x := 1;\n  print((x\nEND\n") << none << check << Via::Direct
            << Wants{{E, 3, 9, true, "encountered end-symbol in line 4 but expected close-symbol", {4}}};
        QTest::newRow("undeclared tag: INT x := y")
            << QByteArray("BEGIN\n  INT x := y;\n  print(x)\nEND\n") << none << check << Via::Direct
            << Wants{{E, 2, 12, true, "tag \"y\" has not been declared properly", Line1}};
        // The echoed line carries two markers, and each message's number picks its own: 1 leads to
        // y in column 12, 2 to z in column 16.
        QTest::newRow("two errors on one line: y + z")
            << QByteArray("BEGIN\n  INT x := y + z;\n  print(x)\nEND\n") << none << check << Via::Direct
            << Wants{{E, 2, 12, true, "tag \"y\" has not been declared", Line1},
                     {E, 2, 16, true, "tag \"z\" has not been declared", Line1}};
        QTest::newRow("errors on the first and the last line, no final line end")
            << QByteArray("BEGIN INT a := p;\n  print(a);\n  a := q END") << none << check << Via::Direct
            << Wants{{E, 1, 16, true, "tag \"p\" has not been declared", {}},
                     {E, 3, 8, true, "tag \"q\" has not been declared", Line1}};
        {
            QByteArray six = "BEGIN\n";
            for (int i = 1; i <= 7; ++i)
                six += "  INT a" + QByteArray::number(i) + " := x" + QByteArray::number(i) + ";\n";
            six += "  SKIP\nEND\n";
            Wants wants;
            for (int i = 1; i <= 5; ++i)
                wants << Want{E, i + 1, 13, true, QStringLiteral("tag \"x%1\" has not been declared").arg(i), Line1};
            wants << Want{E, 7, 13, true, "further diagnostics suppressed", Line1};
            QTest::newRow("seven errors: five shown, the sixth says the rest are suppressed")
                << six << none << check << Via::Direct << wants;
        }
        QTest::newRow("warnings only")
            << QByteArray("BEGIN\n  INT unused := 1;\n  REAL r := 2.0;\n  print(1)\nEND\n") << none << check
            << Via::Direct
            << Wants{{W, 2, 7, true, "tag \"unused\" is not used", Line1}, {W, 3, 8, true, "tag \"r\" is not used", Line1}};
        // The text partial has no line end, so it is printed directly ahead of a68g's report,
        // which must still be recognised. The error's column 11 is that of OVER, not of the
        // operands.
        QTest::newRow("run: runtime error after the program's output, an unfinished line among it")
            << QByteArray("BEGIN\n  INT unused := 1; INT zero := 0;\n  print((\"before\", newline));\n"
                          "  print(\"partial\");\n  print(1 OVER zero)\nEND\n")
            << none << QStringList() << Via::Direct
            << Wants{{W, 2, 7, true, "tag \"unused\" is not used", Line1},
                     {R, 5, 11, true, "attempt at INT division by zero", Line1}};
        // Taking the first marker of the echo would put the error at column 7; its number 2 has to
        // lead to OVER in column 43.
        QTest::newRow("run: the runtime echo still shows the warning's 1, the error is 2")
            << QByteArray("BEGIN\n  INT unused := 1; INT zero := 0; print(1 OVER zero)\nEND\n") << none << QStringList()
            << Via::Direct
            << Wants{{W, 2, 7, true, "tag \"unused\" is not used", Line1},
                     {R, 2, 43, true, "attempt at INT division by zero", Line1}};
        // The frames are left out because this goes through parseA68gDiagnostics; parseA68gRun,
        // used by runBacktrace, reports them.
        QTest::newRow("run --backtrace: frames are not diagnostics; error in the body's line")
            << QByteArray("BEGIN\n  PROC p = (INT n) INT: n OVER 0;\n  print(p(3))\nEND\n") << none
            << QStringList{"--backtrace"} << Via::Direct
            << Wants{{R, 2, 27, true, "attempt at INT division by zero", Line1}};
        // "\tSTRING s := "größe→x";\tINT k := s + undefinedx;": 37 characters
        // and 41 bytes before the tag.
        QTest::newRow("tab, ö ß → and a second tab before the error")
            << QByteArray("BEGIN\n\tSTRING s := \"gr\xc3\xb6\xc3\x9f" "e\xe2\x86\x92x\";\tINT k := s + undefinedx;\n"
                          "  print(k)\nEND\n")
            << none << check << Via::Direct
            << Wants{{E, 2, 38, true, "tag \"undefinedx\" has not been declared", Line1, false, 41}};
        QTest::newRow("CR LF line ends")
            << QByteArray("BEGIN\r\n  INT x := 1;\r\n  print(x + y)\r\nEND\r\n") << none << check << Via::Direct
            << Wants{{E, 3, 13, true, "tag \"y\" has not been declared", Line1}};
        QTest::newRow("\\-joined lines: the error on the second physical line, the next keeps its number")
            << QByteArray("BEGIN\n  INT x := 1;\n  print(x + \\\n  y);\n  print(z)\nEND\n") << none << check
            << Via::Direct
            << Wants{{E, 4, 3, true, "tag \"y\" has not been declared", Line1},
                     {E, 5, 9, true, "tag \"z\" has not been declared", Line1}};
        QTest::newRow("\\-joined three lines with CR LF")
            << QByteArray("BEGIN\r\n  INT x := 1;\r\n  print(x + \\\r\n  1 + \\\r\n   y)\r\nEND\r\n") << none << check
            << Via::Direct << Wants{{E, 5, 4, true, "tag \"y\" has not been declared", Line1}};
        // The parser is given the program's text and not the library's, so the column 27 can come
        // from the echo alone and counts as inexact. The blank in the name is legal, as Algol 68
        // allows blanks inside identifiers.
        QTest::newRow("included file: its path, its line, a column read from the echo")
            << QByteArray("BEGIN\n  PR read \"lib.a68\" PR\n  print(f(1))\nEND\n")
            << QByteArray("PROC f = (INT a) INT: a + undefined var;\n") << check << Via::Direct
            << Wants{{E, 1, 27, false, "tag \"undefined var\" has not been declared", {}, true}};
        QTest::newRow("included file that is missing: a global message")
            << QByteArray("BEGIN\n  PR read \"nothere.a68\" PR\n  SKIP\nEND\n") << none << check << Via::Direct
            << Wants{{F, 0, 0, false, "error while opening source file nothere.a68, no such file", {}}};
        QTest::newRow("empty file: a68g's own line number is no location")
            << QByteArray() << none << check << Via::Direct
            << Wants{{F, 0, 0, false, "exiting: ./src/a68g/a68g.c: 379: source file contains no program", {}}};
        QTest::newRow("line 12345: five digits and no padding")
            << QByteArray("BEGIN\n" + repeated("SKIP;\n", 12343) + "INT x := y;\nSKIP\nEND\n") << none << check
            << Via::Direct << Wants{{E, 12345, 10, true, "tag \"y\" has not been declared", Line1}};
        // Line 5 is "SKIP;", so only the comparison with the echo can tell
        // that the printed 5 is line 100005.
        QTest::newRow("line 100005 printed as 5")
            << QByteArray("BEGIN\n" + repeated("SKIP;\n", 100003) + "INT x := y;\nSKIP\nEND\n") << none
            << QStringList{"--heap=900M", "--check"} << Via::BigStack
            << Wants{{E, 100005, 10, true, "tag \"y\" has not been declared", Line1}};
        // The column is worked out from the text itself: y is 6 characters after the start of
        // print(y), and one more makes it 1-based.
        QTest::newRow("long line printed in .1 .2 segments")
            << longLine(60) << none << check << Via::Direct
            << Wants{{E, 1, int(longLine(60).indexOf("print(y)")) + 7, true, "tag \"y\" has not been declared", {}}};
        // With no marker to go by, the place falls back to the line's first non-blank, column 1,
        // and is inexact.
        QTest::newRow("line too long to print: .9 ... and no marker")
            << longLine(400) << none << check << Via::Direct
            << Wants{{E, 1, 1, false, "tag \"y\" has not been declared", {}}};
        QTest::newRow("through a symlink named algol68")
            << QByteArray("BEGIN\n  INT x := y;\n  print(x)\nEND\n") << none << check << Via::Symlink
            << Wants{{E, 2, 12, true, "tag \"y\" has not been declared properly", Line1}};
        // The bad string starts further right, but a scanner error is placed at the line's first
        // non-blank, so the row expects column 3 and an inexact place.
        QTest::newRow("scanner error: unterminated string marks the line's first non-blank")
            << QByteArray("BEGIN\n  INT x := 1; print(\"abc)\nEND\n") << none << check << Via::Direct
            << Wants{{E, 2, 3, false, "unterminated string", {}}};
        // The character is the bytes c3 a9 in UTF-8, and the message names the first of them.
        QTest::newRow("scanner error: é outside a string")
            << QByteArray("BEGIN\n  INT x := 1; print(x); \xc3\xa9\nEND\n") << none << check << Via::Direct
            << Wants{{E, 2, 3, false, "unworthy character \\c3", {}}};
        QTest::newRow("option rejected in a pragmat: no severity word before the number")
            << QByteArray("BEGIN\n  INT x := 1;   PR frobnicate PR\n SKIP END\n") << none << check << Via::Direct
            << Wants{{E, 2, 3, false, "unrecognised option \"frobnicate\"", {}}};
        // Both places are exact: with a single * on the line there is no doubt which spot the two
        // messages mean.
        QTest::newRow("GOTO nowhere: an error and a warning share one *")
            << QByteArray("BEGIN\n  GOTO nowhere;\n  SKIP\nEND\n") << none << check << Via::Direct
            << Wants{{E, 2, 8, true, "tag \"nowhere\" has not been declared", Line1},
                     {W, 2, 8, true, "tag \"nowhere\" is not used", Line1}};
        // The names stand 4 columns apart, from a1 in column 7 to a8 in column 35. Counting from
        // the right, the sixth is a3 in column 15; a2 and a1 are not reported.
        QTest::newRow("warnings numbered right to left, the sixth suppressed")
            << QByteArray("BEGIN\n  INT a1, a2, a3, a4, a5, a6, a7, a8;\n  SKIP\nEND\n") << none << check << Via::Direct
            << Wants{{W, 2, 35, true, "tag \"a8\" is not used", Line1}, {W, 2, 31, true, "tag \"a7\" is not used", Line1},
                     {W, 2, 27, true, "tag \"a6\" is not used", Line1}, {W, 2, 23, true, "tag \"a5\" is not used", Line1},
                     {W, 2, 19, true, "tag \"a4\" is not used", Line1},
                     {W, 2, 15, true, "further diagnostics suppressed", Line1}};
    }

    // Writes the row's program to a fresh folder, runs a68g on it, and compares the parsed result
    // with the wanted list as text, so a missing, surplus or reordered diagnostic fails as well as
    // a wrong one.
    void realOutput()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, library);
        QFETCH(QStringList, options);
        QFETCH(Via, via);
        QFETCH(Wants, wants);

        QTemporaryDir dir;
        const QString program = dir.filePath("prog.a68");
        const QString lib = dir.filePath("lib.a68");
        QVERIFY(writeFile(program, source));
        // The library goes beside the program, where the program's relative "lib.a68" finds it, as
        // a68g also runs in that folder.
        if (!library.isEmpty())
            QVERIFY(writeFile(lib, library));

        QString executable = a68g();
        QStringList arguments = options + QStringList{program};
        if (via == Via::Symlink) {
            executable = dir.filePath("algol68");
            QVERIFY(QFile::link(a68g(), executable));
        } else if (via == Via::BigStack) {
            // Past 100000 lines a68g's parser overflows an 8 MB C stack.
            arguments.prepend(executable);
            // Prepending builds the command backwards. It ends as sh, -c, this script, a68g's
            // path, the options, the program; sh takes the path as $0 and the rest as $@. Because
            // of exec, a68g replaces the shell and its end is the one waited for.
            arguments.prepend(QStringLiteral("ulimit -s unlimited && exec \"$0\" \"$@\""));
            arguments.prepend(QStringLiteral("-c"));
            executable = QStringLiteral("sh");
        }
        QByteArray output;
        QVERIFY(a68gOutput(dir.path(), executable, arguments, output));

        // The name must be that of a68g itself and not of sh, or the parser would take the
        // messages for the program's own output and find nothing.
        const QString name = via == Via::BigStack ? QFileInfo(a68g()).fileName() : QFileInfo(executable).fileName();
        const QList<A68gDiagnostic> got = parseA68gDiagnostics(output, name, source);
        QCOMPARE(describe(got, wants), describe(wants, lib));
        verifyInsideText(got, source);
    }

    // Outputs a68g prints rarely or never, and damaged ones.
    void handWritten_data()
    {
        // These rows fix the parser's choices on exact text, so no a68g runs for them and the
        // spacing in the strings is part of the test.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<Wants>("wants");

        const auto E = A68gSeverity::Error, W = A68gSeverity::Warning, F = A68gSeverity::Fatal;
        const QByteArray undeclared = "BEGIN\n  INT x := y + z;\nEND\n";
        // The line number and its padding fill six columns before the program's text. A marker in
        // printed column 18 therefore means column 12 of the line, which is y, and one in 22 means
        // column 16, which is z.
        const QByteArray echo = "2       INT x := y + z;\n";

        QTest::newRow("garbage") << QByteArray("\x01\xff\x80garbage\n\n\n::: : 1: \na68g\n   \n-----\n") << undeclared
                                 << Wants{};
        QTest::newRow("nothing") << QByteArray() << QByteArray() << Wants{};
        QTest::newRow("echo only, output cut") << QByteArray("2       INT x := y") << undeclared << Wants{};
        QTest::newRow("echo and marker, no message") << echo + "                 1   2 \n" << undeclared << Wants{};
        // The message keeps its severity but gets no place, as the number 1 means nothing without
        // an echoed line and its markers.
        QTest::newRow("message with no echo before it: no location")
            << QByteArray("a68g: error: 1: tag \"y\" has not been declared properly.\n") << undeclared
            << Wants{{E, 0, 0, false, "tag \"y\"", {}}};
        QTest::newRow("echo and message, no marker line: the line's first non-blank")
            << echo + "a68g: error: 2: tag \"z\" has not been declared properly.\n" << undeclared
            << Wants{{E, 2, 3, false, "tag \"z\"", {}}};
        // A line that is neither marker nor message closes the block, so the number in the later
        // message no longer refers to the echo above.
        QTest::newRow("program output between echo and message ends the block")
            << echo + "                 1   2 \nhello\na68g: error: 1: tag \"y\".\n" << undeclared
            << Wants{{E, 0, 0, false, "tag \"y\"", {}}};
        QTest::newRow("program output that looks like an echo and a marker")
            << QByteArray("2     foo\n      1  \n3     bar\n") << undeclared << Wants{};
        QTest::newRow("another program's prefix is program output")
            << echo + "                 1   2 \nalgol68: error: 1: tag \"y\".\n" << undeclared << Wants{};
        QTest::newRow("exiting: a68g's own source line is no location")
            << QByteArray("a68g: exiting: ./src/a68g/mem.c: 185: insufficient memory, get_fixed_heap_space\n")
            << undeclared << Wants{{F, 0, 0, false, "exiting: ./src/a68g/mem.c: 185: insufficient memory", {}}};
        QTest::newRow("unrecognised option: the severity word goes")
            << QByteArray("a68g: error: unrecognised option \"--frobnicate\".\n") << undeclared
            << Wants{{F, 0, 0, false, "unrecognised option \"--frobnicate\".", {}}};
        // With two stars nothing tells which belongs to which message, so both take the first,
        // column 12, and neither is exact.
        QTest::newRow("two * on the line: the first, inexact")
            << echo + "                 *   * \na68g: error: 1: tag \"y\".\na68g: warning: 2: tag \"y\" unused.\n"
            << undeclared << Wants{{E, 2, 12, false, "tag \"y\"", {}}, {W, 2, 12, false, "tag \"y\" unused", {}}};
        // Number 3 has its own digit and goes to column 16. Numbers 1 and 2 have none and share
        // the one star, which makes column 12 exact for both.
        QTest::newRow("digit and * on one line: the digit where it is, the rest at the *")
            << echo + "                 *   3 \na68g: error: 1: a.\na68g: warning: 2: b.\na68g: error: 3: c.\n"
            << undeclared
            << Wants{{E, 2, 12, true, "a.", {}}, {W, 2, 12, true, "b.", {}}, {E, 2, 16, true, "c.", {}}};
        // Markers go on with letters after 9. The letters of this line are two columns apart, so
        // the tenth, j, is in column 19, where the a stands.
        QTest::newRow("marker a: the tenth diagnostic of the line")
            << QByteArray("1     a b c d e f g h i j k\n"
                          "      1 2 3 4 5 6 7 8 9 a  \n"
                          "a68g: warning: a: tag \"j\" is not used.\n")
            << QByteArray("a b c d e f g h i j k\n") << Wants{{W, 1, 19, true, "tag \"j\" is not used.", {}}};
        // The line has 8 characters, so the furthest place allowed is column 9, byte offset 8.
        QTest::newRow("marker past the end of the line: clamped after the last character")
            << QByteArray("2       INT x;\n                     1\na68g: error: 1: x.\n")
            << QByteArray("BEGIN\n  INT x;\nEND\n") << Wants{{E, 2, 9, false, "x.", {}}};
        QTest::newRow("printed line differs from the text: its number kept, inexact")
            << echo + "                 1   2 \na68g: error: 2: tag \"z\".\n"
            << QByteArray("BEGIN\n  INT x := 1;\nEND\n") << Wants{{E, 2, 14, false, "tag \"z\"", {}}};
        // The text ends in a line end, and the empty line after it counts, so the last line is 4
        // and its one possible column is 1.
        QTest::newRow("printed line past the end of the text: the last line")
            << QByteArray("9       INT x := y + z;\n                 1   2 \na68g: error: 2: tag \"z\".\n")
            << undeclared << Wants{{E, 4, 1, false, "tag \"z\"", {}}};
        QTest::newRow("related lines past the end of the text are left out")
            << echo + "                 1   2 \na68g: error: 1: in line 3 and in line 99 and in line 1 and in line 3.\n"
            << undeclared << Wants{{E, 2, 12, true, "in line 3", {3, 1}}};
        QTest::newRow("scanner error in an included file: no severity word")
            << QByteArray("1     \"abc\n      1   \na68g: /home/me/lib.a68: 1: unterminated string.\n") << undeclared
            << Wants{{E, 1, 1, false, "unterminated string.", {}, true}};
        QTest::newRow("output lines ended by CR LF")
            << QByteArray("2       INT x := y + z;\r\n                 1   2 \r\na68g: error: 2: tag \"z\".\r\n")
            << undeclared << Wants{{E, 2, 16, true, "tag \"z\".", {}}};
        QTest::newRow("printed 0 is line 100000")
            << QByteArray("0     INT x := y;\n               1 \na68g: error: 1: tag \"y\".\n")
            << QByteArray("BEGIN\n" + repeated("SKIP;\n", 99998) + "INT x := y;\nEND\n")
            << Wants{{E, 100000, 10, true, "tag \"y\".", {}}};
        const auto N = A68gSeverity::Note;
        QTest::newRow("a word not known where the severity goes: a note, placed as any message")
            << echo + "                 1   2 \na68g: notice: 2: tag \"z\" could be a constant.\n" << undeclared
            << Wants{{N, 2, 16, true, "tag \"z\" could be a constant.", {}}};
        QTest::newRow("a note of two words in an included file")
            << QByteArray("1     x\n      1\na68g: /home/me/lib.a68: style hint: 1: x.\n") << undeclared
            << Wants{{N, 1, 1, false, "x.", {}, true}};
        // The a is read as marker number ten and not as a severity. Having no severity word, the
        // message becomes an error, and its place is inexact although the marker is there.
        QTest::newRow("a word of the letters a to f alone is a scanner error's number")
            << QByteArray("1     a b c d e f g h i j k\n"
                          "      1 2 3 4 5 6 7 8 9 a  \n"
                          "a68g: a: unworthy character.\n")
            << QByteArray("a b c d e f g h i j k\n") << Wants{{E, 1, 19, false, "unworthy character.", {}}};
        // Since Notice is not accepted as a severity, the 1 after it is no marker number either:
        // the whole text stays in the message, and the echo lends it no place.
        QTest::newRow("a word with a capital is no severity: a message with no location")
            << echo + "                 1   2 \na68g: Notice: 1: tag \"y\".\n" << undeclared
            << Wants{{F, 0, 0, false, "Notice: 1: tag \"y\".", {}}};
        // The marker is at printed column 17, after the six of the prefix. The escapes take three
        // columns for each byte, so this is c, which in the text has 7 bytes but 6 characters
        // before it. The byte offset is therefore given here; column minus 1 would be wrong.
        QTest::newRow("\\^x and \\xx escapes and tabs: blanks aside, the echo is the line")
            << QByteArray("2     a\\^g\\c3\\a9   b  c\n"
                          "                      1\n"
                          "a68g: error: 1: tag \"c\".\n")
            << QByteArray("a b c\na\x07\xc3\xa9\tb\tc\n") << Wants{{E, 2, 7, true, "tag \"c\".", {}, false, 7}};
    }

    void handWritten()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, source);
        QFETCH(Wants, wants);
        // The name is fixed, so just lines that begin with a68g: count as messages in these rows.
        const QList<A68gDiagnostic> got = parseA68gDiagnostics(output, QStringLiteral("a68g"), source);
        QCOMPARE(describe(got, wants), describe(wants, QStringLiteral("/home/me/lib.a68")));
        verifyInsideText(got, source);
    }

    // A run with --backtrace read for the output pane: the frames come
    // before the error, innermost first, each at the unit its '-' marks,
    // with the names that hold a value of their own.
    void runBacktrace_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<Wants>("wants");
        const auto R = A68gSeverity::RuntimeError, B = A68gSeverity::Frame;
        // Each call adds three frames: the branch taken, the IF, and the parameter. The inner call
        // has n = 0 and is in THEN, column 34; the outer has n = 1 and is in ELSE, column 48. The
        // PROC line and the BEGIN close the stack, and the error at OVER comes last.
        QTest::newRow("recursion: the call at each level, its parameter's value")
            << QByteArray("BEGIN\n  PROC f = (INT n) INT: IF n = 0 THEN 1 OVER n ELSE f (n - 1) FI;\n"
                          "  print (f (1))\nEND\n")
            << Wants{{B, 2, 34, true, "", {}},      {B, 2, 25, true, "", {}},
                     {B, 2, 12, true, "INT n = +0", {}}, {B, 2, 48, true, "", {}},
                     {B, 2, 25, true, "", {}},      {B, 2, 12, true, "INT n = +1", {}},
                     {B, 2, 3, true, "", {}},       {B, 1, 1, true, "", {}},
                     {R, 2, 41, true, "attempt at INT division by zero", {}}};
        // The program prints a line that looks like a frame's; without a runtime error it must not
        // be read as one.
        QTest::newRow("no backtrace without a runtime error")
            << QByteArray("print ((\"Stack frame 1 at frame(0)\", newline))\n") << Wants{};
        // The names come with the latest declared first, s before q. The error is at the index q,
        // whose value 0 lies below a string's first index, 1.
        QTest::newRow("variables with the values they refer to, a tab and a non-ASCII value before the unit")
            << QByteArray("BEGIN\n\tINT q := 0; STRING s := \"\xc3\xa9\";\n\tprint (s[q])\nEND\n")
            << Wants{{B, 2, 2, true, "STRING s = \"\xc3\xa9\"; INT q = +0", {}},
                     {B, 1, 1, true, "", {}},
                     {R, 3, 11, true, "index out of bounds", Line1}};
        // A parameter that refers to a variable of the frame outside; a
        // value on the heap; a structure, a row, one not yet assigned.
        QTest::newRow("names of every kind, each with what a68g printed for it")
            << QByteArray("BEGIN\n"
                          "  MODE POINT = STRUCT (REAL x, y);\n"
                          "  INT count := 5; [3] INT a := (1, 2, 3); POINT p := (1.5, 2);\n"
                          "  BOOL ok := TRUE; CHAR c := \"z\"; REF INT r = HEAP INT := 7; INT u;\n"
                          "  PROC g = (REF INT v) VOID: v := v OVER 0;\n"
                          "  g (count); print ((a, p, ok, c, r, u))\n"
                          "END\n")
            << Wants{{B, 5, 12, true, "INT v = +5", {}},
                     {B, 2, 3, true,
                      "INT u = uninitialised value; CHAR c = \"z\"; BOOL ok = T; "
                      "STRUCT (REAL x, REAL y) p = (x = +1.50000000000000e+0, y = +2.00000000000000e+0); "
                      "[] INT a, 3 element(s); INT count = +5; INT r = +7",
                      {}},
                     {B, 1, 1, true, "", {}},
                     {R, 5, 37, true, "attempt at INT division by zero", Line1}};
    }
    // Runs the program for real, without --check, since a backtrace exists only after a runtime
    // error, and reads the output with parseA68gRun, which gives the frames too.
    void runBacktrace()
    {
        QFETCH(QByteArray, source);
        QFETCH(Wants, wants);
        QTemporaryDir dir;
        const QString program = dir.filePath("prog.a68");
        QVERIFY(writeFile(program, source));
        QByteArray output;
        QVERIFY(a68gOutput(dir.path(), a68g(), {QStringLiteral("--backtrace"), program}, output));
        QList<A68gDiagnostic> got;
        // The rows list frames and errors alone, so warnings are dropped before the comparison;
        // otherwise each would shift the list.
        for (const A68gDiagnostic& d : parseA68gRun(output, QStringLiteral("a68g"), source))
            if (d.severity != A68gSeverity::Warning)
                got << d;
        QCOMPARE(describe(got, wants), describe(wants, QString()));
        verifyInsideText(got, source);
    }

    // A check's report from either stream, and what it holds that the
    // parser cannot read: a source line echoed with a message's marker and
    // no message of a form it knows. A backtrace's frames, a program's own
    // echo (PR echo) and a68g's usual reports leave nothing unread.
    void checkReading_data()
    {
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<QStringList>("severities");
        QTest::addColumn<QStringList>("unread");
        // Echo and markers are kept apart from the messages so that rows can join the same block
        // with messages of another form, or with none.
        const QByteArray block = "2       INT x := y + z;\n                 1   2 \n";
        const QByteArray messages = "a68g: error: 1: tag \"y\".\na68g: error: 2: tag \"z\".\n";
        QTest::newRow("3.1.2: all on standard output") << block + messages << QByteArray()
                                                        << QStringList{"Error", "Error"} << QStringList();
        QTest::newRow("3.5.9: on standard error, the program's echo on standard output")
            << QByteArray("echoed by a pragmat\n") << block + messages << QStringList{"Error", "Error"}
            << QStringList();
        QTest::newRow("a note counts as read") << QByteArray()
                                               << block + "a68g: notice: 1: a.\na68g: remark: 2: b.\n"
                                               << QStringList{"Note", "Note"} << QStringList();
        // The markers say that something was reported on the line, but the messages lack the usual
        // colon form. So there is no diagnostic, and the line is handed back as unread.
        QTest::newRow("messages of an unknown form: the line unread")
            << QByteArray() << block + "a68g [1] tag \"y\".\na68g [2] tag \"z\".\n" << QStringList()
            << QStringList{"INT x := y + z;"};
        QTest::newRow("one of two lines read")
            << block + messages + "3       print(x)\n        1       \nerror 1 at print\n" << QByteArray()
            << QStringList{"Error", "Error"} << QStringList{"print(x)"};
        QTest::newRow("the last block, output cut after its marker")
            << QByteArray() << block << QStringList() << QStringList{"INT x := y + z;"};
        // The marker here is a -, which belongs to a frame and not to a numbered message, so the
        // echoed line does not count as unread.
        QTest::newRow("a backtrace's frames on standard output")
            << QByteArray("\nStack backtrace\n2       INT x := y + z;\n        -              \n"
                          "Stack frame 3 at frame(240), level=5, size=176 bytes\n")
            << block + messages << QStringList{"Error", "Error"} << QStringList();
    }
    void checkReading()
    {
        QFETCH(QByteArray, standardOutput);
        QFETCH(QByteArray, standardError);
        QFETCH(QStringList, severities);
        QFETCH(QStringList, unread);
        const QByteArray source = "BEGIN\n  INT x := y + z;\n  print(x)\nEND\n";
        // Both streams go in separately, as the report may be on either one.
        const A68gCheckReading reading = readA68gCheck(standardOutput, standardError, "a68g", source);
        QStringList got;
        for (const A68gDiagnostic& d : reading.diagnostics)
            got << severityName(d.severity);
        QCOMPARE(got, severities);
        QStringList lines;
        // Trimming removes the program's indentation, so the rows can give the bare statement.
        for (const QByteArray& line : reading.unread)
            lines << QString::fromUtf8(line.trimmed());
        QCOMPARE(lines, unread);
        // A note keeps a68g's word for it.
        if (severities.value(0) == "Note")
            QCOMPARE(reading.diagnostics.value(1).word, QStringLiteral("remark"));
    }

    // The file of a diagnostic in an included file is the path as printed.
    void includedFileIsThePrintedPath()
    {
        // The path holds a blank and a colon followed by a blank, the same separator that stands
        // between the parts of a message. Cutting at the first one would give /my dir/a as the
        // file.
        const QList<A68gDiagnostic> got = parseA68gDiagnostics(
            "1     x\n      1\na68g: /my dir/a: b.a68: warning: 1: tag \"x\".\n", QStringLiteral("a68g"), "x\n");
        // Ends the test when the count is wrong, so the lines below never index an empty list.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].file, QStringLiteral("/my dir/a: b.a68"));
        QCOMPARE(got[0].severity, A68gSeverity::Warning);
        QCOMPARE(got[0].message, QStringLiteral("tag \"x\"."));
    }
};

// A main without a GUI application, so the test needs no display. The moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestA68gDiagnostics)
#include "tst_a68gdiagnostics.moc"
