// Which a68g is in use, and what follows from it: its version, read from
// `a68g --version` once a path; and the prelude the help offers, the table
// in the tree for the version it was made from, else that a68g's own
// listing, made once into the cache folder and read from there after. A
// stand-in plays a68g 3.5.9 with what that version printed
// (tests/fixtures/a68g-3.5.9).
#include "placeddiagnostic.h"
#include "recordedoutputs.h"
#include "testutil.h"
#include "text/a68prelude.h"
#include "text/diagnostichints.h"
#include "toolchain/a68gversion.h"
#include "toolchain/preludeloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(PreludeLoader::Source)

namespace {

// A stand-in that answers as `version` does and counts each question in
// `log` ("version", "listing"). A68G_OPTIONS must not reach it.
QString standIn(const QString& path, const QString& log, const QString& version, const QByteArray& listing = "ok")
{
    const QByteArray fixture = QFile::encodeName(recordedFolder(version));
    QByteArray body = "[ -n \"${A68G_OPTIONS+set}\" ] && exit 3\n"
                      "case \"$1\" in\n"
                      "--version) echo version >> '" + QFile::encodeName(log) + "'; cat '" + fixture +
                      "/version.txt' ;;\n"
                      "--preludelisting) echo listing >> '" + QFile::encodeName(log) + "'\n";
    if (listing == "ok")
        body += "  cat '" + fixture + "/prelude.l' > \"$(dirname \"$4\")/empty.l\" ;;\n";
    else
        body += "  " + listing + " ;;\n";
    body += "esac\n";
    return writeShellScript(path, body);
}

QStringList asked(const QString& log)
{
    return QString::fromUtf8(readAll(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Loads the prelude of `a68g` and waits until it is in use.
PreludeLoader::Source load(PreludeLoader& loader, const QString& a68g)
{
    QSignalSpy loaded(&loader, &PreludeLoader::loaded);
    loader.load(a68g);
    if (loaded.isEmpty() && !loaded.wait(30000))
        return PreludeLoader::Source::Fallback;
    return loaded.last().at(1).value<PreludeLoader::Source>();
}

bool hasIdentifier(const char* name)
{
    return !a68::preludeLookup(a68::PreludeKind::Identifier, name).isEmpty();
}

QString suggestions(const QByteArray& program, const QString& name, int line, int column)
{
    const std::optional<DiagnosticHint> h =
        hintFor(placedDiagnostic(A68gSeverity::Error, line, column,
                                 "tag \"" + name + "\" has not been declared properly, in closed-clause starting "
                                                   "at \"BEGIN\" in line 1."),
                program);
    QStringList out;
    if (h)
        for (const NameCandidate& c : h->suggestions)
            out << c.name;
    return out.join(QLatin1Char(','));
}

}  // namespace

class TestA68gInUse : public QObject {
    Q_OBJECT

    QTemporaryDir m_cache;

private slots:
    // The cache folder is the test's own, run by ctest or not.
    void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); }
    void cleanup() { a68::usePreludeTable(nullptr); }

    // The version: read once for a path, again once the file there has
    // changed; not kept when it could not be read.
    void versionOncePerPath()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("log");
        const QString a68g = standIn(dir.filePath("bin/a68g"), log, "3.5.9");
        qputenv("A68G_OPTIONS", "--quiet");
        const A68gVersion first = a68gVersion(a68g);
        qunsetenv("A68G_OPTIONS");
        QCOMPARE(first.number, QStringLiteral("3.5.9"));
        QCOMPARE(first.banner, QStringLiteral("Algol 68 Genie 3.5.9"));
        QVERIFY(first.output.contains("With ncurses"));
        QCOMPARE(a68gVersion(a68g).number, QStringLiteral("3.5.9"));
        QCOMPARE(asked(log), QStringList{"version"});

        // Another a68g in its place.
        writeShellScript(a68g, "echo 'Algol 68 Genie 3.14.0'; echo 'Copyright 2001-2026'\n");
        QCOMPARE(a68gVersion(a68g).number, QStringLiteral("3.14.0"));
        QCOMPARE(a68gVersion(a68g).banner, QStringLiteral("Algol 68 Genie 3.14.0"));

        // What cannot be read is asked again.
        const QString failing = writeShellScript(dir.filePath("failing/a68g"), "echo asked >> '" +
                                                                                   QFile::encodeName(log) + "'\nexit 1\n");
        QVERIFY(!a68gVersion(failing).isKnown());
        QVERIFY(!a68gVersion(failing).isKnown());
        QCOMPARE(asked(log).count("asked"), 2);
        const QString wordless = writeShellScript(dir.filePath("wordless/a68g"), "echo 'some program'\n");
        QVERIFY(!a68gVersion(wordless).isKnown());
        QVERIFY(!a68gVersion(dir.filePath("none/a68g")).isKnown());
        QVERIFY(!a68gVersion(QString()).isKnown());
    }

