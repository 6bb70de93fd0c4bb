// The toolchain commands in the real main window: Choose and Show the
// system, Run with its arguments through the real a68g, the pretty printer
// with the real a68g, and Help. Dialogs are scripted; the run script's
// terminal is replaced by a shell that runs it with sh and answers its pause.
#include "gate.h"
#include "idefixture.h"
#include "core/privatefolder.h"
#include "recordedoutputs.h"
#include "text/a68prelude.h"
#include "toolchain/scripts.h"
#include "toolchain/terminal.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

namespace {

// Writes its arguments after the interpreter's own, one a line, to out.txt
// in the current directory.
const QByteArray ArgsProgram =
    "BEGIN\r\n"
    "  FILE f;\r\n"
    "  IF establish (f, \"out.txt\", stand out channel) /= 0 THEN stop FI;\r\n"
    "  FOR i FROM 2 TO argc DO put (f, (argv (i), newline)) OD;\r\n"
    "  close (f);\r\n"
    "  print ((\"args written\", newline))\r\n"
    "END";

}  // namespace

namespace {

// Ends the stand-in whose id is in the file, when a check failed before
// the window could.
struct KillOnExitFile {
    QString pidFile;
    // A failed QVERIFY or QCOMPARE returns from the test function, and this destructor still runs
    // then. Declare the object after the Ide whose folder holds the file, so that it runs while
    // that Ide still exists. SIGKILL is used because a process cannot catch or ignore it.
    ~KillOnExitFile()
    {
        for (qint64 pid : pidsIn(pidFile))
            ::kill(pid_t(pid), SIGKILL);
    }
};

}  // namespace

