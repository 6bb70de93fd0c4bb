// The command line: what parseCommandLine makes of the arguments, the real
// executable's answers to --help, --version and a wrong option (without a
// display: they need none), and a file named at start opened in the window
// as Open opens it.
#include "app/commandline.h"
#include "core/commanderror.h"
#include "idefixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts out as the failed run: runZorvik returns it unchanged when the process does not end in
// time, and -1 matches no exit code the rows expect.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The built zorvik with `arguments`, with no display to connect to: the
// answers that end it must come before any window.
Run runZorvik(const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed only from the copy handed to p, so the windows this test opens itself keep their
    // display.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Names the platform outright, so Qt cannot fall back on one that works without a display: a
    // start that got as far as its GUI would fail here and not answer.
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZORVIK_EXECUTABLE), arguments);
    Run r;
    // False after 30 seconds, and also when the program could not be started at all. The second
    // wait lets the killed process end before p is destroyed.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // QProcess gives a meaningful exit code only after a normal exit. A crash becomes -2, which
    // tells it apart from the -1 of a run that never finished.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace

// Qt Test runs parse and executableAnswers once for each row of the _data slot of the same name.
// The first calls the parser in this process, the second starts the built program.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");  // after the program's name
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("file");  // relative to the current folder
        QTest::addColumn<int>("exitCode");
        // The modes go through the table as int, so parse() casts c.mode the same way before it
        // compares.
        const int window = int(CommandLine::Mode::Window);
        const int exit = int(CommandLine::Mode::Exit);
        const int check = int(CommandLine::Mode::Check);
        QTest::newRow("nothing") << QStringList{} << window << "" << 0;
        QTest::newRow("a file") << QStringList{"prog.a68"} << window << "prog.a68" << 0;
        // The expected path has no ".." left, so the parser must clean the name as well as make it
        // absolute.
        QTest::newRow("a file in a folder") << QStringList{"sub/../x/prog.a68"} << window << "x/prog.a68" << 0;
        QTest::newRow("a file that does not exist yet") << QStringList{"new.a68"} << window << "new.a68" << 0;
        QTest::newRow("a name with spaces") << QStringList{"my prog.a68"} << window << "my prog.a68" << 0;
        // The -- ends the options: the dash then belongs to the name, and the -- itself is not
        // counted as a file.
        QTest::newRow("a name starting with a dash after --") << QStringList{"--", "-x.a68"} << window << "-x.a68" << 0;
        QTest::newRow("--help") << QStringList{"--help"} << exit << "" << 0;
        QTest::newRow("-h") << QStringList{"-h"} << exit << "" << 0;
        QTest::newRow("--version") << QStringList{"--version"} << exit << "" << 0;
        QTest::newRow("-v") << QStringList{"-v"} << exit << "" << 0;
        // Mode Exit with an empty file: the request for help drops the file named before it, and
        // still counts as success.
        QTest::newRow("--help wins over a file") << QStringList{"prog.a68", "--help"} << exit << "" << 0;
        QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << exit << "" << 2;
        QTest::newRow("unknown short option") << QStringList{"-q"} << exit << "" << 2;
        QTest::newRow("unknown option beside a file") << QStringList{"prog.a68", "--frobnicate"} << exit << "" << 2;
        QTest::newRow("two files") << QStringList{"a.a68", "b.a68"} << exit << "" << 2;
        // --version takes no value, so this is a usage error and not an answer with the version.
        QTest::newRow("a value for --version") << QStringList{"--version=3"} << exit << "" << 2;
        // The check judges its own arguments (tst_checkcommand).
        QTest::newRow("--check FILE") << QStringList{"--check", "prog.a68"} << check << "" << 0;
        QTest::newRow("--check alone") << QStringList{"--check"} << check << "" << 0;
        // The place of --check matters: {"--check", "prog.a68"} is the check, while the same two
        // swapped are a usage error.
        QTest::newRow("--check after a file opens nothing") << QStringList{"prog.a68", "--check"} << exit << "" << 2;
        QTest::newRow("--check --no-hints FILE") << QStringList{"--check", "--no-hints", "prog.a68"} << check << ""
                                                 << 0;
        QTest::newRow("--no-hints alone is the check's") << QStringList{"--no-hints"} << exit << "" << 2;
        QTest::newRow("--no-hints before --check") << QStringList{"--no-hints", "--check", "prog.a68"} << exit << ""
                                                   << 2;
        const int lsp = int(CommandLine::Mode::Lsp);
        QTest::newRow("--lsp") << QStringList{"--lsp"} << lsp << "" << 0;
        // --stdio changes nothing in the result: mode and exit code are those of --lsp alone.
        QTest::newRow("--lsp --stdio, as generic clients start it") << QStringList{"--lsp", "--stdio"} << lsp << "" << 0;
        QTest::newRow("--lsp with a file") << QStringList{"--lsp", "prog.a68"} << exit << "" << 2;
        QTest::newRow("--lsp after a file") << QStringList{"prog.a68", "--lsp"} << exit << "" << 2;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        // The list starts with the program's name, as QCoreApplication::arguments() gives it; the
        // rows leave it out.
        const CommandLine c = parseCommandLine(QStringList{"/usr/bin/zorvik"} + arguments);
        QTEST(int(c.mode), "mode");
        // What follows --check is handed on as it stands: {"--check", "--no-hints", "prog.a68"}
        // must give {"--no-hints", "prog.a68"}. Dropping one element is enough because --check
        // comes first in every row of this mode.
        if (c.mode == CommandLine::Mode::Check)
            QCOMPARE(c.checkArguments, arguments.mid(1));
        QTEST(c.exitCode, "exitCode");
        // A relative name is resolved against the current folder. An empty column has to expect an
        // empty string, since resolving "" would name the folder itself.
        QCOMPARE(c.file, file.isEmpty() ? QString() : QDir::current().absoluteFilePath(file));
        if (c.exitCode == UsageExitCode) {
            // The complaint and the usage, on standard error only.
            QVERIFY(c.out.isEmpty());
            QVERIFY2(c.err.contains("Usage: zorvik [options] [FILE]"), qPrintable(c.err));
            // The complaint comes first: a text that began with the usage would not say at once
            // what was wrong.
            QVERIFY(!c.err.startsWith("Usage"));
        }
    }

    void executableAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");  // a line of standard output; empty: none at all
        QTest::addColumn<QByteArray>("err");  // a line of standard error; empty: none at all
        // The version is joined to the literal at compile time, so the row follows the version
        // this test is built with.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("zorvik " ZORVIK_VERSION "\n")
                                   << QByteArray();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: zorvik [options] [FILE]\n")
                                << QByteArray();
        // The message names the option without its dashes.
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << 2 << QByteArray()
                                        << QByteArray("Unknown option 'no-such-option'.\n");
        QTest::newRow("two files") << QStringList{"a.a68", "b.a68"} << 2 << QByteArray()
                                   << QByteArray("Only one file can be opened.\n");
    }
    void executableAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const Run r = runZorvik(arguments);
        QTEST(r.exitCode, "exitCode");
        // An empty column demands a silent channel; otherwise only the beginning is compared, so
        // the rest of the help can change without touching the rows.
        if (out.isEmpty())
            QCOMPARE(r.out, QByteArray());
        else
            QVERIFY2(r.out.startsWith(out), r.out.constData());
        if (err.isEmpty()) {
            // Any stray warning on standard error fails the row too, not just a complaint about
            // the arguments.
            QCOMPARE(r.err, QByteArray());
        } else {
            QVERIFY2(r.err.startsWith(err), r.err.constData());
            QVERIFY2(r.err.contains("Usage: zorvik [options] [FILE]\n"), r.err.constData());
        }
    }

    void helpListsTheOptionsAndTheFile()
    {
        const Run r = runZorvik({"--help"});
        // Looks for the bare words and not the layout; on a failure the message is the part that
        // was not found.
        for (const char* part : {"--help", "--version", "--check", "--no-hints", "--lsp", "FILE"})
            QVERIFY2(r.out.contains(part), part);
    }

    // In the window: the file named on the command line after the start,
    // compared with the same file through Open.
    void fileAtStartOpensAsOpenDoes()
    {
        Ide viaOpen;
        viaOpen.show();
        const QString file = viaOpen.open("docs/my prog.a68", "BEGIN\r\n  print(1)\r\nEND\r\n");

        // The first window stays open, so the two can be compared side by side on the same file.
        Ide s;
        s.show();
        s.form->openFile(file);
        // Compared with a literal as well as with the other window, since two equally wrong titles
        // would agree.
        QCOMPARE(s.form->windowTitle(), QString("Algol68 : [my prog.a68]"));
        QCOMPARE(s.form->windowTitle(), viaOpen.form->windowTitle());
        QCOMPARE(s.editorText(), viaOpen.editorText());
        QCOMPARE(s.editor().isDocumentModified(), viaOpen.editor().isDocumentModified());
        QCOMPARE(s.form->document().FileNameWithPath(), file);
        // The folder the Open dialog starts in must follow the file, just as it does after Open.
        QCOMPARE(s.form->document().openDialogDir(), viaOpen.form->document().openDialogDir());
        QVERIFY(s.dialogs.shown.empty());
    }

    void missingFileAtStartIsReportedAndTheDocumentStaysEmpty()
    {
        Ide s;
        s.show();
        const QString missing = s.path("nowhere/gone.a68");
        s.form->openFile(missing);
        // Comparing the whole list also shows that the error is reported once and nothing else is.
        QCOMPARE(s.dialogs.texts(), QStringList{errorBoxText(unableToOpen(missing).message())});
        QCOMPARE(s.form->windowTitle(), QString("Algol68 : []"));
        QCOMPARE(s.editor().byteLength(), 0);
        // The name that failed is not kept: the document has no path, as its empty title says.
        QVERIFY(s.form->document().FileNameWithPath().isEmpty());
        QVERIFY(s.form->isVisible());
    }
};

// QTEST_MAIN, because the last two cases need an application with widgets; only the child
// processes do without a display.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
