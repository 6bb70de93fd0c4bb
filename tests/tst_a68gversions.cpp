// An a68g other than the machine's reads the same to the IDE. What a68g
// 3.5.9 printed for a table of programs (tests/fixtures/a68g-3.5.9, its
// checks, runs with --backtrace, monitor sessions and pretty printing) is
// read by the IDE's own readers and compared with what they read from the
// a68g on the machine (3.1.2) for the same programs, run now: the same
// rows, places and stops, but where 3.5.9 words a message otherwise.
#include "recordedoutputs.h"
#include "testutil.h"
#include "text/a68gdiagnostics.h"
#include "text/monitorlisting.h"
#include "toolchain/programrun.h"
#include "toolchain/runlog.h"
#include "toolchain/sourcecopy.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Printed {
    QByteArray standardOutput;
    QByteArray standardError;
    int status = -1;
};

// The machine's a68g as the IDE runs it, in `folder`.
Printed run(const QString& folder, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("A68G_OPTIONS"));
    environment.insert(QStringLiteral("HOME"), folder);
    process.setProcessEnvironment(environment);
    if (input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    process.start(a68g(), arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    Printed printed;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return printed;
    }
    printed.standardOutput = process.readAllStandardOutput();
    printed.standardError = process.readAllStandardError();
    printed.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return printed;
}

// A kind's programs in a folder of the test's own, for the files they include.
QString placePrograms(const QTemporaryDir& dir, const QString& kind)
{
    const QString folder = dir.filePath(kind);
    QDir().mkpath(folder);
    for (const QString& name : recordedNames(kind))
        writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".a68"), recordedOutputs(kind, name).program);
    return folder;
}

QString severityName(A68gSeverity severity)
{
    switch (severity) {
    case A68gSeverity::Error: return QStringLiteral("error");
    case A68gSeverity::Warning: return QStringLiteral("warning");
    case A68gSeverity::RuntimeError: return QStringLiteral("runtime error");
    case A68gSeverity::Fatal: return QStringLiteral("fatal");
    case A68gSeverity::Frame: return QStringLiteral("frame");
    case A68gSeverity::Note: return QStringLiteral("note");
    }
    return QStringLiteral("?");
}

// One line a diagnostic; `withText` false leaves out the message.
QStringList describe(const QList<A68gDiagnostic>& diagnostics, bool withText = true)
{
    QStringList lines;
    for (const A68gDiagnostic& d : diagnostics) {
        QString line = QStringLiteral("%1 %2 %3:%4:%5 %6").arg(severityName(d.severity), QFileInfo(d.file).fileName())
                           .arg(d.line).arg(d.column).arg(d.byteOffset).arg(d.columnExact ? "exact" : "about");
        if (withText)
            line += QLatin1Char(' ') + d.message;
        lines << line;
    }
    return lines;
}

QStringList messages(const QList<A68gDiagnostic>& diagnostics)
{
    QStringList out;
    for (const A68gDiagnostic& d : diagnostics)
        out << d.message;
    return out;
}

QString describe(const MonitorItem& v, int depth = 0)
{
    QString line = QString(depth * 2, QLatin1Char(' ')) + QString::number(int(v.kind)) + QLatin1Char('|')
                   + QString::number(int(v.form)) + QLatin1Char('|') + QString::fromUtf8(v.name) + QLatin1Char('|')
                   + QString::fromUtf8(v.mode) + QLatin1Char('|') + QString::fromUtf8(v.text) + QLatin1Char('|')
                   + QString::number(v.elements);
    for (const MonitorItem& child : v.children)
        line += QLatin1Char('\n') + describe(child, depth + 1);
    return line;
}

// What the debugger reads from each answer of the monitor, up to its prompt:
// the stop it ends in, and the frames of a stack listing.
QStringList monitorReading(const QByteArray& transcript, const QByteArray& source)
{
    const A68gEchoSource text(source);
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype at = transcript.indexOf(MonitorPrompt); at >= 0;
         at = transcript.indexOf(MonitorPrompt, from)) {
        const QByteArray answer = transcript.mid(from, at + qsizetype(sizeof(MonitorPrompt) - 1) - from);
        from = at + qsizetype(sizeof(MonitorPrompt) - 1);
        const MonitorStop stop = readMonitorTail(answer, text).stop;
        lines << QStringLiteral("stop %1 %2:%3:%4").arg(int(stop.reason)).arg(stop.line).arg(stop.column)
                     .arg(stop.byteOffset);
        for (const MonitorFrame& f : readMonitorStack(answer, text, 1000).frames) {
            lines << QStringLiteral("  frame %1 level %2 %3 %4:%5:%6").arg(f.number).arg(f.level)
                         .arg(f.procedure ? "procedure" : "clause").arg(f.line).arg(f.column).arg(f.byteOffset);
            for (const MonitorItem& v : f.items)
                lines << describe(v, 2);
        }
    }
    return lines;
}

