// The plain pieces under the toolchain commands: ReplaceIn, the script texts
// (batch files byte for byte, sh scripts through a real sh) and the terminal
// search. The pretty printer's output name is checked against the real a68g
// in tst_toolchain.
#include "core/commanderror.h"
#include "text/templatefill.h"
#include "toolchain/scripts.h"
#include "toolchain/terminal.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Qt Test slots that work in pairs: a slot ending in _data fills a table, and the slot of the same
// name without that ending runs once for each row, reading the columns by name with QFETCH. Batch
// output is compared with whole expected byte strings, so a change of one space or line end fails.
// The sh side is checked by matching lines and by running a real sh, and the terminal search asks
// a lambda instead of the machine. The rows share no state, so they can run singly and in any
// order.
class TestToolchainScripts : public QObject {
    Q_OBJECT

private slots:
    // The narrow literals are stored as QString, read as UTF-8, so they fit the QString columns
    // that QFETCH asks for.
    void replaceIn_data()
    {
        QTest::addColumn<QString>("searchFor");
        QTest::addColumn<QString>("replaceStr");
        QTest::addColumn<QString>("str");
        QTest::addColumn<QString>("result");
        QTest::newRow("every occurrence: ab->x in abcabd") << "ab" << "x" << "abcabd" << "xcxd";
        // The search goes on after the matched text: the match at 0 uses up two characters, and
        // the single "a" left at 2 is no match, which gives "ba".
        QTest::newRow("no overlap: aa->b in aaa") << "aa" << "b" << "aaa" << "ba";
        // Each "a" becomes "aa" and the search resumes behind it. Searching the inserted text
        // again would find a new "a" every time and never end.
        QTest::newRow("inserted text not searched: a->aa in aba") << "a" << "aa" << "aba" << "aabaa";
        QTest::newRow("case-exact: A->x in aA") << "A" << "x" << "aA" << "ax";
        // An empty search text could match at every position; the rule fixed here is that the
        // string comes back unchanged.
        QTest::newRow("empty searchFor leaves abc") << "" << "x" << "abc" << "abc";
        QTest::newRow("empty replaceStr deletes: abc in abcabc") << "abc" << "" << "abcabc" << "";
        // The replacement isn't limited to the end of the name: the ".a68" in the middle changes
        // as well.
        QTest::newRow(".a68->.f twice in x.a68y.a68") << ".a68" << ".f" << "x.a68y.a68" << "x.fy.f";
        QTest::newRow("empty str: z->y") << "z" << "y" << "" << "";
        QTest::newRow("non-ASCII around: é->e in café.a68é") << "é" << "e" << "café.a68é" << "cafe.a68e";
    }
    void replaceIn()
    {
        QFETCH(QString, searchFor);
        QFETCH(QString, replaceStr);
        QFETCH(QString, str);
        QFETCH(QString, result);
        QCOMPARE(ReplaceIn(searchFor, replaceStr, str), result);
    }

