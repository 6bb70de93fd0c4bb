// A program run in the IDE with the real a68g over pipes: what it prints on
// each stream and in which order, what is typed to it, the end of its
// input, how it ends, the runtime error it stopped on with its frames, Stop
// in every state, and the temporary copy of the text gone on every path.
#include "asuser.h"
#include "testutil.h"
#include "toolchain/a68groom.h"
#include "toolchain/programrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

Q_DECLARE_METATYPE(ProgramEnd::How)

namespace {

// What a run printed, piece by piece, and how it ended.
struct Transcript : QObject {
    explicit Transcript(ProgramRun& run)
    {
        connect(&run, &ProgramRun::output, this, [this](OutputStream stream, const QByteArray& bytes) {
            (stream == OutputStream::Standard ? out : err) += bytes;
            const char tag = stream == OutputStream::Standard ? 'O' : 'E';
            if (order.isEmpty() || order.back().first != tag)
                order.push_back({tag, bytes});
            else
                order.back().second += bytes;
        });
        connect(&run, &ProgramRun::ended, this, [this](const ProgramEnd& e) {
            end = e;
            ended = true;
        });
    }
    // "O:a|E:b\n|O:c" for the order of the streams.
    QString orderText() const
    {
        QStringList pieces;
        for (const auto& [tag, bytes] : order)
            pieces << QString(QChar(tag)) + QLatin1Char(':') + QString::fromUtf8(bytes);
        return pieces.join(QLatin1Char('|'));
    }
    QByteArray out, err;
    QList<std::pair<char, QByteArray>> order;
    ProgramEnd end;
    bool ended = false;
};

// Hidden copies of the text beside the document.
QStringList copiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".zorvik-run-*")}, QDir::Files | QDir::Hidden);
}

// Processes of a group that still run (a zombie has ended; who reaps it is
// not ours to say).
int livingIn(pid_t group)
{
    int living = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readAll(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // "pid (name) state ppid pgrp ...": the name may hold blanks.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            ++living;
    }
    return living;
}

// A valid program of `lines` lines that prints its sum.
QByteArray longProgram(int lines)
{
    QByteArray text = "BEGIN\n  INT x := 0;\n";
    for (int i = 0; i < lines - 4; ++i)
        text += "  x +:= " + QByteArray::number(i % 7) + ";\n";
    return text + "  print((x, newline))\nEND\n";
}

