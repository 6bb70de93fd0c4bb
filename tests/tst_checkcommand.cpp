// `zorvik --check FILE` through the real executable, with no display (Qt
// told to use X, with no X server to reach, so any window would fail): what
// it prints in the GNU form, its exit status, the system it picks (a68.ini
// in the current folder, else a68g on PATH), the reasons it cannot check,
// and that nothing stays beside the file.
#include "testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Runs the built zorvik program as a child process and compares its standard output, standard
// error and exit status with exact expected bytes. Runs go through zorvik(), which returns an
// Outcome: exit -1 when the process did not start or finish in time, -2 when it crashed, so
// neither can pass for a status of 0, 1 or 2. The _data functions fill tables whose rows feed the
// test of the same name, and each test works in a new temporary folder. Since that folder's path
// is known only at run time, rows hold marks such as %L, %D, %S and %A, which the test replaces
// before it writes or compares.
struct Outcome {
    int exit = -1;
    QByteArray out;
    QByteArray err;
};

// The executable in `folder` with `arguments`; PATH as given, or as it is.
Outcome zorvik(const QString& folder, const QStringList& arguments, const QString& path = QString())
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both display variables must go: on a desktop they would let a window open, and a run that
    // wrongly needs one would still pass.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The test is for null, not for empty: a null path keeps the caller's PATH, while an empty but
    // non-null one would really set PATH to nothing.
    if (!path.isNull())
        env.insert("PATH", path);
    p.setProcessEnvironment(env);
    // With the null device as input, a child that reads standard input gets end of file at once
    // instead of waiting for the terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(ZORVIK_EXECUTABLE, arguments);
    // False also when the program could not be started. The empty Outcome then keeps exit at -1,
    // and the destructor of the QProcess kills a child that still runs after the 60 seconds.
    if (!p.waitForFinished(60000))
        return {};
    Outcome o;
    // exitCode() has a meaning only after a normal exit, so a crash is given its own value, -2.
    o.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

}  // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private slots:
    // A skip in initTestCase() skips the whole class, including the tests whose system is a shell
    // script that never starts a68g.
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void diagnosticsInGnuForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("library");  // lib.a68 beside it when not empty
        QTest::addColumn<QByteArray>("out");      // %L: lib.a68's absolute path
        QTest::addColumn<int>("exit");
        const QByteArray none;
        // Columns count from 1: in "  INT x := y + z;" INT starts at 3, x is at 7, y at 12 and z
        // at 16. Two errors on one source line must give two output lines, in column order.
        QTest::newRow("two errors on one line")
            << "p.a68" << QByteArray("BEGIN\n  INT x := y + z;\n  print(x)\nEND\n") << none
            << QByteArray("p.a68:2:12: error: tag \"y\" has not been declared properly, in closed-clause starting at "
                          "\"BEGIN\" in line 1.\n"
                          "p.a68:2:16: error: tag \"z\" has not been declared properly, in closed-clause starting at "
                          "\"BEGIN\" in line 1.\n")
            << 1;
        QTest::newRow("clean: nothing printed") << "p.a68" << QByteArray("BEGIN print(1) END\n") << none << QByteArray()
                                                << 0;
        // A warning is printed but leaves the exit status at 0; an error makes it 1.
        QTest::newRow("warnings only: no error")
            << "p.a68" << QByteArray("BEGIN\n  INT unused := 1;\n  print(1)\nEND\n") << none
            << QByteArray("p.a68:2:7: warning: tag \"unused\" is not used, in VOID closed-clause starting at "
                          "\"BEGIN\" in line 1.\n")
            << 0;
        // The tab counts as one column and each accented letter as one, though it takes two bytes
        // in UTF-8. So q is at column 30, where a count of bytes would give 32. The CR before each
        // line feed must not show in the output.
        QTest::newRow("CR LF, a tab and non-ASCII: the column in characters")
            << "p.a68" << QByteArray("BEGIN\r\n\tSTRING s := \"\xc3\xa9t\xc3\xa9\"; INT k := q;\r\nSKIP END\r\n") << none
            << QByteArray("p.a68:2:30: error: tag \"q\" has not been declared properly, in closed-clause starting at "
                          "\"BEGIN\" in line 1.\n")
            << 1;
        // A %1 in the name would be taken for a place to fill if the line were built by chained
        // QString::arg() calls; the name must come out as it was typed.
        QTest::newRow("the name as given, with a space and %1")
            << "my %1 prog.a68" << QByteArray("BEGIN\n  print(w)\nEND\n") << none
            << QByteArray("my %1 prog.a68:2:9: error: tag \"w\" has not been declared properly, in closed-clause "
                          "starting at \"BEGIN\" in line 1.\n")
            << 1;
        // The place belongs to lib.a68, not to the program: in its only line the undeclared tag
        // starts at column 27. The included file is printed with its absolute path, though the
        // program was given by a bare name.
        QTest::newRow("an error in an included file names that file")
            << "p.a68" << QByteArray("BEGIN\n  PR read \"lib.a68\" PR\n  print(f(1))\nEND\n")
            << QByteArray("PROC f = (INT a) INT: a + undefined var;\n")
            << QByteArray("%L:1:27: error: tag \"undefined var\" has not been declared properly, in closed-clause "
                          "starting at \"BEGIN\" in this line.\n")
            << 1;
        QTest::newRow("scanner error") << "p.a68" << QByteArray("BEGIN\n  print(\"abc)\nEND\n") << none
                                       << QByteArray("p.a68:2:3: error: unterminated string.\n") << 1;
        // With no line to point at, the file name is followed directly by "error:", with no
        // numbers between. The message itself holds a path and line in a68g's own source, so this
        // row depends on the a68g that is installed.
        QTest::newRow("empty file: a68g's message with no place")
            << "p.a68" << QByteArray() << none
            << QByteArray("p.a68: error: exiting: ./src/a68g/a68g.c: 379: source file contains no program (operation "
                          "canceled)\n")
            << 1;
    }
    void diagnosticsInGnuForm()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, library);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(name), text));
        if (!library.isEmpty())
            QVERIFY(writeFile(dir.filePath("lib.a68"), library));
        // Taken after the test has written its files and before the run, so that any difference
        // found afterwards comes from the check itself.
        const QMap<QString, QByteArray> before = folderSnapshot(dir.path());

        // Hints are left out here so that the rows hold only the diagnostics; hintNotes() covers
        // the notes.
        const Outcome o = zorvik(dir.path(), {"--check", "--no-hints", name});

        // replace() changes the fetched copy in place, which is harmless as out is not used again.
        // Rows without %L are compared as they stand.
        QCOMPARE(o.out, out.replace("%L", dir.filePath("lib.a68").toUtf8()));
        QCOMPARE(o.err, QByteArray());
        QTEST(o.exit, "exit");
        QCOMPARE(folderSnapshot(dir.path()), before);
    }

    // After a diagnostic with a hint, the hint as a GNU note at the spot it
    // names (else at a68g's place); --no-hints, before or after the file,
    // leaves the notes out and nothing else.
    void hintNotes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("exit");
        QTest::newRow("a missing ;: the note at the end of the line before")
            << QByteArray("BEGIN\n  INT x := 1\n  print(x)\nEND\n")
            << QByteArray("p.a68:3:3: error: possibly a missing or erroneous separator nearby.\n"
                          "p.a68:2:13: note: A ; is probably missing at the end of line 2: put ; between two units "
                          "or declarations (a , between the items of a list).\n")
            << 1;
        // The error stands at column 2, the first character after the tab, and names the byte c3.
        // The note finds the letter itself: tab 1, INT 2 to 4, blank 5, z 6, so the accented
        // letter is at column 7.
        QTest::newRow("non-ASCII in a name, CR LF and a tab: the spot in characters")
            << QByteArray("BEGIN\r\n\tINT z\xc3\xa4hler = 1;\r\n\tSKIP\r\nEND\r\n")
            << QByteArray("p.a68:2:2: error: unworthy character \\c3.\n"
                          "p.a68:2:7: note: A letter outside a to z (such as \xc3\xa4 or \xc3\xa9), or another "
                          "non-ASCII character, stands outside a string or comment: names use plain letters and "
                          "digits only.\n")
            << 1;
        QTest::newRow("a warning's note; exit 0 still")
            << QByteArray("BEGIN\n  INT unused := 1;\n  print(1)\nEND\n")
            << QByteArray("p.a68:2:7: warning: tag \"unused\" is not used, in VOID closed-clause starting at \"BEGIN\" "
                          "in line 1.\n"
                          "p.a68:2:7: note: \"unused\" is declared but never used: remove it, or use it (perhaps "
                          "another name was typed where it was meant).\n")
            << 0;
        QTest::newRow("a call with too few arguments: how many it takes")
            << QByteArray("BEGIN\n  PROC f = (INT a, b) INT: a + b;\n  print(f(1))\nEND\n")
            << QByteArray("p.a68:3:9: error: incorrect number of arguments for PROC (INT, INT) INT, in "
                          "closed-clause starting at \"BEGIN\" in line 1.\n"
                          "p.a68:3:9: note: \"f\" takes 2 arguments (INT a, INT b), as declared on line 2, and this "
                          "call gives 1.\n")
            << 1;
        // Here the expected text has no note line, so the run with hints and the runs without them
        // must print the same bytes.
        QTest::newRow("a report without a hint: no note")
            << QByteArray("BEGIN\n  PROC f = VOID: SKIP;\n  f(1)\nEND\n")
            << QByteArray("p.a68:3:3: error: VOID construct must yield a routine, row or structured value, in "
                          "closed-clause starting at \"BEGIN\" in line 1.\n")
            << 1;
    }
    void hintNotes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("p.a68"), text));
        const Outcome o = zorvik(dir.path(), {"--check", "p.a68"});
        QCOMPARE(o.out, out);
        QCOMPARE(o.err, QByteArray());
        QTEST(o.exit, "exit");
        // The output expected without hints is derived from the one with them, so the two cannot
        // drift apart. For the missing separator row, the 3:3 error stays and the 2:13 note is
        // dropped. The text ends in a line feed, so split() gives a last empty piece; it is
        // skipped, or plain would end in an extra blank line.
        QByteArray plain;
        for (const QByteArray& line : out.split('\n'))
            if (!line.isEmpty() && !line.contains(": note: "))
                plain += line + '\n';
        // Both orders are run, as the option must not be taken for the file name when it comes
        // last.
        for (const QStringList& arguments : {QStringList{"--check", "--no-hints", "p.a68"},
                                             QStringList{"--check", "p.a68", "--no-hints"}}) {
            const Outcome without = zorvik(dir.path(), arguments);
            QCOMPARE(without.out, plain);
            QTEST(without.exit, "exit");
        }
    }

    // a68.ini in the current folder names the system; without one, a68g on PATH.
    void theSystemItUses()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("p.a68"), "BEGIN\n  print(w)\nEND\n"));
        const QString marker = dir.filePath("used");
        const QString chosen = writeShellScript(dir.filePath("chosen/a68g"),
                                          "echo chosen > '" + marker.toUtf8() + "'\nexec '" + a68g().toUtf8() + "' \"$@\"\n");
        QVERIFY(writeFile(dir.filePath("a68.ini"), chosen.toUtf8() + "\r\n\r\n"));
        Outcome o = zorvik(dir.path(), {"--check", "p.a68"});
        QCOMPARE(o.exit, 1);
        // Only the start is compared: hints are on in this run, so a note may follow the error.
        QVERIFY(o.out.startsWith("p.a68:2:9: error: tag \"w\""));
        QCOMPARE(readAll(marker), QByteArray("chosen\n"));

        // An empty first line chooses nothing: a68g on PATH, here a stand-in.
        QVERIFY(writeFile(dir.filePath("a68.ini"), "\r\n/some/folder\r\n"));
        // The second line of a68.ini names a folder that must not be mistaken for the system. The
        // word "path" in the marker, written over "chosen", proves that the lookup went to PATH.
        writeShellScript(dir.filePath("bin/a68g"), "echo path > '" + marker.toUtf8() + "'\nexec '" + a68g().toUtf8() + "' \"$@\"\n");
        o = zorvik(dir.path(), {"--check", "p.a68"}, dir.filePath("bin") + ":/usr/bin:/bin");
        QCOMPARE(o.exit, 1);
        QCOMPARE(readAll(marker), QByteArray("path\n"));

        QVERIFY(QFile::remove(dir.filePath("a68.ini")));
        QVERIFY(QFile::remove(marker));
        o = zorvik(dir.path(), {"--check", "p.a68"}, dir.filePath("bin") + ":/usr/bin:/bin");
        QCOMPARE(o.exit, 1);
        QCOMPARE(readAll(marker), QByteArray("path\n"));
    }

    // a68g's messages are known by their form: the chosen program may be a
    // wrapper of another name, or start a68g under one.
    void aWrapperOfAnotherName_data()
    {
        QTest::addColumn<QByteArray>("body");  // the wrapper's; %A: a68g, %D: the folder
        QTest::newRow("a wrapper that runs a68g") << QByteArray("exec '%A' \"$@\"\n");
        // The link sys/genie leads to the real a68g, so neither the chosen program nor the one it
        // starts is called a68g, and the messages cannot be recognised by that name.
        QTest::newRow("a wrapper that runs a68g by another name") << QByteArray("exec '%D/sys/genie' \"$@\"\n");
    }
    void aWrapperOfAnotherName()
    {
        QFETCH(QByteArray, body);
        QTemporaryDir dir;
        const QByteArray folder = dir.path().toUtf8();
        QVERIFY(writeFile(dir.filePath("p.a68"), "BEGIN\n  print(w)\nEND\n"));
        QVERIFY(QDir(dir.path()).mkpath("sys"));
        QVERIFY(QFile::link(a68g(), dir.filePath("sys/genie")));
        const QString wrapper =
            writeShellScript(dir.filePath("sys/run-algol"), body.replace("%A", a68g().toUtf8()).replace("%D", folder));
        QVERIFY(writeFile(dir.filePath("a68.ini"), wrapper.toUtf8() + "\r\n\r\n"));
        const Outcome o = zorvik(dir.path(), {"--check", "p.a68"});
        QCOMPARE(o.exit, 1);
        QVERIFY2(o.out.startsWith("p.a68:2:9: error: tag \"w\" has not been declared properly"), o.out);
        // "exit code" is the wording of the note for a failed run whose messages gave no error, as
        // the notes in tst_checkreport.cpp show. Here the error must have been read instead.
        QVERIFY(!o.out.contains("exit code"));
    }

    // Whatever version the system is: its report from either stream, a
    // kind of message it names with a word of its own as a note that is no
    // error, and a report in a form that cannot be read said to be one.
    void laterVersions_data()
    {
        QTest::addColumn<QByteArray>("body");  // the system's
        QTest::addColumn<int>("exit");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // Imitates the start of a report: the source line with its number, then a line with the
        // mark 1 exactly under the w. In p.a68 that w is at column 9, which is the column the
        // readable rows expect. The doubled backslashes leave \n for the shell's printf to turn
        // into line feeds.
        const QByteArray block = "printf '2       print(w)\\n              1 \\n' >&2\n";
        QTest::newRow("a notice: a note, and clean")
            << block + "echo 'a68g: notice: 1: w could be a constant.' >&2\n" << 0
            << QByteArray("p.a68:2:9: note: notice: w could be a constant.\n") << QByteArray();
        QTest::newRow("an error on standard error")
            << block + "echo 'a68g: error: 1: tag \"w\" has not been declared properly.' >&2\nexit 1\n" << 1
            << QByteArray("p.a68:2:9: error: tag \"w\" has not been declared properly.\n") << QByteArray();
        // The message has no "error:" word between colons, so no diagnostic comes from it. The
        // result is exit 2 with the reason on standard error, not exit 1, and standard output
        // stays empty.
        QTest::newRow("a report that cannot be read: not checked")
            << block + "echo 'a68g [1] tag \"w\" has not been declared properly.' >&2\nexit 1\n" << 2
            << QByteArray()
            << QByteArray("zorvik: \"%S\" reported on the line \"print(w)\" in a form this IDE cannot read: its "
                          "messages are not in the list.\n");
    }
    void laterVersions()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, exit);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("p.a68"), "BEGIN\n  print(w)\nEND\n"));
        const QString system = writeShellScript(dir.filePath("sys/a68g"), body);
        QVERIFY(writeFile(dir.filePath("a68.ini"), system.toUtf8() + "\r\n\r\n"));
        const Outcome o = zorvik(dir.path(), {"--check", "--no-hints", "p.a68"});
        QCOMPARE(o.out, out);
        QCOMPARE(o.err, err.replace("%S", system.toUtf8()));
        QCOMPARE(o.exit, exit);
    }

    // Exit 2 and the reason on stderr, nothing on stdout.
    void cannotCheck_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");  // a68.ini, %D: the folder; null: none
        QTest::addColumn<QByteArray>("path");      // PATH; null: as it is
        QTest::addColumn<QByteArray>("err");       // %D: the folder
        QTest::newRow("no file named") << QStringList{"--check"} << QByteArray() << QByteArray()
                                       << QByteArray("zorvik: usage: zorvik --check FILE\n");
        // q.a68 is never created, yet the answer is the usage line: the number of files is judged
        // before any of them is read.
        QTest::newRow("two files") << QStringList{"--check", "p.a68", "q.a68"} << QByteArray() << QByteArray()
                                   << QByteArray("zorvik: usage: zorvik --check FILE\n");
        QTest::newRow("no such file") << QStringList{"--check", "nothere.a68"} << QByteArray() << QByteArray()
                                      << QByteArray("zorvik: cannot read \"nothere.a68\": No such file or directory\n");
        QTest::newRow("a folder") << QStringList{"--check", "sub"} << QByteArray() << QByteArray()
                                  << QByteArray("zorvik: cannot read \"sub\": it is a folder\n");
        QTest::newRow("a device, as Open refuses it")
            << QStringList{"--check", "/dev/null"} << QByteArray() << QByteArray()
            << QByteArray("zorvik: \"/dev/null\" is not a regular file (a device)\n");
        // Opening a pipe that has no writer normally blocks, so the kind of file has to be found
        // out first. A run that waited there would end as -1 after 60 seconds instead of 2.
        QTest::newRow("a named pipe, as Open refuses it")
            << QStringList{"--check", "fifo"} << QByteArray() << QByteArray()
            << QByteArray("zorvik: \"fifo\" is not a regular file (a named pipe)\n");
        // A system chosen in a68.ini but missing is an error by itself: the check does not fall
        // back to an a68g on PATH, which initTestCase() has found to be installed.
        QTest::newRow("the chosen system is missing")
            << QStringList{"--check", "p.a68"} << QByteArray("%D/none/a68g\r\n\r\n") << QByteArray()
            << QByteArray("zorvik: Not checked: the Algol 68 system \"%D/none/a68g\" was not found.\n");
        // PATH holds just an empty folder, so the search must fail. The message then gives the
        // bare name a68g, as there is no chosen path to show.
        QTest::newRow("none chosen and none on PATH")
            << QStringList{"--check", "p.a68"} << QByteArray() << QByteArray("%D/empty")
            << QByteArray("zorvik: Not checked: the Algol 68 system \"a68g\" was not found.\n");
        // The script sends itself SIGSEGV, which is signal 11. The crash of the system must be
        // reported as a reason, while zorvik itself still ends normally with 2.
        QTest::newRow("the chosen system crashes")
            << QStringList{"--check", "p.a68"} << QByteArray("%D/sys/crash\r\n") << QByteArray()
            << QByteArray("zorvik: The check failed: \"%D/sys/crash\" crashed (signal 11).\n");
    }
    void cannotCheck()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        const QByteArray folder = dir.path().toUtf8();
        QVERIFY(writeFile(dir.filePath("p.a68"), "BEGIN print(1) END\n"));
        // Every row gets the same folder contents, whether it uses them or not; only a68.ini and
        // PATH differ from row to row.
        QVERIFY(QDir(dir.path()).mkpath("sub") && QDir(dir.path()).mkpath("empty"));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
        writeShellScript(dir.filePath("sys/crash"), "kill -SEGV $$\n");
        if (!settings.isNull())
            QVERIFY(writeFile(dir.filePath("a68.ini"), settings.replace("%D", folder)));
        // A null path is handed on as a null QString, which zorvik() takes as a sign to leave PATH
        // alone.
        const Outcome o = zorvik(dir.path(), arguments, path.isNull() ? QString() : QString::fromUtf8(path.replace("%D", folder)));
        QCOMPARE(o.err, err.replace("%D", folder));
        QCOMPARE(o.out, QByteArray());
        QCOMPARE(o.exit, 2);
    }
};

// The test process needs only an application object without a GUI, so it can itself run where
// there is no display.
QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
