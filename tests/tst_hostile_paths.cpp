// Documents whose folder or file name holds characters that mean something
// to a shell: Run and Pretty must act on exactly that file, in exactly that
// folder, with the real scripts and the real a68g, and nothing in a name may
// run. Each payload touches "PWNED" in the current folder and "$PWNED", a
// path in a folder outside the document's tree, so a name that ran anywhere
// leaves a file behind. The terminal's argument lists are checked too, and
// run through the real platform shell with a stand-in terminal.
#include "idefixture.h"
#include "toolchain/scripts.h"
#include "toolchain/terminal.h"

#include <QDirIterator>
#include <QPushButton>
#include <QTest>

namespace {

// Writes its own source path, as a68g received it, to marker.txt in the
// current folder.
const QByteArray MarkerProgram =
    "BEGIN\r\n"
    "  FILE f;\r\n"
    "  IF establish (f, \"marker.txt\", stand out channel) /= 0 THEN stop FI;\r\n"
    "  put (f, (argv (2), newline));\r\n"
    "  close (f);\r\n"
    "  print ((\"marker written\", newline))\r\n"
    "END";

// Every file under root (hidden ones too), as paths relative to it; a68g's
// own random seed, which it keeps in the folder it runs in, left out.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (it.fileName() != ".Random.seed")
            files << QDir(root).relativeFilePath(file);
    }
    files.sort();
    return files;
}

QStringList sortedList(QStringList list)
{
    list.sort();
    return list;
}

// The hostile names: a folder and a file in it.
void addHostileRows()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "my progs" << "hello world.a68";
    QTest::newRow("single quote") << "it's" << "don't.a68";
    QTest::newRow("double quote") << "say \"hi\"" << "\"q\".a68";
    QTest::newRow("$ variables") << "$HOME $PWNED" << "$PWNED.a68";
    QTest::newRow("$(...)") << "$(touch PWNED $PWNED)" << "$(touch PWNED).a68";
    QTest::newRow("`...`") << "`touch PWNED $PWNED`" << "`touch PWNED`.a68";
    QTest::newRow(";") << "a;touch PWNED $PWNED;b" << ";touch PWNED;.a68";
    QTest::newRow("&") << "a&touch PWNED $PWNED&b" << "&&touch PWNED&.a68";
    QTest::newRow("|") << "a|touch PWNED $PWNED|b" << "|touch PWNED|.a68";
    QTest::newRow("%") << "100%" << "%PATH%.a68";
    QTest::newRow("!") << "hi!" << "!!.a68";
    QTest::newRow("newline") << "line\ntouch PWNED $PWNED\n" << "a\nb.a68";
    // Only "/" separates on POSIX: "\\" and ":" belong to the names.
    QTest::newRow("backslash") << "a\\b\\" << "c\\'d.a68";
    QTest::newRow("colon") << "a:b" << "c:d.a68";
    QTest::newRow("glob, tilde, leading dash") << "-e ~ *" << "-n [a]?.a68";
    QTest::newRow("non-ASCII") << "Übung ñ 日本" << "prøg é.a68";
    QTest::newRow("' breaks out to ;") << "x'; touch PWNED $PWNED; '" << "'; touch PWNED; '.a68";
    QTest::newRow("\" breaks out to $()") << "x\"$(touch PWNED $PWNED)\"" << "\";touch PWNED;\".a68";
    QTest::newRow("' and newline") << "x'\ntouch PWNED $PWNED\n'" << "'\n`touch PWNED`\n'.a68";
    QTest::newRow("everything at once")
        << "it's \"$(touch PWNED $PWNED)\"; `touch PWNED` | & ! % Ä\n"
        << "' \"$(touch PWNED)\" `touch PWNED`;&|%!\nñ.a68";
}