    void batchRunScript_data()
    {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QByteArray>("bytes");
        // Without arguments the "--" is left out too, but the space after the source path stays.
        // Each line ends in CR LF.
        QTest::newRow("no args: line 1 ends in one space")
            << "C:\\a68g\\a68g-2.8.3.exe" << "C:\\My Progs\\hello.a68" << ""
            << QByteArray("\"C:\\a68g\\a68g-2.8.3.exe\" \"C:\\My Progs\\hello.a68\" \r\npause\r\n");
        QTest::newRow("args 10 20 after --")
            << "C:\\a68g.exe" << "C:\\hello.a68" << "10 20"
            << QByteArray("\"C:\\a68g.exe\" \"C:\\hello.a68\" -- 10 20\r\npause\r\n");
        // Arguments go in unquoted and unescaped, so cmd still treats >out.txt as a redirection.
        QTest::newRow("args with quotes and > kept as typed")
            << "C:\\a68g.exe" << "C:\\hello.a68" << "\"a b\" >out.txt"
            << QByteArray("\"C:\\a68g.exe\" \"C:\\hello.a68\" -- \"a b\" >out.txt\r\npause\r\n");
        // Inside a batch file cmd reads %% as one %, so doubling keeps a folder named 100% intact.
        // The arguments are not doubled, so %PATH% there is still expanded when the script runs.
        QTest::newRow("% doubled in paths, not in args")
            << "C:\\100%\\a68g.exe" << "C:\\%USERNAME%\\x.a68" << "%PATH%"
            << QByteArray("\"C:\\100%%\\a68g.exe\" \"C:\\%%USERNAME%%\\x.a68\" -- %PATH%\r\npause\r\n");
        // Ü is the two bytes C3 9C in UTF-8. The literal is split after \x9c because the "b" that
        // follows is a hex digit and would be taken into the escape.
        QTest::newRow("UTF-8 path, no byte-order mark")
            << "C:\\a68g.exe" << "C:\\Übung\\x.a68" << ""
            << QByteArray("\"C:\\a68g.exe\" \"C:\\\xc3\x9c" "bung\\x.a68\" \r\npause\r\n");
    }
    void batchRunScript()
    {
        QFETCH(QString, compiler);
        QFETCH(QString, source);
        QFETCH(QString, args);
        QFETCH(QByteArray, bytes);
        QCOMPARE(runScript(ScriptDialect::Batch, compiler, source, args), bytes);
    }

    // A line break would end the command in the middle of the path. A double quote would close the
    // quoted path, and in the last row the & after it would then start a del command.
    void batchRefusesWhatItCannotCarry_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("line feed") << "C:\\a\nb.a68";
        QTest::newRow("carriage return") << "C:\\a\rb.a68";
        QTest::newRow("double quote") << "C:\\x\"&del *.*&\".a68";
    }

    // Only the source path varies, and both batch scripts must throw. The closing check can look
    // for the raw path because no row holds a single quote, which the sh quoting would rewrite.
    void batchRefusesWhatItCannotCarry()
    {
        QFETCH(QString, source);
        QVERIFY_THROWS_EXCEPTION(CommandError, runScript(ScriptDialect::Batch, "C:\\a68g.exe", source, QString()));
        QVERIFY_THROWS_EXCEPTION(CommandError, prettyScript(ScriptDialect::Batch, "C:\\a68g.exe", source));
        // The sh scripts carry every one of them.
        QVERIFY(runScript(ScriptDialect::Posix, "/usr/bin/a68g", source, QString()).contains(source.toUtf8()));
    }

    void batchPrettyScript_data()
    {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("bytes");
        // The backup name appends .bak to the full name, while the output name swaps .a68 for .f.
        // An old hello.f is erased before the compiler runs, so the later "if not exist" tells
        // whether this run produced one.
        QTest::newRow("hello.a68")
            << "C:\\Algol\\a68g-3.1.2.exe" << "C:\\work\\hello.a68"
            << QByteArray("echo off\r\n"
                          "if exist \"C:\\work\\hello.a68.bak\"  erase \"C:\\work\\hello.a68.bak\"\r\n"
                          "copy \"C:\\work\\hello.a68\"  \"C:\\work\\hello.a68.bak\"\r\n"
                          "if exist \"C:\\work\\hello.f\"    erase \"C:\\work\\hello.f\" \r\n"
                          "\"C:\\Algol\\a68g-3.1.2.exe\"  --pretty-print  \"C:\\work\\hello.a68\" \r\n"
                          "if not exist \"C:\\work\\hello.f\" goto errors\r\n"
                          "   goto  done\r\n"
                          ":errors\r\n"
                          "echo\r\n"
                          "echo FILE COULD NOT BE PRETTIED - MIGHT HAVE SYNTAX ERRORS\r\n"
                          ":done\r\n"
                          "\r\n");
        // Filled word by word, the folder name would be rewritten by the
        // later substitutions.
        QTest::newRow("placeholder words and % in the folder")
            << "" << "D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%\\P.A68"
            << QByteArray("echo off\r\n"
                          "if exist \"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.A68.bak\"  erase "
                          "\"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.A68.bak\"\r\n"
                          "copy \"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.A68\"  "
                          "\"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.A68.bak\"\r\n"
                          "if exist \"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.f\"    erase "
                          "\"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.f\" \r\n"
                          "\"\"  --pretty-print  \"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.A68\" \r\n"
                          "if not exist \"D:\\ppfname bakname a68g-2.8.3.exe sourcename 5%%\\P.f\" goto errors\r\n"
                          "   goto  done\r\n"
                          ":errors\r\n"
                          "echo\r\n"
                          "echo FILE COULD NOT BE PRETTIED - MIGHT HAVE SYNTAX ERRORS\r\n"
                          ":done\r\n"
                          "\r\n");
    }
    // The second row also shows that an upper-case .A68 is swapped for .f, that % is doubled
    // wherever the path appears, and that an empty compiler is still written as a pair of quotes.
    void batchPrettyScript()
    {
        QFETCH(QString, compiler);
        QFETCH(QString, source);
        QFETCH(QByteArray, bytes);
        QCOMPARE(prettyScript(ScriptDialect::Batch, compiler, source), bytes);
    }

    void posixRunScriptCommandLine_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QByteArray>("line");
        // A single-quoted sh string can't hold a single quote, so it's closed, an escaped quote is
        // added and it's reopened: it's becomes it'\''s.
        QTest::newRow("no args: ends in one space") << "" << QByteArray("'/usr/bin/a68g' '/w/it'\\''s.a68' ");
        // The arguments stay outside the quoting, so sh splits them into 10 and "a b" and sends
        // the output to o.
        QTest::newRow("args after --, as typed") << "10 \"a b\" >o"
                                                << QByteArray("'/usr/bin/a68g' '/w/it'\\''s.a68' -- 10 \"a b\" >o");
    }
    void posixRunScriptCommandLine()
    {
        QFETCH(QString, args);
        QFETCH(QByteArray, line);
        const QByteArray text = runScript(ScriptDialect::Posix, "/usr/bin/a68g", "/w/it's.a68", args);
        // sh would take a carriage return as part of the last word on the line.
        QVERIFY(!text.contains('\r'));
        // Splitting into lines makes the next check match a whole line, including the trailing
        // space of the first row.
        const QList<QByteArray> lines = text.split('\n');
        // Once this holds, the index of the line is at least 0, so a missing prompt, with index
        // -1, also fails the order check below.
        QVERIFY(lines.contains(line));
        // The command comes before the pause, as on Windows.
        QVERIFY(text.indexOf(line) < text.indexOf("Press any key to continue"));
    }