// The runtime errors, then the frames, a run's two streams report, as the
// output pane and the debugger read them.
QList<A68gDiagnostic> runtimeReport(const QByteArray& out, const QByteArray& err, const QByteArray& text)
{
    SourceCopy copy;
    if (!copy.write(text, QString(), QStringLiteral("versions")))
        return {};
    const QByteArray tails[2] = {out, err};
    return ProgramRun::runtimeReport(tails, copy, QString(), QStringLiteral("a68g"), text);
}

}  // namespace

class TestA68gVersions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        QVERIFY2(run(QDir::tempPath(), {QStringLiteral("--version")}).standardOutput.startsWith("Algol 68 Genie 3.1."),
                 "the comparison is with a68g 3.1");
        QVERIFY(recordedFile(recordedFolder() + QStringLiteral("/version.txt")).startsWith("Algol 68 Genie 3.5.9\n"));
    }

    // Every check: 3.5.9 says on standard error what 3.1.2 says on standard
    // output, and the same exit status; nothing is left unread.
    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("otherWords");  // 3.5.9's messages where they differ
        const QHash<QString, QStringList> differ = {
            {"included-file-missing", {"error opening include file, no such file or directory."}},
            {"unknown-an-empty-program",
             {"exiting: ./src/a68g/a68g.c: 434: source file contains no program (operation canceled)"}},
            {"unknown-mixed-declarations", {"possibly mixed identity-declaration and variable-declaration."}},
            {"unknown-not-a-valid-serial-clause",
             {"construct beginning with \"BEGIN\" in line 1 followed by an initialiser-series starting in line 2 and "
              "then \"@\" and \"2\" and \";\" and a specification in line 3 and \"END\" in line 4 is an invalid "
              "serial-clause."}},
        };
        const QStringList names = recordedNames(QStringLiteral("check"));
        QVERIFY(names.size() > 60);
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name << differ.value(name);
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, otherWords);
        QTemporaryDir dir;
        const QString folder = placePrograms(dir, QStringLiteral("check"));
        const RecordedOutputs theirs = recordedOutputs(QStringLiteral("check"), name, folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".a68");
        const Printed ours = run(folder, {QStringLiteral("--check"), path});
        QCOMPARE(theirs.status, ours.status);

        const A68gCheckReading old = readA68gCheck(ours.standardOutput, ours.standardError, "a68g", theirs.program);
        const A68gCheckReading later =
            readA68gCheck(theirs.standardOutput, theirs.standardError, "a68g", theirs.program);
        QVERIFY(old.unread.isEmpty());
        QVERIFY(later.unread.isEmpty());
        // 3.5.9's standard output holds what the program echoes (PR echo), no diagnostic.
        QVERIFY(readA68gCheck(theirs.standardOutput, {}, "a68g", theirs.program).diagnostics.isEmpty());
        if (otherWords.isEmpty()) {
            QCOMPARE(describe(later.diagnostics), describe(old.diagnostics));
        } else {
            QCOMPARE(describe(later.diagnostics, false), describe(old.diagnostics, false));
            QCOMPARE(messages(later.diagnostics), otherWords);
        }
    }

    // Every run's runtime error and its backtrace's frames: 3.5.9 reports the
    // error on standard error and the frames on standard output.
    void runs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sameFrames");  // the frames' names and values too
        QTest::addColumn<QStringList>("otherReport");  // 3.5.9's, where it differs
        const QStringList names = recordedNames(QStringLiteral("run"));
        QVERIFY(names.size() > 10);
        for (const QString& name : names) {
            // 3.5.9's frames are a little larger: its stack overflows a few
            // calls later, with other values.
            const bool sameFrames = name != "stack-overflow";
            // The time limit is seen at another unit of the loop.
            const QStringList other = name == "time-limit"
                                          ? QStringList{"runtime error  1:1:0 exact time limit exceeded."}
                                          : QStringList();
            QTest::newRow(qPrintable(name)) << name << sameFrames << other;
        }
    }
    void runs()
    {
        QFETCH(QString, name);
        QFETCH(bool, sameFrames);
        QFETCH(QStringList, otherReport);
        QTemporaryDir dir;
        const QString folder = placePrograms(dir, QStringLiteral("run"));
        const RecordedOutputs theirs = recordedOutputs(QStringLiteral("run"), name, folder);
        const Printed ours = run(folder, QStringList{QStringLiteral("--backtrace")} + theirs.options +
                                             QStringList{folder + QLatin1Char('/') + name + QStringLiteral(".a68")});
        QCOMPARE(theirs.status, ours.status);
        const QList<A68gDiagnostic> later = runtimeReport(theirs.standardOutput, theirs.standardError, theirs.program);
        const QList<A68gDiagnostic> old = runtimeReport(ours.standardOutput, ours.standardError, theirs.program);
        QCOMPARE(later.isEmpty(), theirs.status == 0);
        if (!otherReport.isEmpty()) {
            QCOMPARE(describe(later).mid(0, 1), otherReport);
            return;
        }
        QCOMPARE(describe(later, sameFrames), describe(old, sameFrames));
        QCOMPARE(describe(later).value(0), describe(old).value(0));
    }

    // The monitor: every answer to the debugger's commands reads as the
    // same stop and the same stack; a runtime error under it, which 3.5.9
    // reports on standard error, is the same error.
    void monitor_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = recordedNames(QStringLiteral("debug"));
        QVERIFY(names.size() >= 3);
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void monitor()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString folder = placePrograms(dir, QStringLiteral("debug"));
        const RecordedOutputs theirs = recordedOutputs(QStringLiteral("debug"), name, folder);
        const Printed ours = run(folder, {QStringLiteral("--debug"), folder + QLatin1Char('/') + name + ".a68"},
                                 theirs.input);
        QCOMPARE(theirs.status, ours.status);
        const QStringList later = monitorReading(theirs.standardOutput, theirs.program);
        QVERIFY(later.size() > 2);
        QCOMPARE(later, monitorReading(ours.standardOutput, theirs.program));
        QCOMPARE(describe(runtimeReport(theirs.standardOutput, theirs.standardError, theirs.program)),
                 describe(runtimeReport(ours.standardOutput, ours.standardError, theirs.program)));
    }

    // The pretty printer writes the same file, and where it cannot, its
    // report (both streams, as the IDE keeps it) reads the same.
    void pretty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sameIndent");
        for (const QString& name : recordedNames(QStringLiteral("pretty")))
            // 3.5.9 indents the body of a routine in a case clause's unit
            // less deep (by half the line).
            QTest::newRow(qPrintable(name)) << name << (name != "shapes");
    }
    void pretty()
    {
        QFETCH(QString, name);
        QFETCH(bool, sameIndent);
        QTemporaryDir dir;
        const QString folder = placePrograms(dir, QStringLiteral("pretty"));
        const RecordedOutputs theirs = recordedOutputs(QStringLiteral("pretty"), name, folder);
        const Printed ours = run(folder, {QStringLiteral("--pretty-print"), folder + '/' + name + ".a68"});
        QCOMPARE(theirs.status, ours.status);
        const QString made = folder + QLatin1Char('/') + name + QStringLiteral(".f");
        const QByteArray ourFile = QFileInfo::exists(made) ? readAll(made) : QByteArray();
        if (sameIndent) {
            QCOMPARE(theirs.pretty, ourFile);
        } else {
            QVERIFY(theirs.pretty != ourFile);
            QCOMPARE(theirs.pretty.simplified(), ourFile.simplified());
        }
        const QList<A68gDiagnostic> later =
            prettyDiagnostics(theirs.standardOutput + theirs.standardError, "a68g", theirs.program);
        QCOMPARE(later.isEmpty(), theirs.status == 0);
        QCOMPARE(describe(later),
                 describe(prettyDiagnostics(ours.standardOutput + ours.standardError, "a68g", theirs.program)));
    }
};

QTEST_GUILESS_MAIN(TestA68gVersions)
#include "tst_a68gversions.moc"
