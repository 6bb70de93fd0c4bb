// The runner that starts a68g and the scripts that run it, with sh stand-ins:
// where the output goes, the environment, the working folder, each way a
// start ends, and that nothing it started outlives a kill.
#include "testutil.h"
#include "toolchain/a68grunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Needed for the data columns of these types in the tests below.
Q_DECLARE_METATYPE(OutputWiring)
Q_DECLARE_METATYPE(A68gEnvironment)
Q_DECLARE_METATYPE(A68gOutcome::Ending)

namespace {

// Gives the argument of the first finished signal, so call it only once a signal has come; with an
// empty spy, at(0) is out of range.
A68gOutcome outcomeOf(const QSignalSpy& spy)
{
    return spy.at(0).at(0).value<A68gOutcome>();
}

A68gInvocation shInvocation(const QString& folder, const QByteArray& body)
{
    A68gInvocation invocation;
    invocation.program = writeShellScript(folder + "/stand-in", body);
    invocation.workingFolder = folder;
    return invocation;
}

}  // namespace

// The tests share one pattern: write a shell script, attach a spy to finished, start the runner,
// and wait for the signal before reading the outcome.
class TestA68gRunner : public QObject {
    Q_OBJECT

private slots:
    // Each channel goes where it is wired, and only there.
    void wiring_data()
    {
        QTest::addColumn<OutputWiring>("out");
        QTest::addColumn<OutputWiring>("err");
        QTest::newRow("both captured, apart") << OutputWiring::Capture << OutputWiring::Capture;
        QTest::newRow("stdout to a file, stderr captured") << OutputWiring::File << OutputWiring::Capture;
        QTest::newRow("stdout captured, stderr discarded") << OutputWiring::Capture << OutputWiring::Discard;
        QTest::newRow("both to files") << OutputWiring::File << OutputWiring::File;
    }
    void wiring()
    {
        QFETCH(OutputWiring, out);
        QFETCH(OutputWiring, err);
        QTemporaryDir dir;
        // On an empty standard input read fails, and the echo after it puts "no-input" on standard
        // output as proof.
        A68gInvocation invocation = shInvocation(dir.path(), "echo out\necho err >&2\nread line || echo no-input\n");
        // The file names are given whatever the wiring, so the checks below also show that a
        // channel not wired to a file creates none.
        invocation.standardOutput = {out, dir.filePath("out.txt")};
        invocation.standardError = {err, dir.filePath("err.txt")};
        A68gRunner runner;
        // Attached before start(), so that no signal can be missed.
        QSignalSpy finished(&runner, &A68gRunner::finished);

        runner.start(invocation);
        QVERIFY(finished.wait(10000));

        const A68gOutcome outcome = outcomeOf(finished);
        QCOMPARE(outcome.ending, A68gOutcome::Ending::Exited);
        // Standard input is the null device: nothing to read, nothing waited for.
        QCOMPARE(outcome.standardOutput, out == OutputWiring::Capture ? QByteArray("out\nno-input\n") : QByteArray());
        QCOMPARE(outcome.standardError, err == OutputWiring::Capture ? QByteArray("err\n") : QByteArray());
        QCOMPARE(QFile::exists(dir.filePath("out.txt")), out == OutputWiring::File);
        QCOMPARE(QFile::exists(dir.filePath("err.txt")), err == OutputWiring::File);
        if (out == OutputWiring::File)
            QCOMPARE(readAll(dir.filePath("out.txt")), QByteArray("out\nno-input\n"));
        if (err == OutputWiring::File)
            QCOMPARE(readAll(dir.filePath("err.txt")), QByteArray("err\n"));
        QVERIFY(!runner.isRunning());
    }

    // A clean environment has no A68G_OPTIONS and the given home; the rest
    // stays. Inherited, all is the IDE's.
    void environment_data()
    {
        QTest::addColumn<A68gEnvironment>("policy");
        QTest::newRow("inherit") << A68gEnvironment::Inherit;
        QTest::newRow("clean") << A68gEnvironment::Clean;
    }
    void environment()
    {
        QFETCH(A68gEnvironment, policy);
        QTemporaryDir dir;
        // Home and working folder are different folders, so neither can be mistaken for the other
        // in the output.
        QDir(dir.path()).mkpath("home");
        QDir(dir.path()).mkpath("work");
        // Set in the test's own process, because that is the environment the runner starts from.
        qputenv("A68G_OPTIONS", "--no-warnings");
        qputenv("ZORVIK_KEPT", "kept");
        // ${A68G_OPTIONS-unset} prints "unset" only when the variable does not exist; an empty one
        // would print nothing, so clearing it would not pass for removing it.
        A68gInvocation invocation = shInvocation(
            dir.path(), "echo \"options=${A68G_OPTIONS-unset}\"\necho \"home=$HOME\"\necho \"kept=$ZORVIK_KEPT\"\npwd\n");
        invocation.workingFolder = dir.filePath("work");
        invocation.environment = policy;
        // Given under both policies: Inherit must ignore it and keep the HOME of the test.
        invocation.home = dir.filePath("home");
        invocation.standardOutput.wiring = OutputWiring::Capture;
        A68gRunner runner;
        QSignalSpy finished(&runner, &A68gRunner::finished);

        runner.start(invocation);
        QVERIFY(finished.wait(10000));
        // Done before the comparisons, because a failing one returns at once and would leave the
        // variables to later tests.
        qunsetenv("A68G_OPTIONS");
        qunsetenv("ZORVIK_KEPT");

        // value() gives an empty array for a line that is not there, so short output fails a
        // comparison instead of reading past the list.
        const QList<QByteArray> lines = outcomeOf(finished).standardOutput.split('\n');
        const bool clean = policy == A68gEnvironment::Clean;
        QCOMPARE(lines.value(0), clean ? QByteArray("options=unset") : QByteArray("options=--no-warnings"));
        QCOMPARE(lines.value(1), "home=" + (clean ? dir.filePath("home") : qEnvironmentVariable("HOME")).toUtf8());
        QCOMPARE(lines.value(2), QByteArray("kept=kept"));
        // The temporary folder may be reached through a symlink, so the path is resolved before it
        // is compared with what pwd prints.
        QCOMPARE(lines.value(3), QDir(dir.filePath("work")).canonicalPath().toUtf8());
    }

