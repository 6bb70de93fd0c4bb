// A document in a folder that other users can write: another user (played
// by nobody, which needs the tests to run as root, as CI does) tries to
// swap the copy a68g runs, plants links where the IDE writes, and the
// program's own children try to outlive it. Each attack runs at the moment
// it would do harm, between the IDE's write and a68g's read, so that it is
// not left to chance whether it comes in time.
#include "asuser.h"
#include "core/atomicfile.h"
#include "core/folderaccess.h"
#include "core/preferences.h"
#include "document/recoveryfolder.h"
#include "idefixture.h"
#include "recoveryutil.h"
#include "toolchain/a68grunner.h"
#include "toolchain/debugsession.h"
#include "toolchain/programrun.h"
#include "toolchain/sourcecopy.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Other = 65534;  // nobody
constexpr char KilledSaveVariable[] = "ZORVIK_TEST_KILLED_SAVE";

enum class Kind {
    OpenToAll,    // 0777, the user's
    Sticky,       // 1777, the user's
    Own,          // 0755, the user's
    SomeoneElses, // 0777, the other user's
};

int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool isLink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A folder of the kind in `base`, which everyone may enter.
QString makeFolder(const QString& base, Kind kind)
{
    const QString path = base + "/docs";
    QDir().mkpath(path);
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::OpenToAll: ::chmod(name.constData(), 0777); break;
    case Kind::Sticky: ::chmod(name.constData(), 01777); break;
    case Kind::Own: ::chmod(name.constData(), 0755); break;
    case Kind::SomeoneElses:
        ::chmod(name.constData(), 0777);
        if (::chown(name.constData(), Other, Other) != 0)
            QTest::qFail("cannot give the folder to the other user", __FILE__, __LINE__);
        break;
    }
    return path;
}

// The other user runs `script` with sh in `folder`; true when it ran.
bool asOtherUser(const QString& folder, const QString& script)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "sh", "-c", script});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
}

// Root plays the user and nobody the other one; a user who is not root
// cannot become another.
bool otherUserCanPlay()
{
    return ::geteuid() == 0;
}

// A file of the user's elsewhere, which no link may lead a write into.
struct Victim {
    QString path;
    explicit Victim(const QString& base)
    {
        QDir().mkpath(base + "/home");
        path = base + "/home/precious";
        writeFile(path, "precious\n");
        ::chmod(QFile::encodeName(path).constData(), 0644);
    }
    bool untouched() const { return readAll(path) == "precious\n"; }
};

