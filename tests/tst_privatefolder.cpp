// The IDE's private folder: where it is, that it is the user's alone, and
// that a start removes what IDEs that are gone left in it and registered
// beside documents, and nothing of an IDE that runs. With a real kill: a
// check killed half-way leaves its copy of the text beside the document,
// which the next start removes.
#include "asuser.h"
#include "core/commanderror.h"
#include "gate.h"
#include "idefixture.h"
#include "recoveryutil.h"
#include "toolchain/checkrunner.h"
#include "core/privatefolder.h"

#include <QDirIterator>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

namespace {

constexpr char KilledCheckVariable[] = "ZORVIK_TEST_KILLED_CHECK";

int mode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A folder as an IDE process leaves it, with a working file and a file it
// registered beside a document; returns the file beside the document.
QString plantProcessFolder(const QString& root, const ProcessIdentity& owner, const QString& documentFolder,
                           const QString& tag)
{
    const QString folder = root + "/" + privateFolderName(owner);
    QDir().mkpath(folder + "/run-x");
    writeFile(folder + "/run-x/log", "session");
    const QString beside = documentFolder + "/.zorvik-check-" + tag + ".a68";
    writeFile(beside, "text");
    writeFile(folder + "/outside-" + tag, beside.toUtf8());
    return beside;
}

QStringList hiddenChecks(const QString& folder)
{
    return QDir(folder).entryList({".zorvik-check-*", "zorvik-check-*"}, QDir::AllEntries | QDir::Hidden);
}

}  // namespace

