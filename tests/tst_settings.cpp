// The settings file: reading rules, the written form, and the file layer.
#include "asuser.h"
#include "core/commanderror.h"
#include "core/settingsfile.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the settings text from both sides. The parse rows fix what parseSettings makes of raw
// bytes, the format test fixes the bytes going out, and the remaining tests take both through
// a68.ini in a temporary folder. There a missing file gives an empty optional, while a file that
// exists but can't be read, or a folder that can't be written to, throws CommandError.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QString>("folder");

        QTest::newRow("CR LF") << QByteArray("/usr/bin/a68g\r\n/home/u\r\n") << "/usr/bin/a68g" << "/home/u";
        QTest::newRow("LF") << QByteArray("/usr/bin/a68g\n/home/u\n") << "/usr/bin/a68g" << "/home/u";
        QTest::newRow("lone CR") << QByteArray("/usr/bin/a68g\r/home/u\r") << "/usr/bin/a68g" << "/home/u";
        QTest::newRow("spaces and tab around") << QByteArray(" \t/usr/bin/a68g  \r\n\t/home/u \r\n")
                                               << "/usr/bin/a68g" << "/home/u";
        // Characters below the space go from both ends, but 0x7f stays and so shields nothing
        // before it. The literal is split after \x1f because a, 6 and 8 are hex digits and would
        // otherwise be read as part of the escape.
        QTest::newRow("control characters trimmed") << QByteArray("\x01\x1f" "a68g\x7f\x02\r\n")
                                                    << "a68g\x7f" << "";
        QTest::newRow("inner spaces kept") << QByteArray("C:\\Program Files\\a68g.exe\r\n")
                                           << "C:\\Program Files\\a68g.exe" << "";
        QTest::newRow("one line, no line end") << QByteArray("/usr/bin/a68g") << "/usr/bin/a68g" << "";
        QTest::newRow("empty file") << QByteArray() << "" << "";
        QTest::newRow("empty first line, folder used") << QByteArray("\r\n/home/u\r\n") << "" << "/home/u";
        QTest::newRow("third line ignored") << QByteArray("a\r\nb\r\nc\r\n") << "a" << "b";
        QTest::newRow("Ctrl-Z ends the file") << QByteArray("a68g\x1a\r\n/home/u\r\n") << "a68g" << "";
        QTest::newRow("Ctrl-Z on line 2") << QByteArray("a68g\r\n/ho\x1ame\r\n") << "a68g" << "/ho";
        // The lines here are "a", an empty one and "b", so the folder is empty and "b" falls on
        // the ignored third line.
        QTest::newRow("CR CR is two lines") << QByteArray("a\r\rb") << "a" << "";
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << "a" << "";
        QTest::newRow("UTF-8 path") << QByteArray("/home/j\xc3\xb6rg/a68g\r\n") << QString::fromUtf8("/home/j\xc3\xb6rg/a68g") << "";
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        const Settings s = parseSettings(bytes);
        QTEST(s.a68Compiler, "compiler");
        QTEST(s.initialUserDir, "folder");
    }

    void formatIsTwoLinesWithCrLf()
    {
        // Spaces are written as given, although parseSettings would trim them on the way back, so
        // such a value doesn't survive a round trip unchanged.
        QCOMPARE(formatSettings(" /opt/a68g ", QString()), QByteArray(" /opt/a68g \r\n\r\n"));
        QCOMPARE(formatSettings("/opt/a68g", "/home/u"), QByteArray("/opt/a68g\r\n/home/u\r\n"));
        // An empty line 2 reads back as a missing one.
        QCOMPARE(parseSettings(formatSettings("x", QString())).initialUserDir, QString());
    }

    void readWriteInFolder()
    {
        QTemporaryDir dir;
        QVERIFY(!readSettingsFile(dir.path()).has_value());
        writeSettingsFile(dir.path(), "/usr/bin/a68g", "/w");
        QFile f(dir.filePath("a68.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw bytes are compared before reading back, since a fault shared by writer and
        // reader would cancel out in a round trip.
        QCOMPARE(f.readAll(), QByteArray("/usr/bin/a68g\r\n/w\r\n"));
        const auto s = readSettingsFile(dir.path());
        QVERIFY(s.has_value());
        QCOMPARE(s->a68Compiler, QString("/usr/bin/a68g"));
    }

    void folderNamedLikeTheFileDoesNotCount()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("a68.ini"));
        QVERIFY(!readSettingsFile(dir.path()).has_value());
    }

    void unreadableFileIsAnError()
    {
        // Permission bits don't stop root from reading, so the check means something only for an
        // ordinary user.
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        writeSettingsFile(dir.path(), "x", "y");
        // Write permission alone leaves the file in place but unreadable, which must not pass for
        // a missing file.
        QFile::setPermissions(dir.filePath("a68.ini"), QFileDevice::WriteOwner);
        QVERIFY_THROWS_EXCEPTION(CommandError, readSettingsFile(dir.path()));
    }

    void writeToMissingFolderIsAnError()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(CommandError, writeSettingsFile(dir.filePath("missing"), "x", "y"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