const QByteArray UserProgram = "BEGIN print ((\"the user's\", newline)) END\n";
const QByteArray OtherProgram = "BEGIN print ((\"the other user's\", newline)) END\n";

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::OpenToAll: return "0777";
    case Kind::Sticky: return "1777";
    case Kind::Own: return "0755 own";
    case Kind::SomeoneElses: return "0777 of another";
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestSharedFolders : public QObject {
    Q_OBJECT

private slots:
    void folderAccessOfEachKind_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<FolderAccess>("access");
        QTest::newRow("0777") << Kind::OpenToAll << FolderAccess::Open;
        QTest::newRow("1777") << Kind::Sticky << FolderAccess::Shared;
        QTest::newRow("0755 own") << Kind::Own << FolderAccess::OwnOnly;
        QTest::newRow("0777 of another") << Kind::SomeoneElses << FolderAccess::Open;
    }
    void folderAccessOfEachKind()
    {
        QFETCH(Kind, kind);
        QFETCH(FolderAccess, access);
        if (kind == Kind::SomeoneElses && !otherUserCanPlay())
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir base;
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        const QString folder = makeFolder(base.path(), kind);
        QCOMPARE(folderAccess(folder), access);
        // What lies below a folder others may rename in is theirs to move.
        QDir().mkpath(folder + "/mine");
        ::chmod(QFile::encodeName(folder + "/mine").constData(), 0755);
        QCOMPARE(folderAccess(folder + "/mine"),
                 access == FolderAccess::Open ? FolderAccess::Open : FolderAccess::OwnOnly);
    }

    // The copy a68g runs, for a check, a run and a debug session: right
    // after the IDE has written it, the other user removes or replaces
    // every hidden copy it can reach, and plants its own program under the
    // copy's name. a68g still runs the user's text, from a file the user
    // alone can read.
    void copyRunIsTheUsersText_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<bool>("beside");
        for (const Kind kind : {Kind::OpenToAll, Kind::Sticky, Kind::Own, Kind::SomeoneElses})
            for (const char* purpose : {"check", "run", "debug"}) {
                const bool beside = kind == Kind::Sticky || kind == Kind::Own;
                QTest::addRow("%s, %s", qPrintable(kindName(kind)), purpose) << kind << QString(purpose) << beside;
            }
    }
    void copyRunIsTheUsersText()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, purpose);
        QFETCH(bool, beside);
        if (!otherUserCanPlay())
            QSKIP("playing another user needs root");
        Ide ide;
        ::chmod(QFile::encodeName(ide.dir.path()).constData(), 0755);
        const QString folder = makeFolder(ide.dir.path(), kind);
        writeFile(folder + "/evil.a68", OtherProgram);
        ::chmod(QFile::encodeName(folder + "/evil.a68").constData(), 0644);
        const QString document = folder + "/prog.a68";

        ProgramRun::Prepared run =
            ProgramRun::prepare(a68g(), UserProgram, document, QString(), "--backtrace", purpose);
        QCOMPARE(run.refusal, ProgramRun::Refusal::None);
        QCOMPARE(run.copy->place() == SourceCopy::Place::Beside, beside);
        QCOMPARE(modeOf(run.copy->path()), 0600);
        QVERIFY(asOtherUser(folder, "for f in .zorvik-*; do\n"
                                    "  mv -f \"$f\" taken 2>/dev/null || rm -f \"$f\" 2>/dev/null\n"
                                    "  cp evil.a68 \"$f\" 2>/dev/null\n"
                                    "done\n"));

        A68gRunner runner;
        QSignalSpy finished(&runner, &A68gRunner::finished);
        A68gInvocation invocation = run.invocation;
        invocation.standardOutput.wiring = OutputWiring::Capture;
        invocation.standardError.wiring = OutputWiring::Capture;
        invocation.input = InputWiring::File;
        runner.start(invocation);
        QVERIFY(finished.wait(20000));
        const A68gOutcome outcome = finished.first().first().value<A68gOutcome>();
        QCOMPARE(outcome.standardOutput.trimmed(), QByteArray("the user's"));
        QCOMPARE(readAll(run.copy->path()), UserProgram);
    }

    // Where the check writes its copy, a link to a file of the user's made
    // in its place the moment a copy appears leads no write elsewhere. The
    // other user watches the folder for a bounded number of checks.
    void checkWritesNoCopyThroughALink_data()
    {
        QTest::addColumn<Kind>("kind");
        for (const Kind kind : {Kind::OpenToAll, Kind::Sticky, Kind::SomeoneElses})
            QTest::newRow(qPrintable(kindName(kind))) << kind;
    }
    void checkWritesNoCopyThroughALink()
    {
        QFETCH(Kind, kind);
        if (!otherUserCanPlay())
            QSKIP("playing another user needs root");
        Ide ide;
        ::chmod(QFile::encodeName(ide.dir.path()).constData(), 0755);
        const QString folder = makeFolder(ide.dir.path(), kind);
        const Victim victim(ide.dir.path());
        const QString stopFile = folder + "/stop";
        QProcess watcher;
        watcher.setWorkingDirectory(folder);
        watcher.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "sh", "-c",
                                  "while [ ! -e stop ]; do for f in .zorvik-check-*; do\n"
                                  "  [ -e \"$f\" ] && ln -sf '" + victim.path + "' \"$f\" 2>/dev/null\n"
                                  "done; done"});
        QVERIFY(watcher.waitForStarted(10000));
        for (int i = 0; i < 100; ++i) {
            SourceCopy copy;
            QVERIFY(copy.write(UserProgram, folder + "/prog.a68", "check"));
            QCOMPARE(readAll(copy.path()), UserProgram);
        }
        writeFile(stopFile, "");
        QVERIFY(watcher.waitForFinished(10000));
        QVERIFY(victim.untouched());
    }

    // A link the other user planted where Run, Pretty or a run in the pane
    // writes (the scripts, the backup, the output, a68g's seed file) is
    // replaced or left alone, never written through; where the IDE cannot
    // replace it, the command says so.
    void noWriteThroughAPlantedLink_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("command");
        for (const Kind kind : {Kind::OpenToAll, Kind::Sticky, Kind::SomeoneElses}) {
            const QList<QPair<const char*, const char*>> attacks = {
                {"docomp.sh", "Run"},          {"do68pp.sh", "Pretty"}, {"hello.a68.bak", "Pretty"},
                {"hello.f", "Pretty"},         {".Random.seed", "Run"}, {".Random.seed", "Run in Output Pane"},
            };
            for (const auto& [planted, command] : attacks)
                QTest::addRow("%s, %s, %s", qPrintable(kindName(kind)), planted, command)
                    << kind << QString(planted) << QString(command);
        }
    }
    void noWriteThroughAPlantedLink()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, planted);
        QFETCH(QString, command);
        if (!otherUserCanPlay())
            QSKIP("playing another user needs root");
        Ide ide(saved(QByteArray(qPrintable(a68g()))) + saved(QByteArray()));
        ::chmod(QFile::encodeName(ide.dir.path()).constData(), 0755);
        const QString folder = makeFolder(ide.dir.path(), kind);
        const Victim victim(ide.dir.path());
        const QString document = folder + "/hello.a68";
        writeFile(document, saved(ValidProgram));
        ide.dialogs.files.push_back(document);
        ide.form->openMenuItemClick();
        ide.dialogs.clear();
        ide.state().A68Compiler = a68g();
        QVERIFY(asOtherUser(folder, "ln -s '" + victim.path + "' '" + planted + "'"));
        QVERIFY(isLink(folder + "/" + planted));

        if (command == "Run") {
            ide.form->runButton()->click();
        } else if (command == "Pretty") {
            ide.form->newUnitpp()->click();
            QVERIFY(ide.prettyDone());
        } else {
            ide.action("runInOutputPaneMenuItem")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!ide.form->program().isRunning(), 20000);
        }
        QVERIFY2(victim.untouched(), qPrintable(readAll(victim.path)));
        // Where the command went on, what it wrote is a file of its own.
        const QString where = folder + "/" + planted;
        if (!isLink(where) && QFile::exists(where))
            QVERIFY(QFileInfo(where).isFile());
        // In a folder others can write without the sticky bit, Run does
        // not start the program; a link it cannot replace is an error.
        if (command == "Run" && kind != Kind::Sticky)
            QVERIFY(ide.dialogs.texts().join('|').contains("other users can write there"));
    }

    // a68g's seed file planted as a link: a run in the pane works in a
    // folder of its own and says where; the link's file keeps its bytes.
    void runWithASeedLinkWorksElsewhere()
    {
        if (!otherUserCanPlay())
            QSKIP("playing another user needs root");
        QTemporaryDir base;
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        const QString folder = makeFolder(base.path(), Kind::Sticky);
        const Victim victim(base.path());
        QVERIFY(asOtherUser(folder, "ln -s '" + victim.path + "' .Random.seed"));
        ProgramRun run;
        QSignalSpy ended(&run, &ProgramRun::ended);
        QByteArray out;
        connect(&run, &ProgramRun::output, this, [&](OutputStream, const QByteArray& bytes) { out += bytes; });
        QCOMPARE(run.start(a68g(), "BEGIN print ((random > 2, newline)) END\n", folder + "/prog.a68", QString()),
                 ProgramRun::Refusal::None);
        QVERIFY(ended.wait(20000));
        QVERIFY(victim.untouched());
        QCOMPARE(out.trimmed(), QByteArray("F"));
        QCOMPARE(run.notes().size(), 1);
        QVERIFY2(run.notes().first().contains(".Random.seed is a link"), qPrintable(run.notes().first()));
    }

    // In a folder of the user's own, a run works there as before, and its
    // relative names mean that folder.
    void runInOwnFolderWorksThere()
    {
        QTemporaryDir base;
        const QString folder = makeFolder(base.path(), Kind::Own);
        ProgramRun run;
        QSignalSpy ended(&run, &ProgramRun::ended);
        QCOMPARE(run.start(a68g(),
                           "BEGIN FILE f; IF establish (f, \"made.txt\", stand out channel) = 0 THEN"
                           " put (f, \"x\"); close (f) FI END\n",
                           folder + "/prog.a68", QString()),
                 ProgramRun::Refusal::None);
        QVERIFY(ended.wait(20000));
        QVERIFY(QFile::exists(folder + "/made.txt"));
        QCOMPARE(run.notes(), QStringList{});
    }

    // The copies of unsaved text, and the preferences that name the user's
    // files, are the user's alone to read, whatever the umask.
    void privateFilesAreTheUsersAlone()
    {
        QTemporaryDir base;
        const mode_t umaskBefore = ::umask(0022);
        SourceCopy copy;
        QVERIFY(copy.write(UserProgram, base.filePath("prog.a68"), "run"));
        QCOMPARE(modeOf(copy.path()), 0600);
        SourceCopy unnamed;
        QVERIFY(unnamed.write(UserProgram, QString(), "run"));
        QCOMPARE(modeOf(unnamed.path()), 0600);

        const QString preferences = base.filePath("config/zorvik/zorvik.conf");
        Preferences p;
        p.recentFiles = {base.filePath("prog.a68")};
        QVERIFY(writePreferences(preferences, p));
        QCOMPARE(modeOf(preferences), 0600);
        QCOMPARE(modeOf(QFileInfo(preferences).path()), 0700);
        // A file written before, readable by all, is made the user's alone.
        QVERIFY(QFile::setPermissions(preferences, QFile::permissions(preferences) | QFileDevice::ReadOther));
        QVERIFY(writePreferences(preferences, p));
        QCOMPARE(modeOf(preferences), 0600);
        ::umask(umaskBefore);
    }

    // What a program starts and leaves running, in a session of its own
    // (setsid) or in the background, ends with the program: when the user
    // stops it, when it ends by itself, and when the IDE lets it go; after
    // its own end the pane's words say so.
    void whatAProgramStartsEndsWithIt_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("end");
        for (const char* child : {"setsid sleep 300", "sleep 300"})
            for (const char* end : {"stop", "its own end", "the IDE's end"})
                QTest::addRow("%s, %s", child, end) << QString(child) << QString(end);
    }
    void whatAProgramStartsEndsWithIt()
    {
        QFETCH(QString, child);
        QFETCH(QString, end);
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        const bool runsOn = end != "its own end";
        const QByteArray program = "BEGIN INT status = system (\"" + child.toUtf8() + " & echo $! > " + pids.toUtf8()
                                 + "\");\n  print ((\"started\", status, newline))"
                                 + (runsOn ? ";\n  DO SKIP OD" : "") + "\nEND\n";
        auto run = std::make_unique<ProgramRun>();
        QSignalSpy ended(run.get(), &ProgramRun::ended);
        QCOMPARE(run->start(a68g(), program, dir.filePath("prog.a68"), QString()), ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(pids).isEmpty(), 20000);
        const qint64 pid = pidsIn(pids).first();
        QVERIFY(!runsOn || processAlive(pid));
        if (end == "stop") {
            run->stop();
            QVERIFY(ended.wait(10000));
        } else if (end == "its own end") {
            QVERIFY(!ended.isEmpty() || ended.wait(20000));
            QVERIFY(ended.first().first().value<ProgramEnd>().leftRunning);
        } else {
            run.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    }

    // The same under the debugger: Stop ends a child in a session of its
    // own with the program.
    void debuggerStopEndsWhatTheProgramStarted()
    {
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        DebugSession session;
        QSignalSpy ended(&session, &DebugSession::ended);
        QCOMPARE(session.start(a68g(),
                               "BEGIN INT status = system (\"setsid sleep 300 & echo $! > " + pids.toUtf8()
                                   + "\");\n  DO SKIP OD\nEND\n",
                               dir.filePath("prog.a68"), QString(), {}, false),
                 ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(pids).isEmpty(), 20000);
        const qint64 pid = pidsIn(pids).first();
        QVERIFY(processAlive(pid));
        session.stop();
        QVERIFY(!ended.isEmpty() || ended.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    }

    // A save killed between the new file's naming and its rename leaves
    // that file beside the document; the next start removes it, and the
    // document is as it was before.
    void killedSaveLeavesNothingAfterTheNextStart()
    {
        Ide ide;
        const QString document = ide.path("docs/prog.a68");
        QDir().mkpath(ide.path("docs"));
        writeFile(document, "before\r\n");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(KilledSaveVariable, document);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"savingChildIsKilled"});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList left = QDir(ide.path("docs")).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 2);  // the document and the named new file

        ide.restart();
        QCOMPARE(QDir(ide.path("docs")).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.a68"});
        QCOMPARE(readAll(document), QByteArray("before\r\n"));
    }
    // In a child of the test above, with the window's folders.
    void savingChildIsKilled()
    {
        const QString document = qEnvironmentVariable(KilledSaveVariable);
        if (document.isEmpty())
            QSKIP("runs as the child of killedSaveLeavesNothingAfterTheNextStart");
        setBeforeAtomicRename([](const QString&) { ::raise(SIGKILL); });
        writeFileAtomically(document, "after\r\n");
    }

    // A copy kept for unsaved text that the save did reach the disk with
    // (killed after the rename, before the copy went) is not offered as
    // unsaved; one whose text differs is.
    void recoveryCopyOfSavedTextIsNotOffered_data()
    {
        QTest::addColumn<QByteArray>("copied");
        QTest::addColumn<bool>("offered");
        QTest::newRow("the text on disk") << QByteArray("BEGIN\r\n  SKIP\r\nEND\r\n") << false;
        QTest::newRow("other text") << QByteArray("BEGIN\r\n  SKIP;\r\nEND\r\n") << true;
        QTest::newRow("the text on disk and more") << QByteArray("BEGIN\r\n  SKIP\r\nEND\r\nx\r\n") << true;
        QTest::newRow("a part of the text on disk") << QByteArray("BEGIN\r\n  SKIP\r\n") << true;
    }
    void recoveryCopyOfSavedTextIsNotOffered()
    {
        QFETCH(QByteArray, copied);
        QFETCH(bool, offered);
        Ide ide;
        QCoreApplication::processEvents();
        const QString document = ide.path("docs/prog.a68");
        QDir().mkpath(ide.path("docs"));
        writeFile(document, "BEGIN\n  SKIP\nEND\n");
        const QString copy = plantCopy(recoveryFolder(ide.statePath("zorvik"), ide.state().IDEDirectory), "copy-1-1",
                                       document, ide.state().IDEDirectory, goneWriter(), copied);
        ide.dialogs.answers.push_back(ModalResult::No);
        ide.restart();
        ide.show();
        QTRY_VERIFY(!QFile::exists(copy));
        QCOMPARE(ide.dialogs.texts("MessageDlg").size(), offered ? 1 : 0);
        QCOMPARE(readAll(document), QByteArray("BEGIN\n  SKIP\nEND\n"));
    }
};

QTEST_MAIN(TestSharedFolders)
#include "tst_sharedfolders.moc"