    // An a68g that never answers: the loader does not wait for it, and
    // both give up on it in a few seconds, ending all it started.
    void a68gThatHangs()
    {
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        const QString hangs = writeShellScript(dir.filePath("hangs/a68g"),
                                               "echo $$ >> '" + QFile::encodeName(pids) + "'\n"
                                               "sleep 3600 &\necho $! >> '" + QFile::encodeName(pids) + "'\n"
                                               "wait\n");
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!a68gVersion(hangs).isKnown());
        QVERIFY(waited.elapsed() < VersionWaitMs + 2000);
        QCOMPARE(pidsIn(pids).size(), 2);
        for (const qint64 pid : pidsIn(pids))
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 5000);

        QFile::remove(pids);
        PreludeLoader loader;
        QSignalSpy loaded(&loader, &PreludeLoader::loaded);
        waited.start();
        loader.load(hangs);
        QVERIFY(waited.elapsed() < 500);
        QVERIFY(loader.isLoading());
        QVERIFY(loaded.wait(VersionWaitMs + 5000));
        QCOMPARE(loaded.last().at(1).value<PreludeLoader::Source>(), PreludeLoader::Source::Fallback);
        for (const qint64 pid : pidsIn(pids))
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 5000);
    }

    // The machine's a68g is the one the table in the tree was made from.
    void versionOfTheMachinesA68g()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        const A68gVersion version = a68gVersion(QStringLiteral("a68g"));
        QVERIFY(version.isKnown());
        QCOMPARE(version.banner.toUtf8(), a68::generatedPreludeVersion());
        QCOMPARE(a68gVersion(a68g()).number, version.number);
    }

    // The machine's a68g keeps the table in the tree; 3.5.9 gets its own,
    // made once and then read from the cache, which completion, hover and
    // the did-you-mean all read.
    void preludeOfTheA68gInUse()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        QTemporaryDir dir;
        const QString log = dir.filePath("log");
        const QString later = standIn(dir.filePath("359/a68g"), log, "3.5.9");
        const QByteArray program = "BEGIN\n  print(atan3(1.0, 2.0))\nEND\n";
        QDir(PreludeLoader::cacheFolder()).removeRecursively();

        PreludeLoader loader;
        QCOMPARE(load(loader, a68g()), PreludeLoader::Source::Generated);
        QCOMPARE(a68::preludeVersion(), a68::generatedPreludeVersion());
        QVERIFY(!hasIdentifier("atan2") && hasIdentifier("carcsin"));
        const QString before = suggestions(program, "atan3", 2, 9);

        QCOMPARE(load(loader, later), PreludeLoader::Source::Listing);
        QCOMPARE(asked(log), (QStringList{"version", "listing"}));
        QCOMPARE(a68::preludeVersion(), QByteArray("Algol 68 Genie 3.5.9"));
        QVERIFY(hasIdentifier("atan2") && hasIdentifier("i64mach") && !hasIdentifier("carcsin"));
        QCOMPARE(a68::preludeLookup(a68::PreludeKind::Identifier, "atan2").first()->mode,
                 QByteArray("PROC (REAL, REAL) REAL"));
        QVERIFY(!before.contains("atan2"));
        QVERIFY2(suggestions(program, "atan3", 2, 9).split(',').contains("atan2"),
                 qPrintable(suggestions(program, "atan3", 2, 9)));
        const QStringList cached = QDir(PreludeLoader::cacheFolder()).entryList(QDir::Files);
        QCOMPARE(cached.size(), 1);
        QCOMPARE(readAll(PreludeLoader::cacheFolder() + '/' + cached.first()),
                 recordedFile(recordedFolder() + "/prelude.l"));

        // Back to the machine's and to 3.5.9 again: no listing made twice.
        QCOMPARE(load(loader, a68g()), PreludeLoader::Source::Generated);
        QVERIFY(!hasIdentifier("atan2"));
        QCOMPARE(load(loader, later), PreludeLoader::Source::Cache);
        QVERIFY(hasIdentifier("atan2"));
        // The next start reads it from the cache.
        PreludeLoader next;
        QCOMPARE(load(next, later), PreludeLoader::Source::Cache);
        QCOMPARE(asked(log).count("listing"), 1);

        // A cache file cut short is made again.
        QVERIFY(writeFile(PreludeLoader::cacheFolder() + '/' + cached.first(), "Algol 68 Genie 3.5.9\n"));
        PreludeLoader afterDamage;
        QCOMPARE(load(afterDamage, later), PreludeLoader::Source::Listing);
        QCOMPARE(asked(log).count("listing"), 2);
        QVERIFY(hasIdentifier("atan2"));
    }

    // Without an a68g's own prelude, the table in the tree is in use: no
    // system, one that names no version, one whose listing fails or is
    // another version's.
    void fallsBackToTheTableInTheTree_data()
    {
        QTest::addColumn<QByteArray>("listing");  // the stand-in's answer to --preludelisting
        QTest::newRow("no listing written") << QByteArray("exit 1");
        QTest::newRow("another version's listing")
            << QByteArray("echo 'Algol 68 Genie 2.8.4' > \"$(dirname \"$4\")/empty.l\"");
        QTest::newRow("a listing with nothing in it")
            << QByteArray("echo 'Algol 68 Genie 3.5.9' > \"$(dirname \"$4\")/empty.l\"");
    }
    void fallsBackToTheTableInTheTree()
    {
        QFETCH(QByteArray, listing);
        QTemporaryDir dir;
        QDir(PreludeLoader::cacheFolder()).removeRecursively();
        const QString log = dir.filePath("log");
        PreludeLoader loader;
        QVERIFY(PreludeLoader::cacheFolder().startsWith(m_cache.path()));
        QCOMPARE(load(loader, standIn(dir.filePath("359/a68g"), log, "3.5.9")), PreludeLoader::Source::Listing);
        QVERIFY(hasIdentifier("atan2"));
        QDir(PreludeLoader::cacheFolder()).removeRecursively();
        // Another build of 3.5.9 (its --version differs), which fails.
        const QString broken = writeShellScript(
            dir.filePath("broken/a68g"),
            "case \"$1\" in\n--version) echo 'Algol 68 Genie 3.5.9'; echo 'With something else' ;;\n"
            "--preludelisting) " + listing + " ;;\nesac\n");
        QCOMPARE(load(loader, broken), PreludeLoader::Source::Fallback);
        QCOMPARE(a68::preludeVersion(), a68::generatedPreludeVersion());
        QVERIFY(!hasIdentifier("atan2") && hasIdentifier("carcsin"));
        QVERIFY(QDir(PreludeLoader::cacheFolder()).entryList(QDir::Files).isEmpty());

        QCOMPARE(load(loader, QString()), PreludeLoader::Source::Fallback);
        QCOMPARE(load(loader, dir.filePath("none/a68g")), PreludeLoader::Source::Fallback);
        const QString wordless = writeShellScript(dir.filePath("wordless/a68g"), "echo 'some program'\n");
        QCOMPARE(load(loader, wordless), PreludeLoader::Source::Fallback);
    }
};

QTEST_GUILESS_MAIN(TestA68gInUse)
#include "tst_a68ginuse.moc"