#ifndef Q_OS_WIN
    // sh itself reads each quoted path back: nothing in a path changes the command.
    void posixQuotingSurvivesSh_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("space") << "/tmp/my progs/x.a68";
        QTest::newRow("single quotes") << "/tmp/it's 'quoted'/x.a68";
        // sh would expand all of these inside double quotes; within single quotes they stay
        // literal.
        QTest::newRow("dollar, backquote, backslash") << "/tmp/$HOME `id` a\\b/x.a68";
        QTest::newRow("double quote, semicolon, glob") << "/tmp/\"x\"; rm *;/x.a68";
        QTest::newRow("leading dash, newline") << "-n\nx.a68";
    }
    void posixQuotingSurvivesSh()
    {
        QFETCH(QString, path);
        QProcess sh;
        // %s prints its operand without adding a newline, so the output can be compared with the
        // path exactly.
        sh.start("sh", {"-c", "printf '%s' " + scriptValue(ScriptDialect::Posix, path)});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), path);
    }

    // Ctrl+C reaches the whole foreground group; the script must still pause.
    void posixRunScriptPausesAfterInterrupt()
    {
        QTemporaryDir dir;
        const QString fake = dir.filePath("fake-a68g");
        QVERIFY(writeFile(fake, "#!/bin/sh\necho ran \"$@\"\nkill -INT 0\necho not-reached\n"));
        // The script starts the compiler by its path, which needs the execute bit.
        QVERIFY(QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner));
        const QString script = dir.filePath("docomp.sh");
        QVERIFY(writeFile(script, runScript(ScriptDialect::Posix, fake, dir.filePath("x.a68"), QString())));
        QProcess sh;
        // A group of its own, so that kill 0 stays inside the script.
        sh.setChildProcessModifier([] { ::setpgid(0, 0); });
        // Both output streams land in one buffer, so the checks below don't depend on which one
        // carries the prompt.
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start("sh", {script});
        QVERIFY(sh.waitForStarted(10000));
        // The key press is queued before the script asks for it. Closing the channel then gives
        // end of file, so a read in the pause can't wait forever.
        sh.write("k");
        sh.closeWriteChannel();
        QVERIFY(sh.waitForFinished(10000));
        const QByteArray out = sh.readAll();
        QVERIFY2(out.contains("ran " + dir.filePath("x.a68").toUtf8()), out.constData());
        QVERIFY2(!out.contains("not-reached"), out.constData());
        QVERIFY2(out.contains("Press any key to continue . . . "), out.constData());
    }