// Qt Test calls a slot once for each row its _data slot adds, and once if it has none. Most tests
// build their own Ide, set its state directly, queue the answers to dialogs before the command
// that asks for them, and then compare the recorded dialogs, the files and the editor. The current
// directory and the prelude table belong to the process, not to an Ide, so a test that changes
// them can affect the next one.
class TestToolchain : public QObject {
    Q_OBJECT

private slots:
    // The expected name is the one a68g writes, checked against a68g itself.
    void prettyOutputPathIsA68gs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("output");
        QTest::newRow("hello.a68") << "src" << "hello.a68" << "hello.f";
        QTest::newRow("capital extension PROG.A68") << "src" << "PROG.A68" << "PROG.f";
        QTest::newRow("no extension") << "src" << "prog" << "prog.f";
        QTest::newRow("other extension x.txt") << "src" << "x.txt" << "x.txt.f";
        // One ending is taken off and .f is put on, so t.a68.a68 gives t.a68.f and not t.f.
        QTest::newRow("only the last .a68 goes: t.a68.a68") << "src" << "t.a68.a68" << "t.a68.f";
        QTest::newRow(".a68 in the folder stays") << "dir.a68" << "prog.a68" << "prog.f";
        QTest::newRow(".a68g") << "src" << "p.a68g" << "p.f";
        QTest::newRow(".ALGOL68") << "src" << "q.ALGOL68" << "q.f";
        QTest::newRow(".algol") << "src" << "r.algol" << "r.f";
        QTest::newRow(".algol68g") << "src" << "s.algol68g" << "s.f";
        // An ending outside the known ones stays in the name and .f follows it, as with x.txt.
        QTest::newRow(".a68x is not one") << "src" << "u.a68x" << "u.a68x.f";
    }
    void prettyOutputPathIsA68gs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, output);
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(folder));
        const QString source = dir.filePath(folder + "/" + name);
        QVERIFY(writeFile(source, "BEGIN print ((1, newline)) END\n"));
        // The function is held to the table first, and a68g to the function further down, so that
        // the three must agree on the name.
        QCOMPARE(prettyOutputPath(source), dir.filePath(folder + "/" + output));

        QProcess p;
        // As the IDE runs it: for a name without an extension it knows,
        // a68g writes into the current directory, not the source's folder.
        p.setWorkingDirectory(dir.filePath(folder));
        p.start(a68g(), {"--pretty-print", source});
        // False too when a68g could not be started at all, so a failed start ends the test here.
        QVERIFY(p.waitForFinished(30000));
        // The folder is new for each row, so a file of this name can come only from the a68g just
        // run.
        QVERIFY(QFile::exists(prettyOutputPath(source)));
        QVERIFY(readAll(source) != readAll(prettyOutputPath(source)));
    }

    // ---- Run ----

    void runRefuses_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("message");
        // With both the file and the system missing, the missing file is the one reported; the
        // missing system comes up only once the document has a name on disk.
        QTest::newRow("never saved, no system") << false << false << NoProgramMsg;
        QTest::newRow("never saved, system chosen") << false << true << NoProgramMsg;
        QTest::newRow("saved, no system") << true << false << NoSystemMsg;
    }
    void runRefuses()
    {
        QFETCH(bool, saved);
        QFETCH(bool, system);
        QFETCH(QString, message);
        Ide ide;
        // Text set straight into the editor leaves the document without a file name, which is what
        // makes it never saved.
        if (saved)
            ide.open("prog/hello.a68", ValidProgram);
        else
            ide.setEditorText(ValidProgram);
        if (system)
            ide.state().A68Compiler = "/usr/bin/a68g";
        // Taken before the click, so that the comparison at the end shows a refused Run did not
        // write the document. In the rows never saved there is no such file, before or after.
        const QByteArray onDisk = readAll(ide.path("prog/hello.a68"));
        ide.form->runButton()->click();
        QCOMPARE(ide.dialogs.texts(), QStringList{message});
        QVERIFY(ide.shell.consoleScripts.isEmpty());
        QVERIFY(!QFile::exists(ide.path("prog/docomp.sh")));
        QCOMPARE(readAll(ide.path("prog/hello.a68")), onDisk);
    }

    // The script runs the real a68g on the saved text, in the document's
    // folder, with the arguments as typed.
    void runWithRealA68g_data()
    {
        // What a68g should hand the program after the source's path. Any arguments come behind a
        // "--"; with none typed there is no "--" either.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("argv");
        QTest::newRow("no args") << "prog" << "" << QStringList{};
        QTest::newRow("args 10 20") << "prog" << "10 20" << QStringList{"--", "10", "20"};
        // The quotes are for sh, which takes them off: the typed text has three blank-separated
        // pieces but gives the two words "twenty one" and x.
        QTest::newRow("quoted arg stays one word") << "prog" << "\"twenty one\" x" << QStringList{"--", "twenty one", "x"};
        QTest::newRow("space, quote and $ in the folder") << "it's my $HOME dir" << "a" << QStringList{"--", "a"};
        QTest::newRow("placeholder words in the folder") << "ppfname bakname sourcename" << "" << QStringList{};
    }
    void runWithRealA68g()
    {
        QFETCH(QString, folder);
        QFETCH(QString, args);
        QFETCH(QStringList, argv);
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        // On disk a program that writes nothing: only the saved editor text
        // can write out.txt.
        const QString source = ide.open(folder + "/prog.a68", "BEGIN SKIP END");
        ide.setEditorText(ArgsProgram);
        ide.state().A68Compiler = a68g();
        ide.state().CommandLineArgs = args;
        // A leftover line, so that the count of 0 below shows that Run empties the list and not
        // that it was empty anyway.
        ide.form->errorListBox()->addItem("old");

        ide.form->runButton()->click();

        QVERIFY2(ide.dialogs.shown.empty(), qPrintable(ide.dialogs.texts().join('|')));
        QCOMPARE(ide.form->errorListBox()->count(), 0);
        QCOMPARE(readAll(source), saved(ArgsProgram));
        QVERIFY(!ide.editor().isDocumentModified());
        const QString script = ide.path(folder + "/docomp.sh");
        QCOMPARE(ide.shell.consoleScripts, QStringList{script});
        // The IDE's own current directory moves to the document's folder, and the terminal starts
        // there as well. The program opens out.txt by its bare name, so this decides where the
        // file lands.
        QCOMPARE(QDir::currentPath(), ide.path(folder));
        QCOMPARE(ide.shell.consoleDir, ide.path(folder));
        QVERIFY2(ide.shell.consoleOutput.contains("args written"), ide.shell.consoleOutput.constData());
        QVERIFY(ide.shell.consoleOutput.contains("Press any key to continue . . . "));
        // The program writes its arguments from the second on, one a line. For "10 20" the file
        // holds the source's path, "--", "10" and "20", which is the source followed by that row's
        // argv.
        const QStringList written = QString::fromUtf8(readAll(ide.path(folder + "/out.txt"))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(written, QStringList{source} + argv);
    }

    // The arguments reach sh as typed, so a redirection among them works as on a command line:
    // what the program prints goes to printed.txt, and ">printed.txt" is not passed on as an
    // argument.
    void runWithRedirectionInArgs()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        ide.open("prog/p.a68", ArgsProgram);
        ide.state().A68Compiler = a68g();
        ide.state().CommandLineArgs = "x >printed.txt";
        ide.form->runButton()->click();
        QCOMPARE(readAll(ide.path("prog/printed.txt")), QByteArray("args written\n"));
        // The program writes out.txt through its own file, so the redirection does not touch it.
        // It holds three lines: the source's path, "--" and "x".
        QCOMPARE(readAll(ide.path("prog/out.txt")), QByteArray("--\nx\n").prepend(ide.path("prog/p.a68").toUtf8() + "\n"));
    }

    // The script is written before a terminal is looked for, so it is there even though nothing
    // could run it.
    void runWithoutTerminalSaysWhatToInstall()
    {
        Ide ide;
        ide.open("prog/p.a68", ValidProgram);
        ide.state().A68Compiler = "/usr/bin/a68g";
        ide.shell.noTerminal = true;
        ide.form->runButton()->click();
        QCOMPARE(ide.dialogs.texts(), QStringList{NoTerminalMsg});
        QVERIFY(QFile::exists(ide.path("prog/docomp.sh")));
    }

    // The script cannot be written (a folder holds its name): the error
    // box, and nothing is launched.
    void runScriptUnwritable()
    {
        Ide ide;
        ide.open("prog/p.a68", ValidProgram);
        // A folder in the script's place makes the write fail for every user; permission bits
        // would not stop root.
        QVERIFY(QDir().mkpath(ide.path("prog/docomp.sh")));
        ide.state().A68Compiler = "/usr/bin/a68g";
        ide.form->runButton()->click();
        QCOMPARE(ide.dialogs.texts("ErrorBox").size(), 1);
        // Just the start is compared, up to the path: enough to show that the box is about the
        // script and not about the document.
        QVERIFY2(ide.dialogs.texts("ErrorBox")[0].startsWith("Unable to create file \"" + ide.path("prog/docomp.sh")),
                 qPrintable(ide.dialogs.texts("ErrorBox")[0]));
        QVERIFY(ide.shell.consoleScripts.isEmpty());
    }

    void commandLineArgs()
    {
        Ide ide;
        ide.form->showCommLineArgsMenuClick();
        // One entry answers one input box: a string is OK with that text, nullopt is Cancel. The
        // blanks around and inside the first string are there to show that the arguments are kept
        // exactly as typed.
        ide.dialogs.inputs = {QString(" 10  \"a b\" "), std::nullopt, QString()};
        ide.form->setCommandLineArgsClickClick();
        ide.form->showCommLineArgsMenuClick();
        ide.form->setCommandLineArgsClickClick();  // Cancel keeps them
        ide.form->showCommLineArgsMenuClick();
        // Set aside before the next document is opened and joined to the later messages below. The
        // five expected are three from here (unset, set, still set after Cancel) and two from
        // after the open (still set, unset again).
        const QStringList before = ide.dialogs.texts("ShowMessage");
        ide.open("other/q.a68", ValidProgram);            // a new document keeps them too
        ide.form->showCommLineArgsMenuClick();
        ide.dialogs.inputs = {QString()};
        ide.form->setCommandLineArgsClickClick();  // OK on an empty edit unsets them
        ide.form->showCommLineArgsMenuClick();
        QCOMPARE(before + ide.dialogs.texts("ShowMessage"),
                 (QStringList{ArgsUnsetMsg, "Command line args are:\n\n 10  \"a b\" ",
                              "Command line args are:\n\n 10  \"a b\" ", "Command line args are:\n\n 10  \"a b\" ",
                              ArgsUnsetMsg}));
        // Each box starts with the arguments in force: nothing the first time, then the typed text
        // with its blanks, both for the box that is cancelled and for the one that is emptied.
        QCOMPARE(ide.dialogs.inputStartValues, (QStringList{"", " 10  \"a b\" ", " 10  \"a b\" "}));
        for (const FakeDialogs::Shown& s : ide.dialogs.shown)
            if (s.kind == "InputQuery") {
                QCOMPARE(s.caption, QString(ArgsCaption));
                QCOMPARE(s.text, QString(ArgsPrompt));
            }
    }

    // ---- Choose, Show, Help ----

    void choose_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("file");  // empty: the dialog is cancelled
        QTest::addColumn<bool>("accepted");
        QTest::newRow("No to the question") << false << "" << false;
        QTest::newRow("file dialog cancelled") << true << "" << false;
        // The test for 68 looks at the file's own name, not at its folders: gcc has none, so
        // /opt/a68 before it does not help.
        QTest::newRow("68 only in the folder") << true << "/opt/a68/gcc" << false;
        QTest::newRow("a68g-N.N.N.exe") << true << "C:\\Algol\\a68g-2.8.3.exe" << true;
        QTest::newRow("Debian's /usr/bin/a68g") << true << "/usr/bin/a68g" << true;
        // Nothing here creates this file or makes it a program, and it is still accepted: the name
        // alone decides.
        QTest::newRow("any extension with 68") << true << "/x/notes68.txt" << true;
    }
    void choose()
    {
        QFETCH(bool, yes);
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        // Deliberately untidy settings: blanks around both values and a third line. Reading trims
        // the values, which shows in the state as "/old/a68g"; writing puts back two clean lines
        // and drops the third.
        Ide ide(" /old/a68g \r\n  /my/sources \r\nthird line\r\n");
        const QByteArray oldSettings = readAll(ide.path("ide/a68.ini"));
        ide.dialogs.answers = {yes ? ModalResult::Yes : ModalResult::No};
        // A file answer is queued only when the question gets Yes, since No must not lead to a
        // file dialog. An empty optional is a cancelled dialog.
        if (yes)
            ide.dialogs.files = {file.isEmpty() ? std::optional<QString>() : file};
        QDir::setCurrent(ide.dir.path());  // Run or Pretty moved away from the start folder

        ide.form->chooseSystemMenuItemClick();

        // The sequence grows with how far the user goes: the question alone after No, the file
        // dialog after Yes, and a closing message once a file was picked, whether it is accepted
        // or refused.
        QStringList expected{"MessageDlg"};
        if (yes)
            expected << "FileDialog";
        if (!file.isEmpty())
            expected << "ShowMessage";
        QStringList kinds;
        for (const FakeDialogs::Shown& s : ide.dialogs.shown)
            kinds << s.kind;
        // Compared before the entries are used by index below, so that a dialog that did not come
        // fails here and is not read past the end of the list.
        QCOMPARE(kinds, expected);
        QCOMPARE(ide.dialogs.shown[0].text, QString(ChooseIntro));
        QCOMPARE(ide.dialogs.shown[0].flags, int(QuestionButtons::YesNo));
        if (yes) {
            // For a file dialog the record's fields have other uses: flags is the kind of dialog,
            // text the folder it starts in and caption its filter.
            QCOMPARE(ide.dialogs.shown[1].flags, int(FileDialogKind::PickExecutable));
            // In the folder of the a68g on the PATH, if any.
            QCOMPARE(ide.dialogs.shown[1].text, a68g().isEmpty() ? QString() : QFileInfo(a68g()).absolutePath());
            QCOMPARE(ide.dialogs.shown[1].caption, QString());  // no filter
        }
        // A choice given up or refused must change nothing. The settings are compared byte for
        // byte, so even a rewrite that only tidied their blanks would fail.
        if (!accepted) {
            if (!file.isEmpty())
                QCOMPARE(ide.dialogs.shown.back().text, QString(NotAlgol68Msg));
            QCOMPARE(ide.state().A68Compiler, QString("/old/a68g"));
            QCOMPARE(readAll(ide.path("ide/a68.ini")), oldSettings);
            return;
        }
        QCOMPARE(ide.dialogs.shown.back().text, chosenSystemMessage(file));
        QCOMPARE(ide.state().A68Compiler, file);
        // The new system replaces the first line, and the sources folder on the second is carried
        // over without its blanks.
        QCOMPARE(readAll(ide.path("ide/a68.ini")), file.toUtf8() + "\r\n/my/sources\r\n");
        // The current directory was moved elsewhere above, so this shows that choosing a system
        // returns to the start folder, where a68.ini is.
        QCOMPARE(QDir::currentPath(), ide.path("ide"));
        // In use at once, without a restart.
        ide.form->ShowChosenInterpClick();
        QCOMPARE(ide.dialogs.shown.back().text, showChosenMessage(file));
        ide.form->helpMenuItemClick();
        QCOMPARE(ide.shell.opened, QStringList{QDir::toNativeSeparators(ide.path("ide")) + "/plimsohelp.txt"});
    }

    // The help's prelude is that of the system in use: the one a68.ini names
    // at the start (a stand-in for a68g 3.5.9 with what it printed), then
    // the one chosen (the machine's, whose is the table in the tree).
    void thePreludeFollowsTheSystem()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        QTemporaryDir tools;
        const QByteArray fixture = QFile::encodeName(recordedFolder());
        const QString later = writeShellScript(tools.filePath("a68g"),
                                               "case \"$1\" in\n--version) cat '" + fixture + "/version.txt' ;;\n"
                                               "--preludelisting) cat '" + fixture +
                                                   "/prelude.l' > \"$(dirname \"$4\")/empty.l\" ;;\nesac\n");
        // Looks in the table in use at the moment of the call, so it can be polled while a new
        // table is on its way.
        const auto has = [](const char* name) {
            return !a68::preludeLookup(a68::PreludeKind::Identifier, name).isEmpty();
        };
        {
            Ide ide(later.toUtf8() + "\r\n\r\n");
            // Right after the start the table still lacks atan2, because the system's answers come
            // later. Without this check the wait that follows could pass on a name that was there
            // all along.
            QVERIFY(!has("atan2"));
            QTRY_VERIFY_WITH_TIMEOUT(has("atan2"), 10000);
            ide.dialogs.answers = {ModalResult::Yes};
            ide.dialogs.files = {a68g()};
            ide.form->chooseSystemMenuItemClick();
            // atan2 must go again, which shows that the recorded table was replaced and not added
            // to. carcsin must be there too, since an empty table would also lack atan2.
            QTRY_VERIFY_WITH_TIMEOUT(!has("atan2") && has("carcsin"), 10000);
        }
        // The table in use is shared by the whole process and would carry over into later tests.
        // It is reset after the block, when the window that could still set it is gone.
        a68::usePreludeTable(nullptr);
    }

    void chooseWithoutSettingsWritesEmptySecondLine()
    {
        Ide ide;
        ide.dialogs.answers = {ModalResult::Yes};
        ide.dialogs.files = {QString("/usr/bin/a68g")};
        ide.form->chooseSystemMenuItemClick();
        // The second line is written even when there is no sources folder, so the file has two
        // line ends: one after the system and one for the empty line.
        QCOMPARE(readAll(ide.path("ide/a68.ini")), QByteArray("/usr/bin/a68g\r\n\r\n"));
    }

    void messages()
    {
        QCOMPARE(chosenSystemMessage("/usr/bin/a68g"),
                 QString("This program will now make use of this Algol68 system: \r\n\r\n/usr/bin/a68g\r\n\r\n"
                         "   -  configuration completed.\r\nRe-run zorvik for the change to take effect.\r\n\r\n"
                         "Important:   you MUST read the  help info before using the pretty printer."));
        QCOMPARE(showChosenMessage("/usr/bin/a68g"),
                 QString("This program will use this Algol68 system:\r\n          /usr/bin/a68g\r\n "));
        QCOMPARE(showChosenMessage(""), QString("This program has not been informed about an Algol68 System."));
    }

    void help_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no settings file") << QByteArray() << false;
        // A file whose first line is empty counts as no system, even with a folder on the second
        // line.
        QTest::newRow("empty first line") << QByteArray("\r\n/dir\r\n") << false;
        QTest::newRow("system chosen") << QByteArray("/usr/bin/a68g\r\n") << true;
    }
    void help()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, opens);
        Ide ide(settings);
        ide.form->ShowChosenInterpClick();
        ide.form->helpMenuItemClick();
        if (opens) {
            // A single message, from Show: when a system is known Help opens its text without a
            // dialog. Otherwise each of the two commands gives its own message, in the order they
            // were called.
            QCOMPARE(ide.dialogs.texts(), QStringList{showChosenMessage("/usr/bin/a68g")});
            QCOMPARE(ide.shell.opened, QStringList{QDir::toNativeSeparators(ide.path("ide")) + "/plimsohelp.txt"});
        } else {
            QCOMPARE(ide.dialogs.texts(), (QStringList{NotInformedMsg, NotConfiguredMsg}));
            QVERIFY(ide.shell.opened.isEmpty());
        }
    }

    // No help text where Help looks: the platform's report of the missing
    // file in a message, as the Windows shell shows its own; with no
    // xdg-open to ask, a message that says what to install.
    void helpWithTheFileMissing_data()
    {
        QTest::addColumn<bool>("xdgOpen");
        QTest::newRow("xdg-open reports") << true;
        QTest::newRow("no xdg-open") << false;
    }
    void helpWithTheFileMissing()
    {
        QFETCH(bool, xdgOpen);
        // This row compares xdg-open's own words, so it needs the real program.
        if (xdgOpen && QStandardPaths::findExecutable("xdg-open").isEmpty())
            QSKIP("needs xdg-open");
        // The desktop-neutral way of xdg-open, whatever desktop the test runs in.
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                     "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            qunsetenv(variable);
        QTemporaryDir dir;
        // The blank in the name checks that the path reaches xdg-open, and the message, in one
        // piece.
        const QString start = dir.filePath("start folder");
        QVERIFY(QDir().mkpath(start));
        // Help opens nothing until the first line of a68.ini names a system, so the file is needed
        // to get as far as the missing text.
        QVERIFY(writeFile(start + "/a68.ini", a68g().toUtf8() + "\r\n"));
        QTemporaryDir nothing;
        // Filled only in the row without xdg-open, where the search path is an empty folder and no
        // program can be found. Declared after that folder, so it is destroyed before the folder
        // is removed.
        std::optional<ScopedPath> path;
        if (!xdgOpen)
            path.emplace(nothing.path());
        const QString old = QDir::currentPath();
        QDir::setCurrent(start);
        FakeDialogs dialogs;
        {
            const std::unique_ptr<Shell> shell = makePlatformShell();
            TTMainForm form(dialogs, *shell);
            // The form was made while the start folder was current. Moving away before Help is
            // called shows that the path comes from the folder remembered at the start, not from
            // the current one.
            QDir::setCurrent(old);
            form.helpMenuItemClick();
            // xdg-open is a separate process and its complaint arrives some time after the click,
            // so the message is polled for.
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts("ShowMessage").size(), 1, 10000);
            form.document().ClearEditWin();
        }
        const QString message = dialogs.texts("ShowMessage").value(0);
        const QString file = start + "/plimsohelp.txt";
        if (xdgOpen)
            QCOMPARE(message, "xdg-open: file '" + file + "' does not exist");
        else
            QCOMPARE(message, "No program to open \"" + file + "\" with: xdg-open was not found (install the xdg-utils package).");
    }

    // ---- Pretty printer ----

    // The output is found where a68g writes it, whatever the name; the
    // document and its folder name come through the script unchanged.
    void prettyValid_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::newRow("hello.a68") << "prog/hello.a68" << "prog/hello.f";
        QTest::newRow("capital extension") << "prog/PROG.A68" << "prog/PROG.f";
        QTest::newRow("no extension") << "prog/prog" << "prog/prog.f";
        QTest::newRow("other extension") << "prog/x.txt" << "prog/x.txt.f";
        QTest::newRow(".a68 in the folder") << "dir.a68/p.a68" << "dir.a68/p.f";
        QTest::newRow("placeholder words in the folder")
            << "ppfname bakname a68g-2.8.3.exe sourcename/h.a68" << "ppfname bakname a68g-2.8.3.exe sourcename/h.f";
        // Each of these characters means something to sh: a quote would end a quoted word, $HOME
        // and the backquotes would be replaced. The folder is found only if the script quotes the
        // path fully.
        QTest::newRow("space, quote, $ and ` in the folder") << "it's $HOME `x`/h.a68" << "it's $HOME `x`/h.f";
    }
    void prettyValid()
    {
        QFETCH(QString, source);
        QFETCH(QString, output);
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        // The file starts with a different program from the one in the editor, so output
        // containing the editor's loop shows that Pretty saved before it ran a68g.
        const QString file = ide.open(source, "BEGIN SKIP END");
        ide.setEditorText(ValidProgram);
        ide.state().A68Compiler = a68g();
        ide.form->errorListBox()->addItem("old");
        const QString title = ide.form->windowTitle();

        ide.form->newUnitpp()->click();
        // The click returns while the script may still be running, so the results can be looked at
        // only after this wait.
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyDoneMsg}));
        // The status comes while the editor still shows the saved text.
        QCOMPARE(ide.dialogs.editorAtMessage.value(1), ValidProgram);
        const QByteArray pretty = readAll(ide.path(output));
        QVERIFY2(pretty.contains("FOR i TO n"), pretty.constData());
        QVERIFY(pretty != ValidProgram);
        // The editor's text has CR LF line ends and a68g's output LF alone, so they are brought to
        // the same form first.
        QCOMPARE(ide.editorText().replace("\r\n", "\n"), pretty);
        // The new text exists only in the editor: the document keeps its name and its file keeps
        // the old text until the user saves, so it must count as modified.
        QVERIFY(ide.editor().isDocumentModified());
        QCOMPARE(ide.form->focusWidget(), static_cast<QWidget*>(ide.form->editWin()));
        QCOMPARE(ide.form->windowTitle(), title);
        QCOMPARE(ide.form->document().FileNameWithPath(), file);
        QCOMPARE(readAll(file), saved(ValidProgram));           // saved, and left alone
        QCOMPARE(readAll(file + ".bak"), saved(ValidProgram));  // backup of the saved text
        QCOMPARE(ide.form->errorListBox()->count(), 0);
        QVERIFY(QFile::exists(ide.path(QFileInfo(source).path() + "/do68pp.sh")));
        QCOMPARE(QDir::currentPath(), QFileInfo(file).path());
        QVERIFY(!ide.editor().isReadOnly());
        QVERIFY(ide.form->runButton()->isEnabled() && ide.form->newUnitpp()->isEnabled());
    }

    // A stale output from an earlier run must not pass for this run's.
    void prettyNotPrettified_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("staleOutput");
        QTest::newRow("syntax error") << BadProgram << true << false;
        QTest::newRow("syntax error, old output left") << BadProgram << true << true;
        // Unlike Run, Pretty does not refuse without a system: it saves, runs its script and then
        // reports that nothing was prettified.
        QTest::newRow("no system chosen, old output left") << ValidProgram << false << true;
    }
    void prettyNotPrettified()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, system);
        QFETCH(bool, staleOutput);
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        const QString file = ide.open("prog/hello.a68", "BEGIN SKIP END");
        ide.setEditorText(program);
        if (staleOutput)
            writeFile(ide.path("prog/hello.f"), "STALE");
        if (system)
            ide.state().A68Compiler = a68g();

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(ide.editorText(), program);
        // The save comes before a68g runs and stands even when a68g fails, so the editor and the
        // file agree.
        QVERIFY(!ide.editor().isDocumentModified());
        QCOMPARE(readAll(file), saved(program));
        // The backup holds the text just saved, not the "BEGIN SKIP END" that was on disk before.
        QCOMPARE(readAll(file + ".bak"), saved(program));
        // With an old output left, this shows that it was removed: had it stayed, its mere
        // existence could be taken for success.
        QVERIFY(!QFile::exists(ide.path("prog/hello.f")));
    }

    // Files of the user's that bear the names of the IDE's working files
    // stay as they are, whatever Run and Pretty do; the IDE's own files are
    // in its private folder, and gone once the command is done with them.
    void usersFilesBesideTheProgramStay_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("Run") << "run" << ValidProgram;
        QTest::newRow("Pretty, prettified") << "pretty" << ValidProgram;
        QTest::newRow("Pretty, not prettified") << "pretty" << BadProgram;
    }
    void usersFilesBesideTheProgramStay()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, program);
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        ide.open("prog/hello.a68", program);
        ide.state().A68Compiler = a68g();
        // The names the IDE's working files would have if they were put beside the program. They
        // are written after the document is opened and before the command, so any write or
        // clean-up there would show.
        const QStringList own{"docomp.log", "docomp.status", "do68pp.log"};
        for (const QString& name : own)
            QVERIFY(writeFile(ide.path("prog/" + name), "the user's " + name.toUtf8()));

        if (command == "run")
            ide.form->runButton()->click();
        else
            ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts("ErrorBox"), QStringList{});
        for (const QString& name : own)
            QCOMPARE(readAll(ide.path("prog/" + name)), "the user's " + name.toUtf8());
        // The run is still watched (no terminal here ends it); Pretty is done.
        const QString privateOwn = ide.runtimePath("zorvik/" + privateFolderName(currentProcess()));
        QCOMPARE(QDir(privateOwn).entryList({"run-*", "pretty-*"}, QDir::AllEntries).size(), command == "run" ? 1 : 0);
    }

    // A run's working files go when the IDE stops watching it: another
    // file opened, Pretty, the window closed.
    void runFilesGoWhenTheWatchStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Open") << "open";
        QTest::newRow("Pretty") << "pretty";
        QTest::newRow("Exit") << "exit";
    }
    void runFilesGoWhenTheWatchStops()
    {
        QFETCH(QString, how);
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        ide.open("prog/hello.a68", ValidProgram);
        const QString other = ide.path("prog/other.a68");
        QVERIFY(writeFile(other, ValidProgram));
        ide.state().A68Compiler = a68g();
        ide.form->runButton()->click();
        const QString privateOwn = ide.runtimePath("zorvik/" + privateFolderName(currentProcess()));
        // The folder's name is kept, so that the check at the end asks about this very run and not
        // just about how many are left.
        const QStringList runs = QDir(privateOwn).entryList({"run-*"}, QDir::Dirs);
        QCOMPARE(runs.size(), 1);

        if (how == "open") {
            ide.dialogs.files.push_back(other);
            ide.action("openMenuItem")->trigger();
        } else if (how == "pretty") {
            ide.form->newUnitpp()->click();
            QVERIFY(ide.prettyDone());
        } else {
            ide.stop();
        }

        QVERIFY(!QFileInfo::exists(privateOwn + "/" + runs[0]));
        // Hidden files are listed too, since a working file whose name starts with a dot would
        // otherwise be missed.
        QCOMPARE(QDir(ide.path("prog")).entryList({"*.log", "*.status"}, QDir::Files | QDir::Hidden), QStringList{});
    }

    void prettyUnsavedDocument()
    {
        Ide ide;
        ide.setEditorText(ValidProgram);
        ide.state().A68Compiler = "/usr/bin/a68g";
        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());
        // With no file name the save fails on an empty one, and that error box is the only dialog.
        // The message about waiting is absent, so the command ended before the printer's wait
        // began.
        QCOMPARE(ide.dialogs.texts(), QStringList{"Unable to create file \"\".\n\nPress OK to ignore and risk data "
                                                  "corruption.\nPress Abort to kill the program."});
    }

    // A pretty printer slower than any fixed wait is waited for; meanwhile
    // the window paints but the document cannot change.
    void prettyWaitsForSlowPrinter()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        ide.form->show();
        const QString file = ide.open("prog/hello.a68", ValidProgram);
        // Runs a68g only once the test opens the gate.
        Gate gate(ide.dir.path());
        ide.state().A68Compiler =
            fakeCompiler(ide.dir.path(), gate.waitLines() + "exec '" + a68g().toUtf8() + "' \"$@\"\n");
        // A check that fails inside the callback leaves only the callback. The flag is set at its
        // end, so it shows that the callback ran and that all its checks passed.
        bool checked = false;
        gate.whenArrived([&] {
            // The dialog does not show at once, so it is waited for even though the printer has
            // already started.
            QTRY_VERIFY_WITH_TIMEOUT(waitDialog() != nullptr, 10000);
            QVERIFY(ide.editor().isReadOnly());
            QVERIFY(!ide.form->runButton()->isEnabled());
            QVERIFY(!ide.form->newUnitpp()->isEnabled());
            QVERIFY(!ide.form->menuBar()->isEnabled());
            QVERIFY(waitDialog()->isModal() || waitDialog()->windowModality() == Qt::WindowModal);
            // Sent straight to the editor, past the dialog's modality, so it is the read-only
            // state that has to stop the typing.
            QTest::keyClicks(ide.form->editWin(), "zzz");
            QCOMPARE(ide.editorText(), ValidProgram);
            checked = true;
        });

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QVERIFY(checked);
        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyDoneMsg}));
        QCOMPARE(ide.editorText().replace("\r\n", "\n"), readAll(ide.path("prog/hello.f")));
        QVERIFY(!ide.editor().isReadOnly());
        QVERIFY(ide.form->runButton()->isEnabled() && ide.form->menuBar()->isEnabled());
        QVERIFY(waitDialog() == nullptr);
        QCOMPARE(readAll(file), saved(ValidProgram));
    }

    // Cancel on the wait dialog gives up on a pretty printer that hangs,
    // and ends it.
    void prettyCancelHangingPrinter()
    {
        Ide ide;
        ide.form->show();
        const QString file = ide.open("prog/hello.a68", ValidProgram);
        const QString pidFile = ide.path("pid");
        // Leaves half an output and hangs.
        ide.state().A68Compiler = fakeCompiler(ide.dir.path(),
            "echo half > '" + ide.path("prog/hello.f").toUtf8() + "'\necho $$ > '" + pidFile.toUtf8()
            + "'\nexec sleep 3600\n");
        // Cancel is clicked only when the dialog is up and the id is complete; the newline at the
        // end of the file shows that echo has written all of it.
        const WhenReady whenWaiting([&] { return waitDialog() != nullptr && readAll(pidFile).endsWith('\n'); },
                                    [&] { QTest::mouseClick(waitDialog()->findChild<QPushButton*>(), Qt::LeftButton); },
                                    {}, [&] {
                                        for (qint64 pid : pidsIn(pidFile))
                                            ::kill(pid_t(pid), SIGKILL);
                                    });

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(ide.editorText(), ValidProgram);
        QVERIFY(!ide.editor().isModified());
        QVERIFY(!QFile::exists(ide.path("prog/hello.f")));
        QVERIFY(!ide.editor().isReadOnly());
        QVERIFY(ide.form->runButton()->isEnabled() && ide.form->newUnitpp()->isEnabled());
        const qint64 pid = readAll(pidFile).trimmed().toLongLong();
        // An empty or unreadable file gives 0, which is not the printer's id and would make the
        // check that follows meaningless.
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
        QCOMPARE(readAll(file), saved(ValidProgram));
    }

    // While the script runs the window takes no second Pretty and is not
    // closed; a window that goes meanwhile ends the script with all it
    // started, leaves no half output, and says nothing more.
    void prettyWindowGoesDuringWait()
    {
        Ide ide;
        ide.show();
        const QString file = ide.open("prog/hello.a68", ValidProgram);
        const QString pidFile = ide.path("pid");
        ide.state().A68Compiler = fakeCompiler(ide.dir.path(),
            "echo half > '" + ide.path("prog/hello.f").toUtf8() + "'\necho $$ > '" + pidFile.toUtf8()
            + "'\nexec sleep 3600\n");
        const KillOnExitFile killer{pidFile};

        ide.form->newUnitpp()->click();
        QTRY_VERIFY_WITH_TIMEOUT(readAll(pidFile).endsWith('\n'), 10000);
        QVERIFY(ide.form->pretty().isRunning());
        // Called directly because the button is disabled during the wait. The single message about
        // waiting, compared below, shows that the second call was ignored.
        ide.form->newUnitppClick();
        ide.form->close();
        QVERIFY(ide.form->isVisible());
        QVERIFY(ide.form->pretty().isRunning());
        QCOMPARE(ide.dialogs.texts(), QStringList{PrettyWaitMsg});

        // Destroys the window, which unlike close() cannot be refused. The process is checked
        // right after this without a retry, so the script must have ended by the time the
        // destructor returns.
        ide.form.reset();

        QVERIFY(!processAlive(readAll(pidFile).trimmed().toLongLong()));
        QVERIFY(!QFile::exists(ide.path("prog/hello.f")));
        // Runs the event loop for a moment, so that a late report of the script's end would arrive
        // now and add a message to the list.
        QTest::qWait(50);
        QCOMPARE(ide.dialogs.texts(), QStringList{PrettyWaitMsg});
        QCOMPARE(readAll(file), saved(ValidProgram));
    }
};

QTEST_MAIN(TestToolchain)
#include "tst_toolchain.moc"