    // Every way a start ends is told once, and never from within start().
    void endings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<A68gOutcome::Ending>("ending");
        QTest::addColumn<int>("exitCode");
        // A timeout of 0 sets no bound: these rows must end by themselves and not as TimedOut.
        QTest::newRow("exit 0") << QByteArray("exit 0\n") << 0 << A68gOutcome::Ending::Exited << 0;
        QTest::newRow("exit 3") << QByteArray("exit 3\n") << 0 << A68gOutcome::Ending::Exited << 3;
        // For a crash the exit code is the number of the signal, 9 for SIGKILL.
        QTest::newRow("killed by a signal of its own") << QByteArray("kill -9 $$\n") << 0
                                                       << A68gOutcome::Ending::Crashed << 9;
        // exec makes the sleep the started process itself. It would last an hour, so its end must
        // come from the bound of 200 ms, by signal 9.
        QTest::newRow("past its time bound") << QByteArray("exec sleep 3600\n") << 200
                                             << A68gOutcome::Ending::TimedOut << 9;
        QTest::newRow("missing program") << QByteArray() << 0 << A68gOutcome::Ending::FailedToStart << 0;
    }
    void endings()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, timeoutMs);
        QFETCH(A68gOutcome::Ending, ending);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        A68gInvocation invocation = shInvocation(dir.path(), body);
        // An empty body marks the row for a program that does not exist; the script just written
        // is then not used.
        if (body.isEmpty())
            invocation.program = dir.filePath("no-such-program");
        invocation.timeout = std::chrono::milliseconds(timeoutMs);
        A68gRunner runner;
        QSignalSpy finished(&runner, &A68gRunner::finished);

        runner.start(invocation);
        // No event loop has run since start(), so a signal here would have come from within it.
        // Even the missing program is reported later, and until then the runner counts as running.
        QCOMPARE(finished.count(), 0);
        QVERIFY(runner.isRunning());
        QVERIFY(finished.wait(10000));

        QCOMPARE(outcomeOf(finished).ending, ending);
        // A program that never started has no exit code to compare.
        if (ending != A68gOutcome::Ending::FailedToStart)
            QCOMPARE(outcomeOf(finished).exitCode, exitCode);
        QVERIFY(!runner.isRunning());
        // Lets the event loop run a little longer, so that a second signal would be caught by the
        // count.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    // A kill ends the program and all it started, also what ignores the
    // polite signals; kill() tells of it, stop() waits and tells nothing.
    void killEndsTheWholeGroup_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("kill") << false;
        QTest::newRow("stop") << true;
    }
    void killEndsTheWholeGroup()
    {
        QFETCH(bool, stop);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pids");
        A68gRunner runner;
        QSignalSpy finished(&runner, &A68gRunner::finished);
        // The shell and its background child both ignore TERM, INT and HUP, so only a kill that
        // cannot be ignored ends them. The file receives the child's process id and then the
        // shell's, and wait keeps the shell alive.
        runner.start(shInvocation(dir.path(), "trap '' TERM INT HUP\n(trap '' TERM INT HUP; sleep 3600) &\n"
                                              "printf '%s\\n%s\\n' $! $$ > '" + pidFile.toUtf8() + "'\nwait\n"));
        // The ids are written after the shell has set its trap, so the kill below meets a program
        // that already ignores the polite signals.
        QTRY_VERIFY_WITH_TIMEOUT(pidsIn(pidFile).size() == 2, 10000);
        const QList<qint64> pids = pidsIn(pidFile);

        if (stop) {
            runner.stop();
            // stop() has to be finished when it returns, while after kill() the end comes with the
            // signal.
            QVERIFY(!runner.isRunning());
        } else {
            runner.kill();
            QVERIFY(finished.wait(10000));
            QCOMPARE(outcomeOf(finished).ending, A68gOutcome::Ending::Killed);
        }

        // Polled, because a killed process may take a moment to disappear.
        for (const qint64 pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
        QTest::qWait(50);
        QCOMPARE(finished.count(), stop ? 0 : 1);
    }

    // A new start gives up the one still running: only the new one's end
    // is told, and the old program is gone.
    void startAgainGivesUpTheRunningOne()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        A68gRunner runner;
        QSignalSpy finished(&runner, &A68gRunner::finished);
        // exec keeps the process id, so the number written is that of the sleep.
        runner.start(shInvocation(dir.path(), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 3600\n"));
        QTRY_VERIFY_WITH_TIMEOUT(pidsIn(pidFile).size() == 1, 10000);

        // A folder of its own gives the second program its own script file.
        A68gInvocation second = shInvocation(dir.path() + "/second", "exit 7\n");
        runner.start(second);
        // Checked without waiting: the old program has to be gone by the time start() returns.
        QVERIFY(!processAlive(pidsIn(pidFile).value(0)));
        QVERIFY(finished.wait(10000));
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        // 7 can only come from the second script, so the one signal is not about the program given
        // up.
        QCOMPARE(outcomeOf(finished).exitCode, 7);
    }
};

// The runner needs an event loop for its signals but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestA68gRunner)
#include "tst_a68grunner.moc"