QString describe(const QList<A68gDiagnostic>& diagnostics)
{
    QStringList rows;
    for (const A68gDiagnostic& d : diagnostics)
        rows << QStringLiteral("%1 %2:%3 %4")
                    .arg(d.severity == A68gSeverity::Frame ? "frame" : d.severity == A68gSeverity::RuntimeError ? "runtime" : "error")
                    .arg(d.line)
                    .arg(d.column)
                    .arg(d.message.left(30));
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

class TestProgramRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    // Each row a program and a script of steps: "out:TEXT" waits until
    // stdout holds TEXT, "wait" until the program blocks reading its input,
    // "send:TEXT" types, "eof" ends the input, "stop" stops it.
    void programs_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<ProgramEnd::How>("how");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("outStart");  // what stdout starts with
        QTest::addColumn<QString>("diagnostics");

        const auto Exited = ProgramEnd::How::Exited, Stopped = ProgramEnd::How::Stopped;
        QTest::newRow("hello") << QByteArray("print ((\"hello\", newline))\n") << QString() << QStringList{}
                               << Exited << 0 << QByteArray("hello\n") << QString();
        QTest::newRow("a prompt, an integer read, then a line read: the rest of the number's line")
            << QByteArray("BEGIN INT n; STRING s;\n  print (\"Number: \"); read (n);\n  print (\"Name: \"); read (s);\n"
                          "  print ((n, \"[\", s, \"]\", newline))\nEND\n")
            << QString() << QStringList{"out:Number: ", "wait", "send:42\n", "out:]"} << Exited << 0
            << QByteArray("Number: Name:                  +42[]\n") << QString();
        QTest::newRow("typed ahead, newline read with the number")
            << QByteArray("BEGIN INT n; STRING s;\n  read ((n, newline)); read (s);\n  print ((n, \"[\", s, \"]\", newline))\nEND\n")
            << QString() << QStringList{"send:5\nabc\n"} << Exited << 0 << QByteArray("                  +5[abc]\n") << QString();
        QTest::newRow("end of input while reading")
            << QByteArray("BEGIN INT n;\n  read (n);\n  print (n)\nEND\n") << QString() << QStringList{"wait", "eof"}
            << Exited << 1 << QByteArray("2       read (n);\n")
            << QStringLiteral("runtime 2:3 end of file reached, in VOID c\nframe 1:7 INT n = uninitialised value\nframe 1:1 ");
        QTest::newRow("a runtime error with its frames, innermost first after the error")
            << QByteArray("BEGIN\n  PROC f = (INT n) INT:\n    IF n = 0 THEN 1 OVER n ELSE f (n - 1) FI;\n  print (f (1))\nEND\n")
            << QString() << QStringList{} << Exited << 1 << QByteArray("3         IF n = 0 THEN 1 OVER n")
            << QStringLiteral("runtime 3:21 attempt at INT division by zer\n"
                              "frame 3:14 \nframe 3:5 \nframe 2:12 INT n = +0\nframe 3:28 \nframe 3:5 \n"
                              "frame 2:12 INT n = +1\nframe 2:3 \nframe 1:1 ");
        QTest::newRow("an error that keeps it from running: the check's to list") << QByteArray("BEGIN print (x) END\n") << QString()
                                                             << QStringList{} << Exited << 1 << QByteArray("1     BEGIN")
                                                             << QString();
        QTest::newRow("program arguments, quoted words kept whole, none taken by a68g")
            << QByteArray("FOR i FROM 5 TO argc DO print ((argv (i), \"|\")) OD\n")
            << QStringLiteral("10 \"x y\" --norun 'a;b' >out") << QStringList{} << Exited << 0
            << QByteArray("10|x y|--norun|a;b|>out|") << QString();
        QTest::newRow("an endless loop, stopped") << QByteArray("DO SKIP OD\n") << QString() << QStringList{"stop"}
                                                  << Stopped << 0 << QByteArray() << QString();
        QTest::newRow("an endless printer, stopped")
            << QByteArray("DO print ((\"a line of output\", newline)) OD\n") << QString()
            << QStringList{"out:a line of output\na line", "stop"} << Stopped << 0 << QByteArray("a line of output\n")
            << QString();
        QTest::newRow("waiting for input, stopped") << QByteArray("BEGIN STRING s; read (s) END\n") << QString()
                                                    << QStringList{"wait", "stop"} << Stopped << 0 << QByteArray()
                                                    << QString();
        QTest::newRow("a forked child goes with it")
            << QByteArray("BEGIN IF fork = 0 THEN DO SKIP OD ELSE print ((\"parent\", newline)); DO SKIP OD FI END\n")
            << QString() << QStringList{"out:parent", "stop"} << Stopped << 0 << QByteArray("parent\n") << QString();
        QTest::newRow("a program that closes its input and output, typed at meanwhile")
            << QByteArray("BEGIN close (stand in); close (stand out); put (stand error, (\"still here\", newline));\n"
                          "  FOR i TO 200000 DO SKIP OD END\n")
            << QString() << QStringList{"send:" + QString(70000, QLatin1Char('y')), "send:more\n"} << Exited << 0
            << QByteArray() << QString();
        QTest::newRow("invalid UTF-8 comes through as bytes")
            << QByteArray("print ((REPR 255, REPR 192, \"ok\", newline))\n") << QString() << QStringList{} << Exited << 0
            << QByteArray("\xff\xc0ok\n") << QString();
    }
    void programs()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, arguments);
        QFETCH(QStringList, steps);
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("prog.a68"));
        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(a68g(), source, document, arguments), ProgramRun::Refusal::None);
        QCOMPARE(copiesIn(dir.path()).size(), 1);
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("out:")))
                QTRY_VERIFY_WITH_TIMEOUT(t.out.contains(step.mid(4).toUtf8()), 10000);
            else if (step == QLatin1String("wait"))
                QTRY_VERIFY_WITH_TIMEOUT(run.isWaitingForInput(), 10000);
            else if (step.startsWith(QLatin1String("send:")))
                run.send(step.mid(5).toUtf8());
            else if (step == QLatin1String("eof"))
                run.endInput();
            else if (step == QLatin1String("stop"))
                run.stop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        QTEST(t.end.how, "how");
        // A stopped program's code is the signal's.
        if (t.end.how == ProgramEnd::How::Exited)
            QTEST(t.end.exitCode, "exitCode");
        QFETCH(QByteArray, outStart);
        QVERIFY2(t.out.startsWith(outStart), t.out.left(200).constData());
        QTEST(describe(t.end.diagnostics), "diagnostics");
        // The runtime error's hint comes with it, from the text that ran.
        QCOMPARE(t.end.hints.size(), t.end.diagnostics.size());
        if (!t.end.diagnostics.isEmpty())
            QVERIFY(t.end.hints.first().has_value());
        QVERIFY(!run.isRunning());
        QCOMPARE(copiesIn(dir.path()), QStringList());
    }

    // Letters typed where the program reads a number: the run's report
    // gets the hint for them, from the text that ran.
    void lettersTypedForANumber()
    {
        QTemporaryDir dir;
        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(a68g(), "BEGIN INT n;\n  read (n);\n  print (n)\nEND\n",
                           dir.filePath(QStringLiteral("prog.a68")), QString()),
                 ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(run.isWaitingForInput(), 10000);
        run.send("abc\n");
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        QVERIFY(!t.end.diagnostics.isEmpty());
        QCOMPARE(t.end.diagnostics.first().message.left(29), QStringLiteral("error transputting INT value,"));
        QVERIFY(t.end.hints.first().has_value());
        QCOMPARE(t.end.hints.first()->kind, HintKind::LettersForNumber);
    }

    // a68g names the program it runs (PR regression PR): as a plain run of
    // the document in its folder does, never by its hidden copy's name.
    void namedAsTheDocument_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("a document with a name") << true << QByteArray("[prog.a68]\n");
        QTest::newRow("an unnamed document") << false << QByteArray("[Untitled]\n");
    }
    void namedAsTheDocument()
    {
        QFETCH(bool, named);
        QTemporaryDir dir;
        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(a68g(), "PR regression PR\nprint (\"x\")\n",
                           named ? dir.filePath(QStringLiteral("prog.a68")) : QString(), QString()),
                 ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        QTEST(t.err, "err");
        QCOMPARE(t.out, QByteArray("x\n"));
    }

    // What a run shows is what a plain run of a68g prints, whatever
    // --backtrace adds for the list: a runtime error's report without the
    // frames before it, however the output comes in pieces; output that
    // only looks like a68g's dump is the program's. Each row is a program
    // and what it is given once it waits (nothing: its input ends at once).
    void shownAsAPlainRunPrintsIt_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("input");
        const auto row = [](const char* name, const QByteArray& source, const QByteArray& input = {}) {
            QTest::newRow(name) << source << input;
        };
        row("an error in a routine, after a line ended",
            "BEGIN\n  PROC f = (INT n, REAL x) INT:\n  BEGIN\n    INT local := n * 2;\n    [3] INT a := (1, 2, 3);\n"
            "    a[n + local]\n  END;\n  INT count := 5;\n  print ((\"start\", newline));\n  print (f (count, 2.5))\nEND\n");
        row("an error in the middle of a line", "BEGIN print (\"start\"); INT z := 0; print (1 OVER z) END\n");
        row("an error before any output, after warnings", "BEGIN INT unused; INT z := 0; print (1 OVER z) END\n");
        row("an error on a long line",
            "BEGIN INT z := 0; print ((\"" + QByteArray(300, 'x') + "\", newline)); print (1 OVER z) END\n");
        row("the end of input while reading", "BEGIN INT n; print (\"Enter a number: \"); read (n) END\n");
        row("a number read, then an error",
            "BEGIN INT n; print (\"Enter a number: \"); read (n); print ((n, newline)); INT z := 0; print (n OVER z) END\n",
            "41\n");
        row("a program that prints a dump's first line itself",
            "BEGIN print ((\"x\", newline, \"Stack backtrace\", newline, \"not a frame\", newline)) END\n");
        row("a program that prints a whole frame itself, and ends well",
            "BEGIN print ((newline, \"Stack backtrace\", newline, \"1     x\", newline, \"      -\", newline,"
            " \"Stack frame 1 at frame(0)\", newline)) END\n");
        row("a dump's first line, then a wait for input",
            "BEGIN STRING s; print ((\"a\", newline, \"Stack backtrace\", newline)); read (s); print (s) END\n",
            "typed\n");
        row("no error at all", "BEGIN FOR i TO 3 DO print ((i, newline)) OD END\n");
        const QDir corpus(QStringLiteral(ZORVIK_CORPUS_DIR));
        for (const QString& name : corpus.entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable("corpus " + name)) << readAll(corpus.filePath(name)) << QByteArray();
    }
    void shownAsAPlainRunPrintsIt()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("prog.a68"));
        QVERIFY(writeFile(document, source));
        const auto a68gPrints = [&](const QStringList& options) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(a68g(), options + QStringList{document});
            p.write(input);
            p.closeWriteChannel();
            p.waitForFinished(20000);
            return p.readAllStandardOutput();
        };
        const QByteArray plain = a68gPrints({});

        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(a68g(), source, document, QString()), ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended || run.isWaitingForInput(), 10000);
        if (!t.ended) {
            if (input.isEmpty())
                run.endInput();
            else
                run.send(input);
        }
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        QCOMPARE(t.out, plain);

        // The filter alone, on the whole output of --backtrace in pieces of
        // every size from a byte up.
        const QByteArray traced = a68gPrints({QStringLiteral("--backtrace")});
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(64), traced.size()}) {
            BacktraceFilter filter;
            QByteArray shown;
            for (qsizetype at = 0; at < traced.size(); at += piece)
                shown += filter.feed(QByteArrayView(traced).sliced(at, qMin(piece, traced.size() - at)));
            shown += filter.finish();
            QCOMPARE(shown, plain);
        }
    }

    // A line on standard error just before a runtime error stays whole and
    // before a68g's report, however the two streams arrive.
    void standardErrorBeforeTheReport()
    {
        QTemporaryDir dir;
        ProgramRun run;
        Transcript t(run);
        const QByteArray source = "BEGIN INT z := 0; print ((\"out\", newline));\n"
                                  "  put (stand error, (\"about to divide\", newline)); print (1 OVER z) END\n";
        QCOMPARE(run.start(a68g(), source, dir.filePath("p.a68"), QString()), ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        QCOMPARE(t.err, QByteArray("about to divide\n"));
        const QString order = t.orderText();
        QVERIFY2(order.contains("E:about to divide\n|O:2       put (stand error"), qPrintable(order));
        QVERIFY(!t.out.contains("Stack"));
    }

    // Standard error in its own pieces, in the order printed: a read in
    // between makes the order certain.
    void streamsInOrder()
    {
        QTemporaryDir dir;
        ProgramRun run;
        Transcript t(run);
        run.start(a68g(),
                  "BEGIN print (\"a\"); put (stand error, (\"b\", newline)); STRING s; read (s);\n"
                  "  print ((\"c\", s, newline)); put (stand error, \"d\") END\n",
                  dir.filePath("prog.a68"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(run.isWaitingForInput(), 10000);
        QCOMPARE(t.orderText(), QStringLiteral("O:a|E:b\n"));
        run.send("x\n");
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 10000);
        QCOMPARE(t.orderText(), QStringLiteral("O:a|E:b\n|O:cx\n|E:d"));
    }

    // A stop ends the whole group at once, also for a program that
    // prints without end; the one that stopped does not outlive it.
    void stopEndsTheGroup()
    {
        QTemporaryDir dir;
        ProgramRun run;
        Transcript t(run);
        run.start(a68g(), "BEGIN IF fork = 0 THEN DO print (\"child\") OD ELSE DO print (\"parent\") OD FI END\n",
                  dir.filePath("prog.a68"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(t.out.contains("child") && t.out.contains("parent"), 10000);
        QSignalSpy ended(&run, &ProgramRun::ended);
        const pid_t group = pid_t(run.processId());
        QVERIFY(group > 0);
        run.stop();
        QVERIFY(ended.wait(5000));
        QCOMPARE(t.end.how, ProgramEnd::How::Stopped);
        // Nothing of the group is left: the forked child went too.
        QTRY_VERIFY_WITH_TIMEOUT(livingIn(group) == 0, 5000);
    }

    // Running again while a program runs stops it first, unreported.
    void runningAgainStopsTheOldOne()
    {
        QTemporaryDir dir;
        ProgramRun run;
        Transcript t(run);
        run.start(a68g(), "DO SKIP OD\n", dir.filePath("prog.a68"), QString());
        QCOMPARE(run.start(a68g(), "print (1)\n", dir.filePath("prog.a68"), QString()), ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 10000);
        QCOMPARE(t.end.how, ProgramEnd::How::Exited);
        QCOMPARE(t.out.trimmed(), QByteArray("+1"));
        QCOMPARE(copiesIn(dir.path()), QStringList());
    }

    // A document with no name runs in a private folder; one that goes
    // with the run (its owner closes) takes the copy with it.
    void unnamedAndAbandoned()
    {
        ProgramRun run;
        Transcript t(run);
        run.start(a68g(), "print ((\"here\", newline))\n", QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 10000);
        QCOMPARE(t.out, QByteArray("here\n"));

        QTemporaryDir dir;
        run.start(a68g(), "DO SKIP OD\n", dir.filePath("prog.a68"), QString());
        QCOMPARE(copiesIn(dir.path()).size(), 1);
        t.ended = false;
        run.abandon();
        QVERIFY(!run.isRunning());
        QCOMPARE(copiesIn(dir.path()), QStringList());
        QTest::qWait(50);
        QVERIFY(!t.ended);
    }

    // Relative names in the program mean the document's folder; a folder
    // that takes no new file gets the copy elsewhere, and the run goes on.
    void workingFolderAndReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a folder that takes files") << false;
        QTest::newRow("a read-only folder") << true;
    }
    void workingFolderAndReadOnlyFolder()
    {
        QFETCH(bool, readOnly);
        if (readOnly && !asOrdinaryUser())
            return;
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("data.txt"), "from the folder\n"));
        if (readOnly)
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(a68g(),
                           "BEGIN FILE f; open (f, \"data.txt\", stand in channel); STRING s;\n"
                           "  get (f, s); print ((s, newline)) END\n",
                           dir.filePath("prog.a68"), QString()),
                 ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 10000);
        // a68g's warnings come first.
        QVERIFY2(t.out.endsWith("from the folder\n"), t.out.constData());
        QCOMPARE(t.end.exitCode, 0);
        if (readOnly)
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(copiesIn(dir.path()), QStringList());
    }

    // What cannot run is refused at once, with nothing left behind.
    void refusals()
    {
        QTemporaryDir dir;
        ProgramRun run;
        QSignalSpy ended(&run, &ProgramRun::ended);
        QCOMPARE(run.start(dir.filePath("no-such-a68g"), "print (1)", dir.filePath("p.a68"), QString()),
                 ProgramRun::Refusal::Missing);
        QCOMPARE(run.start(dir.path(), "print (1)", dir.filePath("p.a68"), QString()),
                 ProgramRun::Refusal::NotExecutable);
        QVERIFY(!run.isRunning());
        QCOMPARE(copiesIn(dir.path()), QStringList());
        QCOMPARE(ended.count(), 0);
    }

    // The system's own NUL bytes and a flood on standard error come
    // through whole (a stand-in for a68g prints them).
    void nulBytesAndAFloodOnStandardError()
    {
        QTemporaryDir dir;
        const QString standIn = writeShellScript(dir.filePath("a68g"),
                                                 "printf 'a\\000b\\n'\n"
                                                 "head -c 3000000 /dev/zero | tr '\\000' e >&2\n"
                                                 "echo done\n");
        ProgramRun run;
        Transcript t(run);
        run.start(standIn, "", dir.filePath("p.a68"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        QCOMPARE(t.out, QByteArray("a\0b\ndone\n", 9));
        QCOMPARE(t.err.size(), 3000000);
    }

    // A program too long for a68g's default heap runs, and still has that
    // heap for its own rows: 10 000 lines, then a row of 3 000 000 INTs.
    void longProgramRuns()
    {
        QTemporaryDir dir;
        QByteArray text = longProgram(10000);
        text.insert(text.indexOf("  print"), "  [1:3000000] INT row; row[3000000] := 1;\n");
        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(a68g(), text, dir.filePath("p.a68"), QString()), ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 60000);
        QVERIFY2(t.err.isEmpty(), t.err.left(300).constData());
        QCOMPARE(t.end.exitCode, 0);
        int sum = 0;
        for (int i = 0; i < 10000 - 4; ++i)
            sum += i % 7;
        QCOMPARE(t.out.trimmed(), "+" + QByteArray::number(sum));
    }

    // The heap and the C stack go to a68g under the keeper too, with the
    // user's arguments behind their mark.
    void theRoomA68gIsGiven()
    {
        QTemporaryDir dir;
        const QString standIn = writeShellScript(dir.filePath("a68g"), "echo \"$*\"; ulimit -s\n");
        const QByteArray text = longProgram(100000);
        const A68gRoom room = a68gRoomFor(text);
        ProgramRun run;
        Transcript t(run);
        QCOMPARE(run.start(standIn, text, dir.filePath("p.a68"), QStringLiteral("one")), ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(t.ended, 20000);
        const QList<QByteArray> said = t.out.split('\n');
        const QList<QByteArray> arguments = said.value(0).split(' ');
        QCOMPARE(arguments.value(0), "--backtrace");
        QCOMPARE(arguments.value(1), QStringLiteral("--heap=%1M").arg(room.heapMegabytes).toUtf8());
        // The copy's path, which the pane shows as the document's name.
        QCOMPARE(arguments.value(2), "p.a68");
        QCOMPARE(arguments.mid(3), (QList<QByteArray>{"--", "one"}));
        QVERIFY2(said.value(1) == "unlimited" || said.value(1).toLongLong() * 1024 >= room.stackBytes,
                 said.value(1).constData());
    }

    void argumentsBehindTheirMark_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("theirs");
        QTest::newRow("none") << QString() << QStringList{};
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringList{};
        QTest::newRow("words and quotes") << QStringLiteral("1  \"two words\" 'three'") << QStringList{"--", "1", "two words", "three"};
        QTest::newRow("quotes inside quotes, a quoted blank, an empty word")
            << QStringLiteral("\"it's\" 'say \"hi\"' a\\ b \"\"") << QStringList{"--", "it's", "say \"hi\"", "a b", ""};
        QTest::newRow("a shell's signs are plain words") << QStringLiteral("$HOME `ls` ;|&")
                                                          << QStringList{"--", "$HOME", "`ls`", ";|&"};
        QTest::newRow("an unclosed quote takes the rest") << QStringLiteral("a \"b c") << QStringList{"--", "a", "b c"};
        QTest::newRow("an option of a68g's stays the program's") << QStringLiteral("--debug") << QStringList{"--", "--debug"};
    }
    void argumentsBehindTheirMark()
    {
        QFETCH(QString, arguments);
        const QStringList list = ProgramRun::a68gArguments(QStringLiteral("/f.a68"), arguments);
        QCOMPARE(list.mid(0, 2), (QStringList{"--backtrace", "/f.a68"}));
        QTEST(list.mid(2), "theirs");
    }
};

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"