#endif

    void terminalSearch_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        const QString s = "/w/it's here/docomp.sh";
        // Listed in the order of preference the rows expect. all.mid(n) drops the first n names,
        // so all.mid(1) starts with konsole, which must then win.
        const QStringList all = {"x-terminal-emulator", "konsole", "gnome-terminal", "xfce4-terminal",
                                 "lxterminal", "kitty", "xterm"};
        QTest::newRow("x-terminal-emulator before all") << all << "" << "/bin/x-terminal-emulator"
                                                        << QStringList{"-e", "sh", s};
        QTest::newRow("konsole -e") << all.mid(1) << "" << "/bin/konsole" << QStringList{"-e", "sh", s};
        QTest::newRow("gnome-terminal --") << all.mid(2) << "" << "/bin/gnome-terminal"
                                           << QStringList{"--", "sh", s};
        QTest::newRow("xfce4-terminal -x") << all.mid(3) << "" << "/bin/xfce4-terminal"
                                           << QStringList{"-x", "sh", s};
        // Here the command is one string that gets parsed again, so the script path needs sh
        // quoting. The other terminals receive separate arguments and get the path bare.
        QTest::newRow("lxterminal one quoted --command") << all.mid(4) << "" << "/bin/lxterminal"
                                                         << QStringList{"--command=sh '/w/it'\\''s here/docomp.sh'"};
        QTest::newRow("kitty takes the command bare") << all.mid(5) << "" << "/bin/kitty" << QStringList{"sh", s};
        QTest::newRow("xterm -e") << all.mid(6) << "" << "/bin/xterm" << QStringList{"-e", "sh", s};
        // An empty program column means that no command is expected.
        QTest::newRow("none installed") << QStringList{} << "" << "" << QStringList{};
        QTest::newRow("override picks xterm over the rest") << all << "xterm" << "/bin/xterm"
                                                            << QStringList{"-e", "sh", s};
        // The arguments follow the file name at the end of the path: gnome-terminal gets "--" here
        // as well, not the -e used for unknown names.
        QTest::newRow("override by path keeps its own way") << all << "/opt/bin/gnome-terminal"
                                                            << "/opt/bin/gnome-terminal"
                                                            << QStringList{"--", "sh", s};
        QTest::newRow("override unknown gets -e") << QStringList{"myterm"} << "myterm" << "/bin/myterm"
                                                  << QStringList{"-e", "sh", s};
        // A missing override doesn't fall back to the list, even with all seven terminals
        // installed.
        QTest::newRow("override not installed: none") << all << "st" << "" << QStringList{};
    }
    void terminalSearch()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, override);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // Replaces the lookup of installed programs. Absolute paths come back as they are, other
        // names resolve to /bin only if the row lists them, and an empty string means not found.
        const auto find = [&](const QString& name) -> QString {
            if (name.startsWith('/'))
                return name;
            return installed.contains(name) ? "/bin/" + name : QString();
        };
        const std::optional<TerminalCommand> command =
            findTerminalCommand("/w/it's here/docomp.sh", override, find);
        QCOMPARE(command.has_value(), !program.isEmpty());
        // Keeps an empty optional from being dereferenced; rows that expect no command end with
        // the check above.
        if (command) {
            QCOMPARE(command->program, program);
            QCOMPARE(command->arguments, arguments);
        }
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestToolchainScripts)
#include "tst_toolchain_scripts.moc"
