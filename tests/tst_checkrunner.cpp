// The check runner with the real a68g and with stand-ins for it: results,
// includes beside the document, what stays on disk (nothing), the ways a
// check fails, cancelling, and the event loop running meanwhile.
#include "asuser.h"
#include "testutil.h"
#include "toolchain/a68groom.h"
#include "toolchain/checkreport.h"
#include "toolchain/checkrunner.h"
#include "core/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

// Drives CheckRunner through start(), cancel() and destruction, and compares the CheckResult
// carried by its finished signal with what is expected. The program it starts is either the
// installed a68g or a small shell script that prints a prepared report, records how it was called,
// or hangs. Tests work in folders below one temporary root and leave pid or report files there to
// be read back. Where the document's folder matters, a snapshot taken before the start is compared
// with one taken after the end. Signal spies are created before start(), and their wait() runs the
// event loop that the runner needs to deliver anything.
const QByteArray Clean = "BEGIN\n  INT x := 1;\n  print(x)\nEND\n";
const QByteArray Undeclared = "BEGIN\n  INT x := y;\n  print(x)\nEND\n";
// Valid, but good for exactly two warnings, so a result without them shows that an option
// suppressed them.
const QByteArray Warnings = "BEGIN\n  INT unused := 1;\n  REAL r := 2.0;\n  print(1)\nEND\n";
// The file name is relative and f is defined nowhere in this text, so the check succeeds only if
// lib.a68 is found from where the text was put.
const QByteArray UsesLibrary = "BEGIN\n  PR read \"lib.a68\" PR\n  print(f(1))\nEND\n";

// A valid program of `lines` lines of plain statements.
QByteArray longProgram(int lines)
{
    // These two lines and the two added at the end are the 4 that the loop leaves out: for 20
    // lines the loop adds 16. Below 4 the loop adds nothing and the result still has 4 lines.
    QByteArray text = "BEGIN\n  INT x := 0;\n";
    // One line in eight is a conditional clause (i = 5, 13, 21 and so on), so the text isn't made
    // of assignments alone.
    for (int i = 0; i < lines - 4; ++i)
        text += i % 8 == 5 ? "  IF x > " + QByteArray::number(i) + " THEN x -:= 1 FI;\n"
                           : "  x +:= " + QByteArray::number(i) + ";\n";
    return text + "  print(x)\nEND\n";
}

// False for an empty list as well. A test that wants to prove that processes have ended must first
// see that their pids were written, or it would pass without any process having run.
bool anyAlive(const QList<qint64>& pids)
{
    for (const qint64 pid : pids)
        if (processAlive(pid))
            return true;
    return false;
}

// Takes the first argument of emission i. The spy must already hold that emission, so wait for the
// signal or test for an empty spy first.
CheckResult resultOf(const QSignalSpy& spy, int i = 0)
{
    return spy.at(i).at(0).value<CheckResult>();
}

}  // namespace

// Lets CheckStatus be stored in a QVariant, which the status columns of the data tables and QFETCH
// need.
Q_DECLARE_METATYPE(CheckStatus)

