// A run's report read back from a terminal session: the real a68g under
// util-linux's script at several terminal widths, whose wrapped report must
// give the lines, columns and messages that a68g's report through a pipe
// gives; what script writes around a session; the watch that waits for the
// run's status file; and the run script itself in a terminal and without.
#include "core/processidentity.h"
#include "gate.h"
#include "testutil.h"
#include "core/privatefolder.h"
#include "toolchain/runlog.h"
#include "toolchain/runwatch.h"
#include "toolchain/scripts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a68g on `program` in `folder`, through a pipe, or on a terminal of
// `columns` columns under script; returns what it printed (the log, for the
// terminal).
QByteArray runA68g(const QString& folder, const QString& program, int columns)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("A68G_OPTIONS");
    env.insert("HOME", folder);
    env.insert("ZA", a68g());
    env.insert("ZP", program);
    env.insert("SHELL", "/bin/sh");
    p.setProcessEnvironment(env);
    const QString log = folder + "/session.log";
    if (columns == 0)
        p.start(a68g(), {program});
    else
        p.start("script", {"-qefc", QString("stty cols %1 rows 24; exec \"$ZA\" \"$ZP\"").arg(columns), log});
    if (!p.waitForFinished(60000))
        return QByteArray();
    return columns == 0 ? p.readAllStandardOutput() : readAll(log);
}

// Runs `sh script folder` in a terminal of script's, 60 columns wide.
void startInTerminal(QProcess& terminal, const QString& workingFolder, const QString& script, const QString& runFolder)
{
    terminal.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZS", script);
    env.insert("ZF", runFolder);
    env.insert("SHELL", "/bin/sh");
    terminal.setProcessEnvironment(env);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.start("script", {"-qec", "stty cols 60 rows 24; sh \"$ZS\" \"$ZF\"", "/dev/null"});
    if (!terminal.waitForStarted(10000))
        QTest::qFail("no terminal", __FILE__, __LINE__);
}

QStringList describe(const QList<A68gDiagnostic>& list)
{
    QStringList out;
    for (const A68gDiagnostic& d : list)
        out << QStringLiteral("%1 %2:%3 %4 %5").arg(int(d.severity)).arg(d.line).arg(d.column).arg(d.columnExact).arg(d.message);
    return out;
}

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

}  // namespace

class TestRunLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;  // $XDG_RUNTIME_DIR, where the IDE's private folder is

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty() || QStandardPaths::findExecutable("script").isEmpty())
            QSKIP("needs a68g and util-linux's script");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    // The errors of a run, read from a terminal of each width, are those
    // of the same run through a pipe: the same lines, columns, messages.
    void terminalReportReadsAsPipedOne_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("count");  // errors and runtime errors the run reports
        const struct {
            const char* name;
            QByteArray source;
            int count;
        } programs[] = {
            {"runtime error after output", "BEGIN print((\"hello\", newline));\n  INT zero := 0;\n  print(1 OVER zero)\nEND\n", 1},
            {"warning, output, then index out of bounds",
             "BEGIN\n  INT unused := 1;\n  print((\"out\", newline));\n  [3] INT a; a[4] := 1\nEND\n", 1},
            {"runtime error on a line longer than the terminal",
             "BEGIN INT zero := 0; INT a := 1; INT b := 2; INT c := 3; print((a + b + c, newline)); "
             "print(1 OVER zero)\nEND\n", 1},
            {"tab and non-ASCII before the error",
             "BEGIN INT zero := 0;\n\tprint((\"\xc3\xa9t\xc3\xa9\", 1 OVER zero))\nEND\n", 1},
            {"two compile errors on one line", "BEGIN\n  INT x := y + z;\n  print(x)\nEND\n", 2},
            {"error in a procedure body, CR LF",
             "BEGIN\r\n  PROC p = (INT n) INT: n OVER 0;\r\n  print(p(3))\r\nEND\r\n", 1},
            {"output that ends without a new line", "BEGIN print(\"partial\");\n  INT z := 0; print(2 OVER z)\nEND\n", 1},
        };
        for (const auto& p : programs)
            for (const int columns : {40, 80, 132})
                QTest::addRow("%s, %d columns", p.name, columns) << p.source << columns << p.count;
        QTest::newRow("line 1234 of a long program, 80 columns")
            << QByteArray("BEGIN\n" + repeated("SKIP;\n", 1232) + "INT z := 0; print(1 OVER z)\nEND\n") << 80 << 1;
    }
    void terminalReportReadsAsPipedOne()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, columns);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString program = dir.filePath("prog.a68");
        QVERIFY(writeFile(program, source));

        QList<A68gDiagnostic> piped;
        for (const A68gDiagnostic& d : parseA68gDiagnostics(runA68g(dir.path(), program, 0), "a68g", source))
            if (d.severity != A68gSeverity::Warning)
                piped << d;
        QCOMPARE(piped.size(), count);
        const QByteArray log = runA68g(dir.path(), program, columns);
        QVERIFY(log.contains("Script done on"));
        const QList<A68gDiagnostic> fromTerminal = runDiagnostics(log, "a68g", source);
        QCOMPARE(describe(fromTerminal), describe(piped));
    }

    // What script writes before and after the session is not a68g's.
    void sessionFrame()
    {
        const QByteArray source = "BEGIN\n  INT x := y;\nEND\n";
        const QByteArray report = "2       INT x := y;\r\n"
                                  "                 1 \r\n"
                                  "a68g: error: 1: tag \"y\" has not been \r\n"
                                  "declared properly.\r\n";
        const QByteArray header = "Script started on 2024-01-01 10:00:00+00:00 [COMMAND=\"a68g: error: 1: x.\"]\n";
        const QByteArray footer = "\nScript done on 2024-01-01 10:00:01+00:00 [COMMAND_EXIT_CODE=\"1\"]\n";
        const QStringList want{"0 2:12 1 tag \"y\" has not been declared properly."};
        QCOMPARE(describe(runDiagnostics(header + report + footer, "a68g", source)), want);
        // A log read from its middle has no header; one cut short no footer.
        QCOMPARE(describe(runDiagnostics(report + footer, "a68g", source)), want);
        QCOMPARE(describe(runDiagnostics(header + report, "a68g", source)), want);
        // The footer's line break ends a last line that has none of its own.
        QCOMPARE(describe(runDiagnostics(header + report.chopped(2) + footer, "a68g", source)), want);
    }

    void pathsInTheRunFolder()
    {
        QCOMPARE(runLogPath("/r/it's run-1"), QString("/r/it's run-1/log"));
        QCOMPARE(runStatusPath("/r/run-1"), QString("/r/run-1/status"));
    }

    // The watch makes the run's folder in the private folder, waits for the
    // status there, then reads the log, removes the folder and tells what
    // it found.
    void watchWaitsForTheStatus()
    {
        const QByteArray source = "BEGIN print((\"hello\", newline));\n  INT zero := 0;\n  print(1 OVER zero)\nEND\n";
        RunWatch watch;
        QSignalSpy ended(&watch, &RunWatch::ended);
        const QString folder = watch.watch("/usr/bin/a68g", source);
        QCOMPARE(QFileInfo(folder).path(), privateRoot() + "/" + privateFolderName(currentProcess()));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
        QVERIFY(!ended.wait(3 * int(RunWatch::FallbackPoll.count())));

        QVERIFY(writeFile(runLogPath(folder), "hello\r\n3       print(1 OVER zero)\r\n                1 \r\n"
                                              "a68g: runtime error: 1: attempt at INT \r\ndivision by zero.\r\n"));
        QVERIFY(writeFile(runStatusPath(folder), "1\n"));
        QVERIFY(ended.wait(5000));
        const auto report = ended.at(0).at(0).value<DiagnosticReport>();
        QCOMPARE(describe(report.diagnostics), QStringList{"2 3:11 1 attempt at INT division by zero."});
        // With its hint, from the text that ran.
        QCOMPARE(report.hints.size(), 1);
        QCOMPARE(report.hints.first()->kind, HintKind::DivisionByZero);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!watch.isWatching());
    }

    // Stopped, or given up for the next run, a watch tells nothing more and
    // its folder goes, whatever the run writes into it.
    void stoppedWatchTellsNothing_data()
    {
        QTest::addColumn<bool>("byNextRun");
        QTest::newRow("stopped") << false;
        QTest::newRow("a new run watched") << true;
    }
    void stoppedWatchTellsNothing()
    {
        QFETCH(bool, byNextRun);
        RunWatch watch;
        QSignalSpy ended(&watch, &RunWatch::ended);
        const QString first = watch.watch("a68g", "x");
        QVERIFY(writeFile(runLogPath(first), "partial"));
        QString next;
        if (byNextRun)
            next = watch.watch("a68g", "y");
        else
            watch.stop();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!writeFile(runStatusPath(first), "0\n"));
        QVERIFY(!ended.wait(3 * int(RunWatch::FallbackPoll.count())));
        QCOMPARE(watch.isWatching(), byNextRun);
        QCOMPARE(QFileInfo(next).isDir(), byNextRun);
    }

    // In a terminal (here script's, 60 columns) the run script logs the
    // session into the folder it is given and writes the status there last;
    // the program's output still reaches the terminal, and the pause still
    // waits for a key. Files of the user's beside the script stay as they are.
    void runScriptInATerminalLogsTheSession()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("my 'prog'.a68");
        const QByteArray program = "BEGIN print((\"hello\", newline));\n  INT zero := 0;\n  print(1 OVER zero)\nEND\n";
        QVERIFY(writeFile(source, program));
        QVERIFY(writeFile(dir.filePath("docomp.log"), "the user's log"));
        QVERIFY(writeFile(dir.filePath("docomp.status"), "the user's status"));
        const QString script = dir.filePath("docomp.sh");
        QVERIFY(writeFile(script, runScript(ScriptDialect::Posix, a68g(), source, "x")));
        const QString run = dir.filePath("private run");
        QVERIFY(QDir().mkpath(run));
        const QMap<QString, QByteArray> before = folderSnapshot(dir.path());
        QProcess terminal;
        startInTerminal(terminal, dir.path(), script, run);
        // The status comes before the pause, which still waits. (The file
        // is there a moment before its line is.)
        QTRY_COMPARE_WITH_TIMEOUT(readAll(runStatusPath(run)), QByteArray("1\n"), 30000);
        QCOMPARE(terminal.state(), QProcess::Running);
        terminal.write("k");
        QVERIFY(terminal.waitForFinished(30000));
        const QByteArray shown = terminal.readAll();
        QVERIFY2(shown.contains("hello") && shown.contains("Press any key to continue . . . "), shown.constData());
        const QByteArray log = readAll(runLogPath(run));
        QVERIFY2(log.contains("hello\r\n"), log.constData());
        QCOMPARE(describe(runDiagnostics(log, QFileInfo(a68g()).fileName(), program)),
                 QStringList{"2 3:11 1 attempt at INT division by zero, numerical argument out of domain, in VOID "
                             "closed-clause starting at \"BEGIN\" in line 1."});
        // Only the run's folder has changed (a68g keeps its random seed where it runs).
        QMap<QString, QByteArray> after = folderSnapshot(dir.path());
        after.remove(".Random.seed");
        after.remove("private run/log");
        after.remove("private run/status");
        QCOMPARE(after, before);
    }

    // The IDE removes the run's folder when it stops watching, at any
    // moment: before the terminal has started the script, or while the
    // program runs. The program runs all the same, and its terminal shows
    // nothing of it; nothing is written anywhere.
    void runScriptWhoseFolderGoes_data()
    {
        QTest::addColumn<bool>("beforeTheStart");
        QTest::newRow("gone before the script starts (also: run by hand)") << true;
        QTest::newRow("removed while the program runs") << false;
    }
    void runScriptWhoseFolderGoes()
    {
        QFETCH(bool, beforeTheStart);
        QTemporaryDir dir;
        const QString source = dir.filePath("p.a68");
        QVERIFY(writeFile(source, "BEGIN SKIP END\n"));
        Gate gate(dir.filePath("gate"));
        QVERIFY(QDir().mkpath(dir.filePath("gate")));
        const QString compiler = writeShellScript(dir.filePath("gate/a68g"), gate.waitLines() + "echo ran; exit 1\n");
        const QString script = dir.filePath("docomp.sh");
        QVERIFY(writeFile(script, runScript(ScriptDialect::Posix, compiler, source, QString())));
        const QString run = dir.filePath("run");
        QVERIFY(QDir().mkpath(run));
        if (beforeTheStart)
            QVERIFY(QDir(run).removeRecursively());
        const QMap<QString, QByteArray> before = folderSnapshot(dir.path());
        QProcess terminal;
        startInTerminal(terminal, dir.path(), script, run);
        QTRY_VERIFY_WITH_TIMEOUT(gate.arrived(), 30000);
        if (!beforeTheStart)
            QVERIFY(QDir(run).removeRecursively());
        gate.open();
        QByteArray shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown += terminal.readAll()).contains("Press any key to continue . . . "), 30000);
        terminal.write("k");
        QVERIFY(terminal.waitForFinished(30000));
        shown += terminal.readAll();
        QVERIFY2(shown.contains("ran\r\n"), shown.constData());
        QVERIFY2(!shown.contains("cannot") && !shown.contains("No such") && !shown.contains("nonexistent"),
                 shown.constData());
        QVERIFY(!QFileInfo::exists(run));
        QMap<QString, QByteArray> after = folderSnapshot(dir.path());
        after.remove("gate/arrived");
        after.remove("gate/gate");
        after.insert("run", "<folder>");  // as it was before the start
        if (beforeTheStart)
            after.remove("run");
        QCOMPARE(after, before);
        QCOMPARE(terminal.exitCode(), 0);
    }

    // Without a terminal the script runs the program as it always has, and
    // leaves nothing beside itself.
    void runScriptWithoutATerminalLogsNothing()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("p.a68");
        QVERIFY(writeFile(source, "BEGIN print((\"hello\", newline)) END\n"));
        const QString script = dir.filePath("docomp.sh");
        QVERIFY(writeFile(script, runScript(ScriptDialect::Posix, a68g(), source, QString())));
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start("sh", {script});
        QVERIFY(sh.waitForStarted(10000));
        sh.write("\n");
        sh.closeWriteChannel();
        QVERIFY(sh.waitForFinished(30000));
        QCOMPARE(sh.readAll(), QByteArray("hello\nPress any key to continue . . . \n"));
        QVERIFY(!QFile::exists(dir.filePath("docomp.log")));
        QVERIFY(!QFile::exists(dir.filePath("docomp.status")));
    }
};

QTEST_GUILESS_MAIN(TestRunLog)
#include "tst_runlog.moc"
