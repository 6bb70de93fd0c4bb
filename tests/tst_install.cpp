// `cmake --install` into a temporary prefix: the tree it lays out, the
// installed program, and the desktop files checked with the desktop's own
// tools (desktop-file-validate, appstreamcli, update-mime-database and
// xdg-mime on a data folder of the test's own).
#include "app/appicon.h"
#include "app/help.h"
#include "testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

namespace {

// The build passes the id in as a macro. The desktop entry and the metainfo file are both named
// after it, and the metadata test looks for the same id inside the file.
const QString AppId = QStringLiteral(ZORVIK_APP_ID);

// An exitCode below zero means there was no ordinary end: -1 if the program never started, -2 if
// it crashed or was killed. Neither can pass for a status the tests expect.
struct Run {
    int exitCode = -1;
    QByteArray output;  // standard output and error together
};

// Blocks until the program ends. An empty env, the default, leaves the child with this process's
// own environment.
Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess p;
    // Merged, so a tool's complaint reaches the failure message whichever stream it was written
    // to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waiting again after the kill lets the process end, so that exitStatus() reports a crash,
        // giving -2, and the output written so far can still be read.
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.output = p.readAll();
    return r;
}

// Finds a tool on the PATH. qFail records the failure but cannot leave the calling test, so an
// empty path comes back and callers must check it before running anything.
QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("%1 is missing (tools/setup.sh installs it)").arg(name)), __FILE__,
                     __LINE__);
    return path;
}

}  // namespace

// initTestCase fills m_prefix once and the tests then only read it. Whatever a test has to write
// goes into temporary files or folders of its own, because nothingElseIsInstalled compares
// everything found under the prefix.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString installed(const QString& rel) const { return m_prefix.filePath(rel); }