class TestPrivateFolder : public QObject {
    Q_OBJECT

private slots:
    void rootIsTheRuntimeFolderElseTheCache_data()
    {
        QTest::addColumn<QString>("runtime");  // "<made>": a folder that exists
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("runtime folder") << "<made>" << true;
        QTest::newRow("none") << "" << false;
        QTest::newRow("relative") << "run" << false;
        QTest::newRow("missing") << "/nonexistent/run" << false;
    }
    void rootIsTheRuntimeFolderElseTheCache()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        QTemporaryDir dir;
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_RUNTIME_DIR", (runtime == "<made>" ? dir.filePath("runtime") : runtime).toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        QDir().mkpath(dir.filePath("runtime"));
        const QString root = privateRoot();
        const QString own = privateFolder();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("XDG_CACHE_HOME", oldCache);
        QCOMPARE(root, dir.filePath(inRuntime ? "runtime/zorvik" : "cache/zorvik"));
        QCOMPARE(own, root + "/" + privateFolderName(currentProcess()));
        QCOMPARE(mode(root), 0700);
        QCOMPARE(mode(own), 0700);
    }

    // A root that someone made readable by others is closed; one that is a
    // link (it could lead anywhere) is refused.
    void rootIsTheUsersAlone()
    {
        Ide ide;
        QVERIFY(QDir().mkpath(ide.runtimePath("zorvik")));
        QVERIFY(::chmod(QFile::encodeName(ide.runtimePath("zorvik")).constData(), 0755) == 0);
        privateFolder();
        QCOMPARE(mode(ide.runtimePath("zorvik")), 0700);

        QVERIFY(QDir(ide.runtimePath("zorvik")).removeRecursively());
        QVERIFY(QDir().mkpath(ide.path("elsewhere")));
        QVERIFY(QFile::link(ide.path("elsewhere"), ide.runtimePath("zorvik")));
        QVERIFY_THROWS_EXCEPTION(CommandError, privateFolder());
        QCOMPARE(QDir(ide.path("elsewhere")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    }

    // At a start, what IDEs that are gone left goes, with what they
    // registered beside documents; what a running IDE (this one, another)
    // uses, and what the IDE does not know, stays.
    void startRemovesWhatGoneIdesLeft()
    {
        Ide ide;
        QDir().mkpath(ide.path("docs"));
        const QString root = ide.runtimePath("zorvik");
        OtherProcess running;
        ProcessIdentity otherBoot = goneWriter();
        otherBoot.bootId = "another boot";
        const QString ofGone = plantProcessFolder(root, goneWriter(), ide.path("docs"), "gone");
        const QString ofOtherBoot = plantProcessFolder(root, otherBoot, ide.path("docs"), "boot");
        const QString ofRunning = plantProcessFolder(root, running.identity(), ide.path("docs"), "running");
        const QString ofSelf = plantProcessFolder(root, currentProcess(), ide.path("docs"), "self");
        QVERIFY(QDir().mkpath(root + "/notes"));
        QVERIFY(QDir().mkpath(root + "/ide-what"));

        ide.restart();

        QVERIFY(!QFile::exists(ofGone));
        QVERIFY(!QFile::exists(ofOtherBoot));
        QVERIFY(QFile::exists(ofRunning));
        QVERIFY(QFile::exists(ofSelf));
        QStringList left = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        left.sort();
        QStringList kept{privateFolderName(running.identity()), privateFolderName(currentProcess()), "ide-what",
                         "notes"};
        kept.sort();
        QCOMPARE(left, kept);
    }

    // A file made beside a document is registered before it is made, and
    // both go with it.
    void registeredFileGoesWithItsEntry()
    {
        Ide ide;
        QDir().mkpath(ide.path("docs"));
        const QString own = privateFolder();
        QString path;
        {
            const RegisteredFile file(ide.path("docs"), ".zorvik-check-", ".a68");
            path = file.path();
            QVERIFY(QFileInfo(path).isFile());
            QCOMPARE(QFileInfo(path).path(), ide.path("docs"));
            QVERIFY(QFileInfo(path).fileName().startsWith(".zorvik-check-"));
            const QStringList entries = QDir(own).entryList({"outside-*"}, QDir::Files);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(readAll(own + "/" + entries[0]), path.toUtf8());
        }
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(own).entryList({"outside-*"}, QDir::Files), QStringList{});
    }

    // A folder that takes no file: none is made, and none registered.
    void registeredFileInAFolderThatTakesNone()
    {
        if (!asOrdinaryUser())
            return;
        Ide ide;
        QDir().mkpath(ide.path("docs"));
        QVERIFY(QFile::setPermissions(ide.path("docs"), QFile::ReadOwner | QFile::ExeOwner));
        const RegisteredFile file(ide.path("docs"), ".zorvik-check-", ".a68");
        QFile::setPermissions(ide.path("docs"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(file.path(), QString());
        QCOMPARE(QDir(privateFolder()).entryList({"outside-*"}, QDir::Files), QStringList{});
    }

    // An IDE killed while it checks leaves its copy of the text beside the
    // document; the next start removes it, and nothing was ever put in the
    // temporary folder.
    void killedCheckLeavesNothingAfterTheNextStart()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        QDir().mkpath(ide.path("docs"));
        QDir().mkpath(ide.path("tmp"));
        const QString document = ide.path("docs/a.a68");
        QVERIFY(writeFile(document, "BEGIN SKIP END\n"));
        Gate gate(ide.path("docs"));
        const QString standIn = fakeCompiler(ide.dir.path(), gate.waitLines());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(KilledCheckVariable, standIn + "\n" + document);
        env.insert("TMPDIR", ide.path("tmp"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"checkingChildIsKilled"});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(gate.arrived());
        QCOMPARE(hiddenChecks(ide.path("docs")).size(), 1);  // what the kill left

        ide.restart();

        QCOMPARE(hiddenChecks(ide.path("docs")), QStringList{});
        QCOMPARE(hiddenChecks(ide.path("tmp")), QStringList{});
        QStringList left = QDir(ide.runtimePath("zorvik")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        left.removeAll(privateFolderName(currentProcess()));
        QCOMPARE(left, QStringList{});
    }

    // In a child of the test above: a check starts on the document, and the
    // process is killed while a68g runs.
    void checkingChildIsKilled()
    {
        const QStringList job = qEnvironmentVariable(KilledCheckVariable).split('\n');
        if (job.size() != 2)
            QSKIP("runs as the child of killedCheckLeavesNothingAfterTheNextStart");
        const QString arrived = QFileInfo(job[1]).path() + "/arrived";
        CheckRunner runner;
        runner.start(job[0], "BEGIN SKIP END\n", job[1]);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(arrived), 30000);
        ::raise(SIGKILL);
    }
};

QTEST_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