// A stand-in terminal, named like the one it replaces, that reads its
// arguments as that terminal does, runs the command with no input (the
// pause reads end of file) and notes the arguments, NUL-separated.
QString fakeTerminal(const QString& folder, const QString& name, const QString& log)
{
    const QString path = folder + "/" + name;
    const QByteArray parse = name == "lxterminal"
        // lxterminal splits its one --command= string with sh's quoting rules.
        ? QByteArray("c=${1#--command=}\neval \"set -- $c\"\n")
        : QByteArray("shift\n");  // the -e
    writeFile(path, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + log.toUtf8() + "'\n" + parse
                        + "exec \"$@\" </dev/null >/dev/null 2>&1\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

}  // namespace

class TestHostilePaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_outside;  // where $PWNED points: outside every document's tree
    QByteArray m_prettyText;  // a68g's pretty print of ValidProgram

    // Nothing from a name ran: no PWNED in the tree, nothing outside it.
    void verifyNothingRan(const Ide& ide)
    {
        for (const QString& f : filesUnder(ide.dir.path()))
            QVERIFY2(!QFileInfo(f).fileName().startsWith("PWNED"), qPrintable(f));
        QCOMPARE(filesUnder(m_outside.path()), QStringList{});
    }

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        QVERIFY(m_outside.isValid());
        qputenv("PWNED", m_outside.filePath("PWNED").toUtf8());
        // The reference: a68g on the same text under a plain name.
        QTemporaryDir ref;
        QVERIFY(writeFile(ref.filePath("p.a68"), saved(ValidProgram)));
        QProcess p;
        p.setWorkingDirectory(ref.path());
        p.start(a68g(), {"--pretty-print", ref.filePath("p.a68")});
        QVERIFY(p.waitForFinished(30000));
        m_prettyText = readAll(ref.filePath("p.f"));
        QVERIFY(m_prettyText.contains("FOR i TO n"));
    }

    // Run saves exactly that file, writes the script beside it, and a68g
    // runs that file in that folder: the program's marker names it.
    void run_data() { addHostileRows(); }
    void run()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        Ide ide;
        const QString source = ide.open(folder + "/" + name, "BEGIN SKIP END");
        QCOMPARE(ide.form->document().FileNameWithPath(), source);
        ide.setEditorText(MarkerProgram);
        ide.state().A68Compiler = a68g();

        ide.form->runButton()->click();

        QVERIFY2(ide.dialogs.shown.empty(), qPrintable(ide.dialogs.texts().join('|')));
        const QString script = ide.path(folder + "/docomp.sh");
        QCOMPARE(ide.shell.consoleScripts, QStringList{script});
        QCOMPARE(ide.shell.consoleDir, ide.path(folder));
        QVERIFY2(ide.shell.consoleOutput.contains("marker written"), ide.shell.consoleOutput.constData());
        QCOMPARE(readAll(source), saved(MarkerProgram));
        QCOMPARE(readAll(ide.path(folder + "/marker.txt")), source.toUtf8() + "\n");
        QCOMPARE(filesUnder(ide.dir.path()),
                 sortedList({folder + "/" + name, folder + "/docomp.sh", folder + "/marker.txt"}));
        verifyNothingRan(ide);
    }

    // Pretty saves exactly that file, backs it up beside it, and loads
    // a68g's output written beside it.
    void pretty_data() { addHostileRows(); }
    void pretty()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        Ide ide;
        const QString source = ide.open(folder + "/" + name, "BEGIN SKIP END");
        ide.setEditorText(ValidProgram);
        ide.state().A68Compiler = a68g();

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyDoneMsg}));
        const QString stem = name.chopped(4);
        QCOMPARE(readAll(ide.path(folder + "/" + stem + ".f")), m_prettyText);
        QCOMPARE(ide.editorText().replace("\r\n", "\n"), m_prettyText);
        QCOMPARE(ide.form->document().FileNameWithPath(), source);
        QCOMPARE(readAll(source), saved(ValidProgram));
        QCOMPARE(readAll(source + ".bak"), saved(ValidProgram));
        QCOMPARE(filesUnder(ide.dir.path()), sortedList({folder + "/" + name, folder + "/" + name + ".bak",
                                                         folder + "/" + stem + ".f", folder + "/do68pp.sh"}));
        verifyNothingRan(ide);
    }

    // Every terminal is handed the script path as one argument, unchanged;
    // lxterminal's one command string gives it back through sh's quoting.
    void terminalArguments_data() { addHostileRows(); }
    void terminalArguments()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        Q_UNUSED(name);
        const QString script = "/w/" + folder + "/docomp.sh";
        const QStringList terminals = {"x-terminal-emulator", "konsole", "gnome-terminal", "xfce4-terminal",
                                       "lxterminal", "kitty", "xterm", "alacritty", "mate-terminal",
                                       "terminator", "urxvt", "myterm"};
        for (const QString& terminal : terminals) {
            const std::optional<TerminalCommand> command =
                findTerminalCommand(script, terminal, [](const QString& n) { return "/bin/" + n; });
            QVERIFY(command);
            const QStringList& args = command->arguments;
            if (terminal != "lxterminal") {
                QVERIFY2(args.size() >= 2 && args.last() == script && args[args.size() - 2] == "sh",
                         qPrintable(terminal + ": " + args.join('|')));
                QCOMPARE(args.count(script), 1);
                continue;
            }
            QCOMPARE(args.size(), 1);
            const QString prefix = "--command=";
            QVERIFY(args[0].startsWith(prefix));
            // The words sh makes of the command string, NUL-separated.
            QProcess sh;
            sh.start("sh", {"-c", "printf '%s\\0' " + args[0].mid(prefix.size())});
            QVERIFY(sh.waitForFinished(10000));
            QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), "sh" + QString(QChar(0)) + script + QChar(0));
        }
    }

    // The real platform shell starts a terminal found through the override;
    // the stand-in runs what it was given, which must be the script there.
    void runThroughPlatformTerminal_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        struct Row {
            const char* tag;
            QString folder, name;
        };
        const Row rows[] = {
            {"$(...) and `...`", "$(touch PWNED $PWNED) `touch PWNED $PWNED`", "$(touch PWNED).a68"},
            {"' breaks out to ;", "x'; touch PWNED $PWNED; '", "'; touch PWNED; '.a68"},
            {"newline and non-ASCII", "Übung\ntouch PWNED $PWNED\n", "a\nñ.a68"},
        };
        for (const char* terminal : {"xterm", "lxterminal"})
            for (const Row& r : rows)
                QTest::addRow("%s: %s", terminal, r.tag) << QString(terminal) << r.folder << r.name;
    }
    void runThroughPlatformTerminal()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        Ide ide;
        QTemporaryDir bin;
        const QString log = bin.filePath("args");
        qputenv(TerminalOverrideVariable, fakeTerminal(bin.path(), terminal, log).toUtf8());
        const std::unique_ptr<Shell> shell = makePlatformShell();
        const QString source = ide.open(folder + "/" + name, MarkerProgram);
        const QString script = ide.path(folder + "/docomp.sh");
        QVERIFY(writeFile(script, runScript(HostDialect, a68g(), source, QString())));

        const std::optional<qint64> pid = shell->RunInConsole(ScriptJob{script, ide.path(folder), {}, {}});
        qunsetenv(TerminalOverrideVariable);

        QVERIFY(pid && *pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(*pid), 30000);
        const QByteArray expectedArgs = terminal == "lxterminal"
            ? "--command=sh " + scriptValue(ScriptDialect::Posix, script).toUtf8() + '\0'
            : QByteArray("-e\0sh\0", 6) + script.toUtf8() + '\0';
        QCOMPARE(readAll(log), expectedArgs);
        QCOMPARE(readAll(ide.path(folder + "/marker.txt")), source.toUtf8() + "\n");
        QCOMPARE(filesUnder(ide.dir.path()),
                 sortedList({folder + "/" + name, folder + "/docomp.sh", folder + "/marker.txt"}));
        verifyNothingRan(ide);
    }
};

QTEST_MAIN(TestHostilePaths)
#include "tst_hostile_paths.moc"