private slots:
    // --prefix overrides the prefix the build was configured with, so nothing lands in the system.
    // If this fails, Qt Test runs none of the tests below.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const Run r = run(QStringLiteral(CMAKE_COMMAND),
                          {"--install", QStringLiteral(ZORVIK_BUILD_DIR), "--prefix", m_prefix.path()});
        QVERIFY2(r.exitCode == 0, r.output.constData());
    }

    void tree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "bin/zorvik" << true;
        QTest::newRow("help text") << "share/zorvik/plimsohelp.txt" << false;
        QTest::newRow("desktop entry") << "share/applications/" + AppId + ".desktop" << false;
        QTest::newRow("AppStream metadata") << "share/metainfo/" + AppId + ".metainfo.xml" << false;
        QTest::newRow("MIME package") << "share/mime/packages/zorvik.xml" << false;
        for (int size : AppIconSizes) {
            // Both %1 are replaced by the one argument: a size of 48 would give 48x48.
            const QString rel = QStringLiteral("share/icons/hicolor/%1x%1/apps/zorvik.png").arg(size);
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size))) << rel << false;
        }
    }
    void tree()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(installed(path));
        // Checked first because isExecutable() is also false for a missing file, which would let
        // an absent data file pass the next comparison.
        QVERIFY2(info.isFile(), qPrintable(path));
        QCOMPARE(info.isExecutable(), executable);
    }

    // Compares the complete list, so a file that is missing fails as well as one too many. A newly
    // installed file has to be added here.
    void nothingElseIsInstalled()
    {
        QStringList files;
        QDirIterator it(m_prefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_prefix.path()).relativeFilePath(it.next());
        // The iterator promises no order, and the icons are appended last to the expected list, so
        // both lists are sorted before comparing.
        files.sort();
        QStringList expected{"bin/zorvik",
                             "libexec/zorvik/zorvik-keeper",
                             "share/applications/" + AppId + ".desktop",
                             "share/doc/zorvik/changelog.gz",
                             "share/doc/zorvik/copyright",
                             "share/man/man1/zorvik.1.gz",
                             "share/metainfo/" + AppId + ".metainfo.xml",
                             "share/mime/packages/zorvik.xml",
                             "share/zorvik/plimsohelp.txt"};
        for (int size : AppIconSizes)
            expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/zorvik.png").arg(size);
        expected.sort();
        QCOMPARE(files, expected);
    }

    void iconsHaveTheirSizes()
    {
        for (int size : AppIconSizes) {
            // A missing or unreadable file gives a null image of size 0x0, which fails the
            // comparison too.
            const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/zorvik.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    void installedProgramAnswers()
    {
        const Run r = run(installed("bin/zorvik"), {"--version"});
        QCOMPARE(r.exitCode, 0);
        // The output includes standard error, so a warning printed beside the version fails this
        // as well.
        QCOMPARE(r.output, QByteArray("zorvik " ZORVIK_VERSION "\n"));
    }

    // Started from the menu, the start folder has no help text: Help opens
    // the installed one, found from the program's own folder.
    // The program finds its keeper where the install put it, and the
    // keeper runs a program and ends as it did.
    void installedKeeperIsWhereTheProgramLooks()
    {
        // The macro is a path relative to the program's folder. cleanPath resolves its ".." steps
        // as text: "bin/../libexec/zorvik" would become "libexec/zorvik".
        const QString keeper = QDir::cleanPath(installed("bin") + "/" + ZORVIK_INSTALLED_KEEPER + "/zorvik-keeper");
        QCOMPARE(keeper, installed("libexec/zorvik/zorvik-keeper"));
        QTemporaryFile report;
        // Opening creates the file and gives it its name. This handle stays at the start, so
        // readAll below returns what the keeper has written into that same file.
        QVERIFY(report.open());
        // 3 is neither success nor one of run()'s own negative values, so it can only be the
        // status of sh passed on.
        const Run r = run(keeper, {report.fileName(), "--", "sh", "-c", "exit 3"});
        QCOMPARE(r.exitCode, 3);
        QVERIFY(report.readAll().startsWith("program "));
    }

    void installedProgramFindsItsHelpText()
    {
        QTemporaryDir startFolder;
        // The start folder is still empty here, so the search has to go on to the installed copy.
        const QString help = helpFile(startFolder.path(), installed("bin"));
        QCOMPARE(help, installed("share/zorvik/plimsohelp.txt"));
        QCOMPARE(readAll(help), readAll(QStringLiteral(ZORVIK_SOURCE_DIR "/doc/plimsohelp.txt")));
        // The start folder's own copy still comes first.
        QVERIFY(writeFile(startFolder.filePath("plimsohelp.txt"), "mine"));
        QCOMPARE(helpFile(startFolder.path(), installed("bin")), startFolder.filePath("plimsohelp.txt"));
    }

    void desktopEntry()
    {
        const QString entry = installed("share/applications/" + AppId + ".desktop");
        const QString validate = tool("desktop-file-validate");
        QVERIFY(!validate.isEmpty());
        const Run r = run(validate, {entry});
        // Output alone fails the test, since the validator can print warnings and still exit with
        // 0.
        QVERIFY2(r.exitCode == 0 && r.output.isEmpty(), r.output.constData());

        const QSettings desktop(entry, QSettings::IniFormat);
        QCOMPARE(desktop.value("Desktop Entry/Type").toString(), QString("Application"));
        QCOMPARE(desktop.value("Desktop Entry/Exec").toString(), QString("zorvik %f"));
        QCOMPARE(desktop.value("Desktop Entry/Icon").toString(), QString("zorvik"));
        // Splitting first makes contains() match a whole entry, not part of a longer one.
        QVERIFY(desktop.value("Desktop Entry/Categories").toString().split(';').contains("Development"));
        QVERIFY(desktop.value("Desktop Entry/MimeType").toString().split(';').contains("text/x-algol68"));
    }

    void appStreamMetadata()
    {
        const QString metainfo = installed("share/metainfo/" + AppId + ".metainfo.xml");
        const QString appstreamcli = tool("appstreamcli");
        QVERIFY(!appstreamcli.isEmpty());
        // --no-net keeps the validator from checking web links, so the result does not depend on a
        // connection.
        const Run r = run(appstreamcli, {"validate", "--no-net", metainfo});
        QVERIFY2(r.exitCode == 0, r.output.constData());
        const QByteArray xml = readAll(metainfo);
        QVERIFY(xml.contains("<id>" + AppId.toUtf8() + "</id>"));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + AppId.toUtf8() + ".desktop</launchable>"));
    }

    // The desktop's MIME database, built from the installed package alone
    // plus the system's base types, names x.a68 as Algol 68.
    void a68FilesAreAlgol68Sources()
    {
        const QString update = tool("update-mime-database");
        const QString xdgMime = tool("xdg-mime");
        QVERIFY(!update.isEmpty() && !xdgMime.isEmpty());
        QVERIFY(!tool("gio").isEmpty());  // what xdg-mime asks on a GNOME desktop

        QTemporaryDir data;
        // QFile::copy does not create folders, and update-mime-database reads its packages from
        // this subfolder.
        QVERIFY(QDir().mkpath(data.filePath("mime/packages")));
        QVERIFY(QFile::copy(installed("share/mime/packages/zorvik.xml"), data.filePath("mime/packages/zorvik.xml")));
        const Run updated = run(update, {data.filePath("mime")});
        QVERIFY2(updated.exitCode == 0, updated.output.constData());

        QTemporaryDir files;
        QVERIFY(writeFile(files.filePath("x.a68"), "BEGIN print((\"hello\", newline)) END\n"));
        // Starts from the real environment to keep the PATH and the system's data folders, where
        // the base types come from. The desktop is fixed to GNOME so that xdg-mime takes the same
        // route on every machine.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        env.insert("XDG_DATA_HOME", data.path());
        const Run withPackage = run(xdgMime, {"query", "filetype", files.filePath("x.a68")}, env);
        QCOMPARE(withPackage.output.trimmed(), QByteArray("text/x-algol68"));
        QCOMPARE(withPackage.exitCode, 0);

        // Without it the same file is plain text: the mapping is the package's.
        env.insert("XDG_DATA_HOME", files.filePath("none"));
        // The data home now names a folder that does not exist, leaving only the system's types. A
        // machine with this package already installed system-wide would still answer
        // text/x-algol68 and fail here.
        const Run without = run(xdgMime, {"query", "filetype", files.filePath("x.a68")}, env);
        QCOMPARE(without.output.trimmed(), QByteArray("text/plain"));

        // A subclass of text/plain, so that text editors are offered too.
        QVERIFY(readAll(data.filePath("mime/text/x-algol68.xml")).contains("<sub-class-of type=\"text/plain\"/>"));
    }
};

// No window is opened and QImage needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
