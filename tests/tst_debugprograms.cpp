// Real programs under the debugger with the real a68g (tests/debugger, and
// the corpus): in every kind of session (a breakpoint on every line and
// continue, step over, step into, step out, run to each line, pause and
// continue) the program's output is a plain run's, byte for byte, on each
// stream; and at chosen stops the calls and values are those a68g's own
// monitor lists there (checked by hand against its `stack` listing).
#include "testutil.h"
#include "toolchain/debugsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Travels through the test table as an int and is cast back in the test, so the table needs no
// metatype for it.
enum class Kind { Breakpoints, Over, Into, Out, ToLine, Pause };

// A file that cannot be opened gives an empty text, not an error. The bytes are read without
// newline translation, so the debugged text is exactly the one on disk.
QByteArray programText(const QString& folder, const QString& name)
{
    QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".a68"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A session and what it did.
struct Driver {
    DebugSession session;
    QByteArray out, err;
    int stops = 0;
    bool ended = false;
    QTemporaryDir dir;
    QString path;
    Driver()
    {
        // The two streams are kept apart because each is compared on its own. The lambdas hold
        // this, so a Driver must stay where it was built; they run while the event loop is
        // turning, as in settle().
        QObject::connect(&session, &DebugSession::output, [this](OutputStream s, const QByteArray& b) {
            (s == OutputStream::Standard ? out : err) += b;
        });
        QObject::connect(&session, &DebugSession::stopped, [this](const MonitorStop&, const MonitorCalls&) { ++stops; });
        QObject::connect(&session, &DebugSession::ended, [this](const ProgramEnd&) { ended = true; });
    }
    // Writes the text under its own name in the temporary folder first, and starts nothing if that
    // fails. The path is kept because plainRun() later runs the same file.
    bool start(const QString& name, const QByteArray& text, const QList<int>& breakpoints, bool atStart)
    {
        path = dir.filePath(name + QStringLiteral(".a68"));
        return writeFile(path, text) &&
               session.start(a68g(), text, path, QString(), breakpoints, atStart) == ProgramRun::Refusal::None;
    }
    // Until it stops again or ends: woken by each event, never polling.
    bool settle(int before)
    {
        QElapsedTimer waited;
        waited.start();
        // A new stop counts only once the session is also in the Stopped state, ready for a
        // command. The end of the program satisfies the wait too, so a caller that needs a stop
        // must check ended itself. With before = 3, it waits for the fourth stop.
        while (!ended && !(stops > before && session.state() == DebugSession::State::Stopped)) {
            if (waited.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
        }
        return true;
    }
    // What a plain run of the document prints, in its folder, as the user
    // would run it: `a68g NAME.a68`.
    void plainRun(QByteArray& stdOut, QByteArray& stdErr) const
    {
        // Needs start() to have been called, for the file and its path. Standard input is the null
        // device, so a program that reads meets the end of its input at once rather than waiting
        // for someone to type.
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(a68g(), {QFileInfo(path).fileName()});
        // QProcess collects both streams while it waits, so a program with much output cannot
        // block on a full pipe. The result is not looked at: a run that failed or timed out shows
        // up as a difference in the output.
        p.waitForFinished(20000);
        stdOut = p.readAllStandardOutput();
        stdErr = p.readAllStandardError();
    }
};

}  // namespace

class TestDebugPrograms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, not just this function.
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void outputIsAPlainRuns_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        const QStringList ours = QDir(QStringLiteral(ZORVIK_DEBUG_PROGRAMS)).entryList({"*.a68"}, QDir::Files);
        const QStringList corpus = QDir(QStringLiteral(ZORVIK_CORPUS_DIR)).entryList({"*.a68"}, QDir::Files);
        const std::pair<Kind, const char*> kinds[] = {
            {Kind::Breakpoints, "a breakpoint on every line, continue"},
            {Kind::Over, "step over"},
            {Kind::Into, "step into"},
            {Kind::Out, "step into, out of every call"},
            {Kind::ToLine, "run to each line"},
            {Kind::Pause, "pause, continue"},
        };
        // Each program of both folders is paired with each of the six kinds, giving rows such as
        // "fact: step over". A new .a68 file in either folder is picked up without a change here.
        for (const auto& [folder, files] :
             {std::pair{QStringLiteral(ZORVIK_DEBUG_PROGRAMS), ours}, std::pair{QStringLiteral(ZORVIK_CORPUS_DIR), corpus}})
            for (const QString& file : files)
                for (const auto& [kind, words] : kinds) {
                    const QString name = QFileInfo(file).completeBaseName();
                    QTest::addRow("%s: %s", qPrintable(name), words) << folder << name << int(kind);
                }
    }
    void outputIsAPlainRuns()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(int, kind);
        const QByteArray text = programText(folder, name);
        QVERIFY(!text.isEmpty());
        // A text of 8 newlines counts as 9 lines, the last one empty if the text ends in a
        // newline. Breakpoints therefore also go to lines where no stop is possible, and the
        // output must still be the same.
        const int lines = int(text.count('\n')) + 1;
        QList<int> every;
        for (int l = 1; l <= lines; ++l)
            every << l;
        Driver d;
        const Kind k = Kind(kind);
        // The stepping kinds and run to line must stop at the start, since they have no breakpoint
        // to give them a first stop. Breakpoints and Pause start running freely.
        QVERIFY(d.start(name, text, k == Kind::Breakpoints ? every : QList<int>{},
                        k != Kind::Breakpoints && k != Kind::Pause));
        if (k == Kind::Pause) {
            // Pausing makes sense only once the program runs, but a short program may be over
            // before that is seen, so the end is accepted as well.
            QTRY_VERIFY_WITH_TIMEOUT(d.ended || d.session.state() == DebugSession::State::Running, 20000);
            d.session.pause();
        }
        // The first stop, or the end.
        QVERIFY(d.settle(0));
        int toLine = 1;
        // The limit keeps a session that never ends from hanging the test; when it is reached, the
        // check for ended after the loop fails.
        for (int guard = 0; guard < 5000 && !d.ended; ++guard) {
            // A session that can stop but not go on, as after a runtime error, is closed by hand.
            // Its output up to there is still compared with the plain run's.
            if (!d.session.canResume()) {
                d.session.stop();
                QTRY_VERIFY_WITH_TIMEOUT(d.ended, 5000);
                break;
            }
            // Read before resuming, so that a stop arriving at once still counts as new when
            // settle() compares.
            const int before = d.stops;
            using R = DebugSession::Resume;
            switch (k) {
            case Kind::Breakpoints:
            // The program is paused only once, before the loop; from then on this kind just
            // continues.
            case Kind::Pause: QVERIFY(d.session.resume(R::Continue)); break;
            case Kind::Over: QVERIFY(d.session.resume(R::StepOver)); break;
            case Kind::Into: QVERIFY(d.session.resume(R::StepInto)); break;
            case Kind::Out:
                // More than one call means the program is inside a routine, so it steps out; with
                // only Program left it steps in. The session thus goes in and out of the calls it
                // meets.
                QVERIFY(d.session.resume(d.session.calls().calls.size() > 1 ? R::StepOut : R::StepInto));
                break;
            // toLine starts at 1 and is raised before use, so with 9 lines the targets are 2 to 9.
            // Lines already passed are asked for too, and every later round is a plain continue.
            case Kind::ToLine:
                // Each line once, in order; then on to the end.
                if (++toLine <= lines)
                    QVERIFY(d.session.resume(R::RunToLine, toLine));
                else
                    QVERIFY(d.session.resume(R::Continue));
                break;
            }
            QVERIFY2(d.settle(before), qPrintable(QStringLiteral("no stop after %1 stops").arg(before)));
        }
        QVERIFY2(d.ended, "the session did not end");
        QByteArray plainOut, plainErr;
        d.plainRun(plainOut, plainErr);
        QCOMPARE(d.out, plainOut);
        QCOMPARE(d.err, plainErr);
    }

    // Stops where a68g's own monitor was asked what it held: the calls,
    // innermost first, and the innermost call's names.
    void callsAndValuesAtAStop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("line");       // the breakpoint
        QTest::addColumn<int>("continues");  // after the first stop there
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("values");  // "name mode value" of the innermost call
        QTest::newRow("recursion at its base") << "fact" << 4 << 0
                                               << QStringList{"fact (n = +1)", "fact (n = +2)", "fact (n = +3)",
                                                              "fact (n = +4)", "Program"}
                                               << QStringList{"n INT +1"};
        QTest::newRow("a recursion of four parameters")
            << "hanoi" << 8 << 0
            << QStringList{"hanoi (n = +1, from = \"A\", to = \"C\", via = \"B\")",
                           "hanoi (n = +2, from = \"A\", to = \"B\", via = \"C\")",
                           "hanoi (n = +3, from = \"A\", to = \"C\", via = \"B\")", "Program"}
            << QStringList{"n INT +1", "from CHAR \"A\"", "to CHAR \"C\"", "via CHAR \"B\""};
        // The stop is in the middle of the swap: t already holds +1, but first and second are
        // still +1 and +2. The values in brackets are read through the references, from the
        // caller's names.
        QTest::newRow("REF parameters into the caller's frame")
            << "refparam" << 6 << 0 << QStringList{"swap (x = refers to first (+1), y = refers to second (+2))", "Program"}
            << QStringList{"x REF INT refers to first (+1)", "y REF INT refers to second (+2)", "t INT +1"};
        QTest::newRow("a procedure in a procedure")
            << "nestedproc" << 8 << 0
            << QStringList{"square (x = 3.0)", "hypotenuse (a = 3.0, b = 4.0)", "Program"}
            << QStringList{"x REAL 3.0", "s REAL 9.0"};
        // The same call as in the row above, one line earlier: s is already listed, but has no
        // value until its declaration is elaborated, after which it is 3.0 * 3.0 = 9.0.
        QTest::newRow("a declaration not yet elaborated") << "nestedproc" << 7 << 0
                                                          << QStringList{"square (x = 3.0)",
                                                                         "hypotenuse (a = 3.0, b = 4.0)", "Program"}
                                                          << QStringList{"x REAL 3.0", "s REAL uninitialised"};
        // The routine has no name of its own, so its title gives the line where it stands, not the
        // variable it was called through.
        QTest::newRow("a routine assigned to a PROC variable")
            << "procvar" << 8 << 0 << QStringList{"routine at line 5 (x = +5)", "Program"}
            << QStringList{"x INT +5", "doubled INT +10"};
        QTest::newRow("a list on the heap") << "list" << 11 << 1 << QStringList{"Program"}
                                            << QStringList{"head REF NODE refers to a heap NODE",
                                                           "p REF NODE refers to a heap NODE", "count INT +1"};
        QTest::newRow("a union held by an identity") << "unions" << 9 << 0 << QStringList{"Program"}
                                                     << QStringList{"shapes [] SHAPE 3 elements", "total REAL 0.0",
                                                                    "i INT +1", "s SHAPE INT: +4"};
        // A reference to a plain value shows that value in brackets, while rr, which refers to
        // another reference, shows only the name r.
        QTest::newRow("names that refer to names") << "refs" << 7 << 0 << QStringList{"Program"}
                                                   << QStringList{"a INT +10", "b INT +2", "r REF INT refers to a (+10)",
                                                                  "rr REF REF INT refers to r"};
        // The blank at the end of "oldest PERSON " is needed: the test joins name, mode and value
        // with blanks, and the value of this structure is empty.
        QTest::newRow("a row of structures") << "structs" << 13 << 0 << QStringList{"Program"}
                                             << QStringList{"people [] PERSON 3 elements", "oldest PERSON "};
        QTest::newRow("an operator of the program's own")
            << "operators" << 8 << 0 << QStringList{"DOUBLE (a = +8)", "Program"} << QStringList{"a INT +8", "d INT +16"};
    }
    void callsAndValuesAtAStop()
    {
        QFETCH(QString, name);
        QFETCH(int, line);
        QFETCH(int, continues);
        Driver d;
        QVERIFY(d.start(name, programText(QStringLiteral(ZORVIK_DEBUG_PROGRAMS), name), {line}, false));
        QVERIFY(d.settle(0));
        for (int i = 0; i < continues; ++i) {
            QVERIFY(d.session.resume(DebugSession::Resume::Continue));
            // One stop has been seen before the loop, so round i waits for more than i + 1 stops.
            QVERIFY(d.settle(i + 1));
        }
        // settle() also succeeds when the program ends, so without this check a missed breakpoint
        // would show only as a puzzling difference below.
        QVERIFY2(!d.ended, "ended before the stop");
        QCOMPARE(d.session.lastStop().line, line);
        QStringList calls, values;
        for (const MonitorCall& c : d.session.calls().calls)
            calls << c.title;
        QTEST(calls, "calls");
        // value(0) gives an empty call if there are none, so a missing stack fails the comparison
        // instead of reading past the list.
        for (const MonitorValue& v : d.session.calls().calls.value(0).names)
            values << v.name + QLatin1Char(' ') + v.mode + QLatin1Char(' ') + v.value;
        QTEST(values, "values");
        d.session.stop();
        // The end is waited for so that the program is gone before the Driver and its temporary
        // folder are destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(d.ended, 5000);
    }
};

QTEST_GUILESS_MAIN(TestDebugPrograms)
#include "tst_debugprograms.moc"