class TestCheckRunner : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_tmp;  // TMPDIR of this test: where the private folders go

    // The document's folder for one test, with the saved file in it.
    QString documentIn(const QString& folder, const QByteArray& saved)
    {
        // The folder is often named after the data row, so these paths contain blanks and commas
        // and the runner has to cope with them. Calling this again for the same folder is fine:
        // mkpath accepts a folder that exists.
        QDir().mkpath(m_root.filePath(folder));
        const QString path = m_root.filePath(folder + QStringLiteral("/prog.a68"));
        writeFile(path, saved);
        return path;
    }

    QStringList privateFolders() const
    {
        // Looks at the direct entries of m_tmp, plain files and hidden ones included, not just at
        // folders.
        return QDir(m_tmp).entryList({QStringLiteral("zorvik-check-*")}, QDir::AllEntries | QDir::Hidden);
    }

    // Runs one check to its result.
    CheckResult check(const QString& a68gPath, const QByteArray& text, const QString& documentPath)
    {
        // The runner lives for this one check. The result is copied out of the spy before both are
        // destroyed on return.
        CheckRunner runner;
        QSignalSpy spy(&runner, &CheckRunner::finished);
        runner.start(a68gPath, text, documentPath);
        // QVERIFY leaves its function with a plain return, which a function returning a
        // CheckResult can't contain; the lambda gives it a void function to leave. A timeout is
        // therefore recorded as a failure, but this function goes on. The long wait leaves room
        // for the 100 000 line program.
        [&] { QVERIFY(spy.wait(180000)); }();
        // After a timeout the spy is empty and reading its first entry would be out of range. The
        // caller gets a FailedToStart result instead, which its own comparison with Checked then
        // rejects.
        return spy.isEmpty() ? CheckResult{CheckStatus::FailedToStart, {}, -1, "no result", {}, {}} : resultOf(spy);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, also those that use just a
        // script.
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        m_tmp = m_root.filePath(QStringLiteral("tmp"));
        QDir().mkpath(m_tmp);
        // Set before the first runner exists. The variable belongs to the whole process and is
        // inherited by the programs it starts.
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
    }

    void cleanup() { QVERIFY2(privateFolders().isEmpty(), qPrintable(privateFolders().join(' '))); }

    // The editor's text is checked, not the saved file, and the folder is
    // as it was afterwards.
    void checksTheTextNotTheSavedFile_data()
    {
        // Saved file and text differ in each row, and exactly one of the two has the error.
        // Checking the wrong one would turn the expected exit code around: 0 for the first row, 1
        // for the others.
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("line");  // 0: no diagnostics
        QTest::addColumn<int>("column");

        QTest::newRow("clean text, saved file with an error") << Undeclared << Clean << 0 << 0 << 0;
        QTest::newRow("text with an error, clean saved file") << Clean << Undeclared << 1 << 2 << 12;
        // The CR comes after the error on its line, so line and column stay 2 and 12. A CR taken
        // for a line end of its own would move the line number.
        QTest::newRow("text with an error, CR LF") << Clean << QByteArray(Undeclared).replace("\n", "\r\n") << 1 << 2
                                                   << 12;
    }
    void checksTheTextNotTheSavedFile()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QByteArray, text);
        QFETCH(int, exitCode);
        QFETCH(int, line);
        QFETCH(int, column);
        const QString document = documentIn(QTest::currentDataTag(), saved);
        // Taken after the document is saved, so the later comparison covers prog.a68 itself as
        // well as files added beside it.
        const auto before = folderSnapshot(QFileInfo(document).path());

        const CheckResult r = check(a68g(), text, document);
        QCOMPARE(r.status, CheckStatus::Checked);
        QCOMPARE(r.exitCode, exitCode);
        // A program without errors must give no output at all, not merely none that the parser
        // recognises.
        if (line == 0) {
            QVERIFY(r.diagnostics.isEmpty());
            QVERIFY(r.output.isEmpty());
        } else {
            QCOMPARE(r.diagnostics.size(), 1);
            QCOMPARE(r.diagnostics[0].severity, A68gSeverity::Error);
            // An empty file name means the checked text itself. A message from an included file
            // carries that file's path instead, as the include test shows.
            QCOMPARE(r.diagnostics[0].file, QString());
            QCOMPARE(r.diagnostics[0].line, line);
            QCOMPARE(r.diagnostics[0].column, column);
            QVERIFY(r.diagnostics[0].message.startsWith(QLatin1String("tag \"y\" has not been declared")));
        }
        QCOMPARE(folderSnapshot(QFileInfo(document).path()), before);
    }

    // PR read finds lib.a68 beside the document, as for the saved file; an
    // error inside it names that file.
    void includeBesideTheDocument_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("errorInLibrary");

        QTest::newRow("clean lib.a68") << QByteArray("PROC f = (INT a) INT: a + 1;\n") << 0 << false;
        // Blanks may stand inside an Algol 68 tag, so "undefined var" is one undeclared tag and
        // gives one diagnostic.
        QTest::newRow("lib.a68 with an undeclared tag") << QByteArray("PROC f = (INT a) INT: a + undefined var;\n") << 1
                                                        << true;
    }
    void includeBesideTheDocument()
    {
        QFETCH(QByteArray, library);
        QFETCH(int, exitCode);
        QFETCH(bool, errorInLibrary);
        const QString document = documentIn(QTest::currentDataTag(), Clean);
        const QString lib = QFileInfo(document).dir().filePath(QStringLiteral("lib.a68"));
        writeFile(lib, library);
        // The snapshot comes after lib.a68 is written; otherwise the library would count as a
        // change made by the check.
        const auto before = folderSnapshot(QFileInfo(document).path());

        // The saved document is the clean program without an include, so the library is reached
        // through the text handed over here.
        const CheckResult r = check(a68g(), UsesLibrary, document);
        QCOMPARE(r.status, CheckStatus::Checked);
        QCOMPARE(r.exitCode, exitCode);
        if (errorInLibrary) {
            QCOMPARE(r.diagnostics.size(), 1);
            QCOMPARE(r.diagnostics[0].file, lib);
            QCOMPARE(r.diagnostics[0].line, 1);
        } else {
            // On failure the raw output is printed, since it tells why a68g rejected the text.
            QVERIFY2(r.diagnostics.isEmpty(), r.output.constData());
        }
        QCOMPARE(folderSnapshot(QFileInfo(document).path()), before);
    }

    // Where the text cannot go beside the document it goes to a private
    // folder: the check works, but an include is not found there.
    void noPlaceBesideTheDocument_data()
    {
        QTest::addColumn<QString>("documentFolder");  // empty: no name yet
        QTest::addColumn<bool>("readOnly");

        QTest::newRow("document without a name") << QString() << false;
        // Neither level of this folder is created, and the check has to work without it.
        QTest::newRow("document's folder is gone") << QStringLiteral("gone/deeper") << false;
        QTest::newRow("document's folder is read-only") << QStringLiteral("readonly") << true;
    }
    void noPlaceBesideTheDocument()
    {
        QFETCH(QString, documentFolder);
        QFETCH(bool, readOnly);
        // Permission bits don't stop root from writing, so the read-only row needs an ordinary
        // user. When that can't be had, the row ends before it creates anything.
        if (readOnly && !asOrdinaryUser())
            return;
        QString document;
        if (!documentFolder.isEmpty()) {
            document = m_root.filePath(documentFolder + QStringLiteral("/prog.a68"));
            if (readOnly) {
                QDir().mkpath(QFileInfo(document).path());
                // Written while the folder is still writable. The library really is beside the
                // document here, so the failing include below shows that the text was checked from
                // somewhere else.
                writeFile(QFileInfo(document).dir().filePath(QStringLiteral("lib.a68")), "PROC f = INT: 1;\n");
                QFile::setPermissions(QFileInfo(document).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            }
        }

        CheckResult r = check(a68g(), Undeclared, document);
        QCOMPARE(r.status, CheckStatus::Checked);
        QCOMPARE(r.diagnostics.size(), 1);
        QCOMPARE(r.diagnostics[0].line, 2);

        // The same document with a text that needs its folder. The relative include is looked up
        // where the text lies, and a68g gives up with a fatal error rather than an ordinary one.
        r = check(a68g(), UsesLibrary, document);
        QCOMPARE(r.status, CheckStatus::Checked);
        QCOMPARE(r.diagnostics.size(), 1);
        QCOMPARE(r.diagnostics[0].severity, A68gSeverity::Fatal);
        QVERIFY(r.diagnostics[0].message.startsWith(QLatin1String("error while opening source file lib.a68")));
        if (readOnly) {
            // prog.a68 was never saved in this row, so lib.a68 is the one entry to expect, and
            // anything else was left by the check.
            QCOMPARE(QDir(QFileInfo(document).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"lib.a68"});
            // Write permission is given back because the temporary root can't delete the contents
            // of a read-only folder when it is destroyed.
            QFile::setPermissions(QFileInfo(document).path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // What a68g prints depends on the text alone: A68G_OPTIONS and the
    // options files of the home folder and of the working folder would
    // drop the warnings.
    void optionsFromOutsideDoNotApply()
    {
        const QString document = documentIn(QStringLiteral("options"), Warnings);
        const QString home = m_root.filePath(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/.a68g"));
        writeFile(home + QStringLiteral("/.a68g/.a68grc"), "--no-warnings\n");
        // The document's folder becomes the current folder below, so this one file covers both the
        // options file beside the document and the one in the working folder.
        writeFile(m_root.filePath(QStringLiteral("options/.a68grc")), "--no-warnings\n");
        // Environment and current folder belong to the whole process. They are kept here and put
        // back before the first comparison, because a failing QCOMPARE returns at once and would
        // leave them changed for the tests that follow.
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home));
        qputenv("A68G_OPTIONS", "--no-warnings");
        QDir::setCurrent(m_root.filePath(QStringLiteral("options")));

        const CheckResult r = check(a68g(), Warnings, document);

        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
        qunsetenv("A68G_OPTIONS");
        QCOMPARE(r.status, CheckStatus::Checked);
        // Fewer than two would mean that one of the three --no-warnings settings reached a68g.
        QCOMPARE(r.diagnostics.size(), 2);
        QCOMPARE(r.diagnostics[0].severity, A68gSeverity::Warning);
        QCOMPARE(r.diagnostics[1].severity, A68gSeverity::Warning);
    }

    // How a68g is started: stdin not a terminal and empty, no A68G_OPTIONS, a private
    // working folder and home that are gone afterwards, the text's file
    // given by its absolute path, stdout before stderr in the output, the
    // prefix of the name it was started as, and the temporary file's name
    // never shown.
    void startsA68gAsItShould_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("document with a name") << true;
        QTest::newRow("document without a name") << false;
    }
    void startsA68gAsItShould()
    {
        QFETCH(bool, named);
        // The rows use separate folders, so a report written for one can't be read as that of the
        // other.
        const QString tools = m_root.filePath(QStringLiteral("tools-%1").arg(named));
        QDir().mkpath(tools);
        const QString report = tools + QStringLiteral("/report");
        // The group in braces writes what the script sees to the report file; the rest acts as
        // a68g's output. The first cat returns only at the end of stdin, so an open stdin would
        // stall the check. Both messages contain the file's path, and the first its bare name too,
        // to show how each is replaced. The line for stderr is written first although it is
        // expected last.
        const QString program = writeShellScript(tools + "/algol68",
                                     "{ [ -t 0 ] && echo stdin=tty || echo stdin=other\n"
                                     "  cat > /dev/null  # stdin must be at its end at once\n"
                                     "  echo \"options=${A68G_OPTIONS-unset}\"\n"
                                     "  echo \"home=$HOME\"; echo \"cwd=$(pwd)\"\n"
                                     "  echo \"args=$*\"; cat \"$2\"; } > '" +
                                         QFile::encodeName(report) +
                                         "'\n"
                                         "echo 'to stderr' >&2\n"
                                         "echo '1     BEGIN SKIP END'\n"
                                         "echo '      1'\n"
                                         "echo \"algol68: error: 1: in $2 and $(basename \"$2\").\"\n"
                                         "echo \"algol68: error while opening source file $2, no such file.\"\n"
                                         "exit 1\n");
        const QString document = named ? documentIn(QStringLiteral("named"), Clean) : QString();
        // Set for this process on purpose: the script must still report the variable as unset, not
        // merely empty.
        qputenv("A68G_OPTIONS", "--no-warnings");
        const CheckResult r = check(program, "BEGIN SKIP END\n", document);
        qunsetenv("A68G_OPTIONS");

        QCOMPARE(r.status, CheckStatus::Checked);
        QCOMPARE(r.exitCode, 1);
        // The order of the echo commands gives the indexes: 0 stdin, 1 options, 2 home, 3 working
        // folder, 4 arguments, 5 the text. value() returns an empty array if the report is too
        // short, so a comparison fails instead of reading out of range.
        const QList<QByteArray> lines = readAll(report).split('\n');
        QCOMPARE(lines.value(0), QByteArray("stdin=other"));
        QCOMPARE(lines.value(1), QByteArray("options=unset"));
        // Drops the 5 characters of "home=".
        const QByteArray home = lines.value(2).mid(5);
        QCOMPARE(lines.value(3), "cwd=" + home);
        // In the IDE's private folder, not the temporary folder shared with others.
        QCOMPARE(QFileInfo(QString::fromUtf8(home)).path(), privateFolder());
        QVERIFY(QFileInfo(QString::fromUtf8(home)).fileName().startsWith(QLatin1String("check-")));
        QVERIFY(!QFileInfo::exists(QString::fromUtf8(home)));
        // The slash directly after --check shows two things: the path is absolute, and a text this
        // short brings no further option.
        QVERIFY(lines.value(4).startsWith("args=--check /"));
        QCOMPARE(lines.value(5), QByteArray("BEGIN SKIP END"));
        // "args=--check " has 13 characters, and what follows is the file's path. The text's
        // temporary file must lie in the document's own folder, since that is what makes relative
        // includes work.
        if (named)
            QCOMPARE(QFileInfo(QString::fromUtf8(lines.value(4).mid(13))).path(), QFileInfo(document).path());

        QCOMPARE(r.diagnostics.size(), 2);
        // The echoed line starts with its number in a field of 6 characters, and the mark 1 below
        // it refers to the message with that number.
        QCOMPARE(r.diagnostics[0].line, 1);
        // The temporary path becomes the document's path and its bare name becomes prog.a68.
        // Without a document both become empty, which leaves "in  and ." with two blanks.
        const QString shown = named ? QStringLiteral("in %1 and prog.a68.").arg(document) : QStringLiteral("in  and .");
        QCOMPARE(r.diagnostics[0].message, shown);
        QCOMPARE(r.diagnostics[1].severity, A68gSeverity::Fatal);
        QVERIFY(!r.output.contains("zorvik-check"));
        // "to stderr" comes after the last message from stdout although the script wrote it
        // earlier, so the streams are joined by kind and not by time.
        QVERIFY(r.output.endsWith("no such file.\nto stderr\n"));
    }

    // A long program is checked: a68g's default heap gives up at about 7 000
    // lines, an 8 MB C stack at about 100 000 statements, and a68g takes
    // seconds for that many.
    void longProgramsAreChecked_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("10 000 lines") << 10000;
        QTest::newRow("100 000 lines") << 100000;
    }
    void longProgramsAreChecked()
    {
        QFETCH(int, lines);
        const QByteArray text = longProgram(lines);
        const CheckResult r = check(a68g(), text, QString());
        QCOMPARE(r.status, CheckStatus::Checked);
        // Just the first 300 bytes are shown on failure, as the output for a text of this size may
        // be very long.
        QVERIFY2(r.output.isEmpty(), r.output.left(300).constData());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.diagnostics.isEmpty());
        // The time limit used is part of the result and grows with the text; both of these are
        // long enough to get more than the default.
        QVERIFY(r.timeout > CheckRunner::DefaultTimeout);
    }

    // What a68g is given for that room: --heap before the file, a C stack
    // at least as large as the text needs; a short program gets neither.
    void theRoomA68gIsGiven_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("a short program") << 20;
        QTest::newRow("100 000 lines") << 100000;
    }
    void theRoomA68gIsGiven()
    {
        QFETCH(int, lines);
        const QString tools = m_root.filePath(QStringLiteral("room-%1").arg(lines));
        const QString report = tools + QStringLiteral("/report");
        // Records the arguments on the first line and the stack limit on the second. The script
        // prints nothing and ends with 0, which counts as a clean check.
        const QString program = writeShellScript(tools + "/a68g", "{ echo \"$*\"; ulimit -s; } > '" +
                                                                      QFile::encodeName(report) + "'\n");
        const QByteArray text = longProgram(lines);
        // The expectation comes from the same function and the same text, so the test follows a
        // change of the formula and still catches a value that doesn't reach a68g.
        const A68gRoom room = a68gRoomFor(text);
        const CheckResult r = check(program, text, QString());
        QCOMPARE(r.status, CheckStatus::Checked);
        const QList<QByteArray> said = readAll(report).split('\n');
        const QList<QByteArray> arguments = said.value(0).split(' ');
        // Besides the arguments for the room there are exactly two: --check in front and the file
        // at the end.
        QCOMPARE(arguments.size(), room.arguments().size() + 2);
        QCOMPARE(arguments.value(0), "--check");
        if (lines > 10000) {
            QVERIFY(room.heapMegabytes > A68gRoom::DefaultHeapMegabytes);
            QCOMPARE(arguments.value(1), QStringLiteral("--heap=%1M").arg(room.heapMegabytes).toUtf8());
            // The shell gives the limit in units of 1024 bytes, hence the factor, or as the word
            // "unlimited". Any other text converts to 0 and fails.
            QVERIFY2(said.value(1) == "unlimited" || said.value(1).toLongLong() * 1024 >= room.stackBytes,
                     said.value(1).constData());
        } else {
            QVERIFY(room.arguments().isEmpty());
        }
        QVERIFY(arguments.last().startsWith('/'));
    }

    // Whatever version the a68g is: its report from standard error (as
    // 3.5 and later write it), a kind of message it names with a word of its
    // own (3.13's notices) a note that is no error, and a report in a form
    // the parser does not know said to be one, not taken for a clean check.
    void laterVersions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("note");  // its kind; -1 for none
        // The number field takes 6 characters, so y at column 12 of the source stands at position
        // 18 of the echoed line. The mark has 17 blanks before it and stands at 18 too: 18 - 6 =
        // 12.
        const QByteArray block = "printf '2       INT x := y;\\n                 1 \\n' >&2\n";
        QTest::newRow("a notice on standard error, exit 0: a note row, no error")
            << block + "echo 'a68g: notice: 1: tag \"y\" could be a constant.' >&2\n"
            << "Line 2, column 12: notice: tag \"y\" could be a constant." << -1;
        QTest::newRow("an error on standard error")
            << block + "echo 'a68g: error: 1: tag \"y\" has not been declared properly.' >&2\nexit 1\n"
            << "Line 2, column 12: error: tag \"y\" has not been declared properly." << -1;
        // Without a known message form the mark can't be matched to the text, so the expected row
        // has no line or column, and a note has to explain it.
        QTest::newRow("a report in another form: said so")
            << block + "echo 'a68g: [1] tag \"y\" has not been declared properly.' >&2\nexit 1\n"
            << "error: [1] tag \"y\" has not been declared properly." << int(NoteKind::Problem);
        // The script ends with 0 and yields no rows. The echoed source line alone must be enough
        // to keep this from passing as a clean check.
        QTest::newRow("an echo with no message at all: said so, not clean") << block << "" << int(NoteKind::Problem);
    }
    void laterVersions()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, rows);
        QFETCH(int, note);
        const QString tools = m_root.filePath(QStringLiteral("later-%1").arg(QTest::currentDataTag()).left(60));
        const QString program = writeShellScript(tools + "/a68g", body);
        const CheckResult r = check(program, Undeclared, QString());
        QCOMPARE(r.status, CheckStatus::Checked);
        // The other tests look at the runner's result; this one goes a step further, to the rows
        // and the note made from it for display.
        const DiagnosticReport report = checkReport(r, program, CheckRunner::DefaultTimeout);
        QStringList shown;
        for (const A68gDiagnostic& d : report.diagnostics)
            shown << rowText(d, d.line);
        QCOMPARE(shown.join('\n'), rows);
        // -1 stands for an absent note, so one comparison covers both its presence and its kind.
        QCOMPARE(report.note ? int(report.note->kind) : -1, note);
        if (note >= 0)
            QVERIFY2(report.note->text.contains("reported on the line \"INT x := y;\" in a form this IDE cannot read"),
                     qPrintable(report.note->text));
    }

    // a68g given by its name on PATH, or by a path relative to the
    // current folder through a symlink, whose name a68g takes for its
    // messages.
    void a68gByNameOrRelativePath_data()
    {
        QTest::addColumn<QString>("a68gPath");
        QTest::newRow("name on PATH") << QStringLiteral("a68g");
        QTest::newRow("relative path, symlink named algol68") << QStringLiteral("./bin/algol68");
    }
    void a68gByNameOrRelativePath()
    {
        QFETCH(QString, a68gPath);
        const QString here = m_root.filePath(QStringLiteral("relative"));
        QDir().mkpath(here + QStringLiteral("/bin"));
        // The second row finds the link already there; link() then fails without changing it, and
        // its return value isn't needed.
        QFile::link(a68g(), here + QStringLiteral("/bin/algol68"));
        const QString document = documentIn(QStringLiteral("relative-doc"), Clean);
        const QString oldCurrent = QDir::currentPath();
        // a68g runs in a working folder of its own, so "./bin/algol68" has to be resolved against
        // the current folder of this process. That folder is changed just around the check and put
        // back before the comparisons.
        QDir::setCurrent(here);
        const CheckResult r = check(a68gPath, Undeclared, document);
        QDir::setCurrent(oldCurrent);
        QCOMPARE(r.status, CheckStatus::Checked);
        QCOMPARE(r.diagnostics.size(), 1);
        QCOMPARE(r.diagnostics[0].line, 2);
        QVERIFY(r.output.startsWith("2 "));
    }

    void a68gThatCannotRun_data()
    {
        QTest::addColumn<QString>("path");  // relative to the test's folder when it has a '/'
        QTest::addColumn<CheckStatus>("status");

        // The statuses tell three cases apart: nothing is found, something is found that may not
        // be run, and a file that may be run is refused by the system when started.
        QTest::newRow("no file at the path") << QStringLiteral("tools/nothere/a68g") << CheckStatus::Missing;
        QTest::newRow("name not on PATH") << QStringLiteral("a68g-not-on-any-path") << CheckStatus::Missing;
        QTest::newRow("empty path") << QString() << CheckStatus::Missing;
        QTest::newRow("a folder") << QStringLiteral("tools/") << CheckStatus::NotExecutable;
        QTest::newRow("a file without permission to run") << QStringLiteral("tools/plain") << CheckStatus::NotExecutable;
        QTest::newRow("runnable, but neither a program nor a script") << QStringLiteral("tools/junk")
                                                                      << CheckStatus::FailedToStart;
    }
    void a68gThatCannotRun()
    {
        QFETCH(QString, path);
        QFETCH(CheckStatus, status);
        const QString tools = m_root.filePath(QStringLiteral("tools"));
        QDir().mkpath(tools);
        writeFile(tools + QStringLiteral("/plain"), "#!/bin/sh\nexit 0\n");
        writeFile(tools + QStringLiteral("/junk"), QByteArray("\x7f\x01\x02junk", 7));
        QFile::setPermissions(tools + QStringLiteral("/junk"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString document = documentIn(QStringLiteral("cannot-run"), Clean);
        const auto before = folderSnapshot(QFileInfo(document).path());

        CheckRunner runner;
        QSignalSpy spy(&runner, &CheckRunner::finished);
        // Names without a slash, the empty one included, go in unchanged so that they are looked
        // up as names. "tools/" keeps its slash so that it is taken as a path below the root.
        runner.start(path.contains(QLatin1Char('/')) ? m_root.filePath(path) : path, Clean, document);
        // Never inside start().
        QCOMPARE(spy.count(), 0);
        // No process exists in some of these cases, yet the runner counts as running until its
        // result has been delivered.
        QVERIFY(runner.isRunning());
        QVERIFY(spy.wait(10000));
        QCOMPARE(resultOf(spy).status, status);
        QVERIFY(resultOf(spy).diagnostics.isEmpty());
        QVERIFY(!runner.isRunning());
        QCOMPARE(folderSnapshot(QFileInfo(document).path()), before);
    }

    // A hanging a68g is killed at the bound, together with what it
    // started; a crashing one is told apart from it. Nothing stays.
    void a68gThatHangsOrCrashes_data()
    {
        QTest::addColumn<QByteArray>("body");  // $P: the pid file
        QTest::addColumn<CheckStatus>("status");
        QTest::addColumn<int>("exitCode");

        // exec puts sleep in the shell's place under the same pid, so the recorded pid is that of
        // the process that hangs.
        QTest::newRow("hangs") << QByteArray("echo $$ >> \"$P\"\nexec sleep 3600\n") << CheckStatus::TimedOut << -1;
        // Ignored signals stay ignored in the child, so neither process ends on TERM. Both pids
        // are recorded: killing just the shell would leave its sleep running and fail the test.
        QTest::newRow("hangs in a child, ignoring TERM")
            << QByteArray("trap '' TERM INT HUP\nsleep 3600 &\nprintf '%s\\n%s\\n' $$ $! >> \"$P\"\nwait\n")
            << CheckStatus::TimedOut << -1;
        // For a crash the exit code holds the number of the signal. The timed out rows use -1,
        // which here means that the code isn't compared.
        QTest::newRow("kills itself with SEGV") << QByteArray("echo $$ >> \"$P\"\nkill -SEGV $$\n") << CheckStatus::Crashed
                                                << int(SIGSEGV);
    }
    void a68gThatHangsOrCrashes()
    {
        QFETCH(QByteArray, body);
        QFETCH(CheckStatus, status);
        QFETCH(int, exitCode);
        const QString tools = m_root.filePath(QStringLiteral("hang-") + QTest::currentDataTag());
        QDir().mkpath(tools);
        const QString pids = tools + QStringLiteral("/pids");
        const QString program = writeShellScript(tools + "/a68g", "P='" + QFile::encodeName(pids) + "'\n" + body);
        const QString document = documentIn(QStringLiteral("hang-doc-") + QTest::currentDataTag(), Clean);
        const auto before = folderSnapshot(QFileInfo(document).path());

        CheckRunner runner;
        QSignalSpy spy(&runner, &CheckRunner::finished);
        // The short limit replaces the default one, so the hanging rows end soon, while the wait
        // below is far longer than the limit.
        runner.start(program, Undeclared, document, 300ms);
        QVERIFY(spy.wait(20000));
        QCOMPARE(resultOf(spy).status, status);
        if (exitCode >= 0)
            QCOMPARE(resultOf(spy).exitCode, exitCode);
        // Has to come before the test for live processes, which an empty list would pass.
        QVERIFY(!pidsIn(pids).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!anyAlive(pidsIn(pids)), 5000);
        QCOMPARE(folderSnapshot(QFileInfo(document).path()), before);
    }

    // A second start cancels the first: only the second result arrives,
    // the first a68g is ended and its file removed.
    void secondStartCancelsTheFirst()
    {
        const QString tools = m_root.filePath(QStringLiteral("second"));
        QDir().mkpath(tools);
        const QString pids = tools + QStringLiteral("/pids");
        // If the first check ever delivered a result, it would be the message "first.", which
        // can't be confused with the one about y.
        const QString slow = writeShellScript(tools + "/a68g",
                                  "echo $$ >> '" + QFile::encodeName(pids) +
                                      "'\nsleep 3600\necho '1     x'\necho '      1'\necho 'a68g: error: 1: first.'\n");
        const QString document = documentIn(QStringLiteral("second-doc"), Clean);
        const auto before = folderSnapshot(QFileInfo(document).path());

        CheckRunner runner;
        QSignalSpy spy(&runner, &CheckRunner::finished);
        runner.start(slow, Clean, document);
        // Waits until the first script really runs, so that the second start has a live process to
        // end and not one still being launched.
        QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(pids).isEmpty(), 10000);
        runner.start(a68g(), Undeclared, document);
        QVERIFY(spy.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!anyAlive(pidsIn(pids)), 5000);
        QTRY_COMPARE(folderSnapshot(QFileInfo(document).path()), before);
        // Gives a result that is still queued the chance to arrive, so that the count of 1 below
        // also rules out a late one.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(resultOf(spy).status, CheckStatus::Checked);
        QCOMPARE(resultOf(spy).diagnostics.size(), 1);
        QVERIFY(resultOf(spy).diagnostics[0].message.startsWith(QLatin1String("tag \"y\"")));
        QVERIFY(!runner.isRunning());
    }

    // A cancelled check delivers nothing, also when its result is already
    // on the way (a68g missing: the result waits for the event loop).
    void cancelDeliversNothing_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("a68g still running") << false;
        QTest::newRow("result on the way") << true;
    }
    void cancelDeliversNothing()
    {
        QFETCH(bool, missing);
        const QString tools = m_root.filePath(QStringLiteral("cancel-%1").arg(missing));
        QDir().mkpath(tools);
        const QString pids = tools + QStringLiteral("/pids");
        const QString program = missing ? tools + QStringLiteral("/nothere")
                                        : writeShellScript(tools + "/a68g",
                                               "echo $$ >> '" + QFile::encodeName(pids) + "'\nsleep 3600\n");
        const QString document = documentIn(QStringLiteral("cancel-doc-%1").arg(missing), Clean);
        const auto before = folderSnapshot(QFileInfo(document).path());

        CheckRunner runner;
        QSignalSpy spy(&runner, &CheckRunner::finished);
        runner.start(program, Clean, document);
        // With a missing program there is nothing to wait for: the cancel must come before control
        // returns to the event loop, while the result is still pending.
        if (!missing)
            QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(pids).isEmpty(), 10000);
        runner.cancel();
        // The runner is idle as soon as cancel() returns. The process and the file may take a
        // moment longer, so the checks below are retried.
        QVERIFY(!runner.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!anyAlive(pidsIn(pids)), 5000);
        QTRY_COMPARE(folderSnapshot(QFileInfo(document).path()), before);
        QTRY_VERIFY(privateFolders().isEmpty());
        // A pending result would be delivered here at the latest, which gives the count of 0 its
        // meaning.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    // The check runs beside the event loop: here it can only end because a
    // timer fires while it runs.
    void eventLoopRunsMeanwhile()
    {
        const QString tools = m_root.filePath(QStringLiteral("loop"));
        QDir().mkpath(tools);
        const QString go = tools + QStringLiteral("/go");
        // The script polls for the file "go" and has no other way to end. It prints nothing and
        // exits with 0, so the result is a clean check.
        const QString program = writeShellScript(tools + "/a68g",
                                     "while [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.02; done\n");
        const QString document = documentIn(QStringLiteral("loop-doc"), Clean);

        CheckRunner runner;
        QSignalSpy spy(&runner, &CheckRunner::finished);
        int ticksWhileRunning = 0;
        // Declared after the runner and the counter that its slot uses, so it is destroyed before
        // them.
        QTimer timer;
        // Ticks count only while the check runs, and the third one writes the file, once. If the
        // runner blocked the event loop, no tick would come, the script would go on and the test
        // would fail.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (runner.isRunning() && ++ticksWhileRunning == 3)
                writeFile(go, "go");
        });
        timer.start(10);
        runner.start(program, Clean, document);
        QVERIFY(spy.wait(20000));
        QCOMPARE(resultOf(spy).status, CheckStatus::Checked);
        QVERIFY(ticksWhileRunning >= 3);
    }

    // Destroying the runner ends its a68g and removes its file.
    void destroyingTheRunnerEndsTheCheck()
    {
        const QString tools = m_root.filePath(QStringLiteral("destroy"));
        QDir().mkpath(tools);
        const QString pids = tools + QStringLiteral("/pids");
        const QString program = writeShellScript(tools + "/a68g", "echo $$ >> '" + QFile::encodeName(pids) + "'\nsleep 3600\n");
        const QString document = documentIn(QStringLiteral("destroy-doc"), Clean);
        const auto before = folderSnapshot(QFileInfo(document).path());
        {
            CheckRunner runner;
            runner.start(program, Clean, document);
            // The script must be running before the block ends, or the destructor would have no
            // process to end.
            QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(pids).isEmpty(), 10000);
            // The one extra entry is the text's temporary file beside the document. Seeing it here
            // shows that its absence afterwards is the work of the destructor.
            QCOMPARE(folderSnapshot(QFileInfo(document).path()).size(), before.size() + 1);
        }
        // Compared at once and without retries: the file must be gone when the destructor returns.
        // The process gets up to 5 seconds to disappear.
        QCOMPARE(folderSnapshot(QFileInfo(document).path()), before);
        QTRY_VERIFY_WITH_TIMEOUT(!anyAlive(pidsIn(pids)), 5000);
    }
};

// Creates a QCoreApplication, which supplies the event loop for signals, timers and processes
// without needing a display.
QTEST_GUILESS_MAIN(TestCheckRunner)
#include "tst_checkrunner.moc"
