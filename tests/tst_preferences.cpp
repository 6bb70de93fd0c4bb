// The IDE's preferences file: what is read back, and that nothing in or
// about the file makes reading fail.
#include "asuser.h"
#include "core/preferences.h"
#include "testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int FontMin = 8;
constexpr int FontMax = 22;

}  // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void writtenPreferencesReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("deeper/zorvik.conf");  // the folder is made
        Preferences p;
        p.fontSize = 17;
        p.windowGeometry = QByteArray("\x01\x02\xd9\xd0geometry\0bytes", 18);
        p.splitterState = "split";
        p.algol68Highlighting = true;
        QVERIFY(writePreferences(file, p));
        QVERIFY(readPreferences(file, FontMin, FontMax) == p);
    }

    // Each of these gives the defaults, or the default for the value that is wrong.
    void badFilesGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");  // null: no file at all
        QTest::addColumn<int>("fontSize");
        QTest::newRow("no file") << QByteArray() << Preferences::DefaultFontSize;
        QTest::newRow("empty file") << QByteArray("") << Preferences::DefaultFontSize;
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80", 10) << Preferences::DefaultFontSize;
        QTest::newRow("font size not a number") << QByteArray("[editor]\nfontSize=big\n") << Preferences::DefaultFontSize;
        QTest::newRow("font size too large") << QByteArray("[editor]\nfontSize=23\n") << Preferences::DefaultFontSize;
        QTest::newRow("font size too small") << QByteArray("[editor]\nfontSize=7\n") << Preferences::DefaultFontSize;
        QTest::newRow("font size at the top") << QByteArray("[editor]\nfontSize=22\n") << 22;
        QTest::newRow("unknown keys beside a good one")
            << QByteArray("[other]\nx=1\n[editor]\nfontSize=9\nfoo=bar\n") << 9;
    }
    void badFilesGiveDefaults()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        if (!contents.isNull())
            QVERIFY(writeFile(file, contents));
        const Preferences p = readPreferences(file, FontMin, FontMax);
        QTEST(p.fontSize, "fontSize");
    }

    void recentFilesReadBack_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("recentFiles");
        QTest::newRow("a list") << QByteArray("[files]\nrecent=/a/x.a68, /b c/y.a68\n")
                                << QStringList{"/a/x.a68", "/b c/y.a68"};
        QTest::newRow("one path") << QByteArray("[files]\nrecent=/a/x.a68\n") << QStringList{"/a/x.a68"};
        QTest::newRow("a number") << QByteArray("[files]\nrecent=12\n") << QStringList{};
        QTest::newRow("relative and empty entries") << QByteArray("[files]\nrecent=x.a68, , /y.a68\n")
                                                    << QStringList{"/y.a68"};
        QTest::newRow("ten, repeated") << QByteArray("[files]\nrecent=/1,/1,/2,/3,/4,/5,/6,/7,/8,/9\n")
                                       << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"};
        QTest::newRow("bytes") << QByteArray("[files]\nrecent=@ByteArray(\x01\x02)\n") << QStringList{};
    }
    void recentFilesReadBack()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        QVERIFY(writeFile(file, contents));
        QTEST(readPreferences(file, FontMin, FontMax).recentFiles, "recentFiles");
    }

    void recentFilesWrittenReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        Preferences p;
        p.recentFiles = QStringList{"/with, comma/a.a68", "/with \"quote\"/b.a68", "/ünï cödé/c.a68"};
        QVERIFY(writePreferences(file, p));
        QCOMPARE(readPreferences(file, FontMin, FontMax).recentFiles, p.recentFiles);
        p.recentFiles.clear();
        QVERIFY(writePreferences(file, p));
        QCOMPARE(readPreferences(file, FontMin, FontMax).recentFiles, QStringList{});
    }

    void unreadableFileGivesDefaults()
    {
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        // Written as bytes: QSettings would keep what it wrote in memory.
        QVERIFY(writeFile(file, "[editor]\nfontSize=15\n[files]\nrecent=/a.a68\n"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QVERIFY(readPreferences(file, FontMin, FontMax) == Preferences());
    }

    void aFolderInTheFilesPlace()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        QVERIFY(QDir().mkpath(file));
        QVERIFY(readPreferences(file, FontMin, FontMax) == Preferences());
        QVERIFY(!writePreferences(file, Preferences()));
    }

    void theFileLivesInTheUsersConfigurationFolder()
    {
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/somewhere/config");
        QCOMPARE(preferencesFile(), QString("/somewhere/config/zorvik/zorvik.conf"));
        qputenv("XDG_CONFIG_HOME", old);
    }

    // Checking as you type is on unless the file says "false".
    void checkAsYouType_data()
    {
        QTest::addColumn<QByteArray>("contents");  // null: no file at all
        QTest::addColumn<bool>("on");
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("switched off") << QByteArray("[check]\nasYouType=false\n") << false;
        QTest::newRow("switched on") << QByteArray("[check]\nasYouType=true\n") << true;
        QTest::newRow("not a truth value") << QByteArray("[check]\nasYouType=maybe\n") << true;
        QTest::newRow("a number") << QByteArray("[check]\nasYouType=0\n") << true;
    }
    void checkAsYouType()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        if (!contents.isNull())
            QVERIFY(writeFile(file, contents));
        Preferences p = readPreferences(file, FontMin, FontMax);
        QTEST(p.checkAsYouType, "on");
        p.checkAsYouType = !p.checkAsYouType;
        QVERIFY(writePreferences(file, p));
        QCOMPARE(readPreferences(file, FontMin, FontMax).checkAsYouType, p.checkAsYouType);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
