// The IDE's preferences file: what is read back, and that nothing in or
// about the file makes reading fail.
#include "asuser.h"
#include "core/preferences.h"
#include "testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    // Sets each field to something other than its default, so a reader that falls back to the
    // defaults cannot pass.
    void writtenPreferencesReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("deeper/zorvik.conf");  // the folder is made
        Preferences p;
        p.algol68Highlighting = true;
        p.checkAsYouType = false;
        p.recentFiles = QStringList{"/a/x.a68"};
        QVERIFY(writePreferences(file, p));
        QVERIFY(readPreferences(file) == p);
    }

    // Each of these gives the defaults. The text size, the window's place and
    // size and the split are never taken from the file, an older version's
    // included: the IDE starts with the same ones every time.
    void badFilesGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");  // null: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80", 10);
        QTest::newRow("an older text size") << QByteArray("[editor]\nfontSize=15\n");
        QTest::newRow("an older window and split")
            << QByteArray("[window]\ngeometry=@ByteArray(\x01\xd9\xd0)\nsplitter=@ByteArray(split)\n");
        QTest::newRow("unknown keys") << QByteArray("[other]\nx=1\n[editor]\nfoo=bar\n");
    }
    // Only a null array means that no file is written; the one made from "" is empty but not null,
    // so that row does get a file of zero bytes.
    void badFilesGiveDefaults()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        if (!contents.isNull())
            QVERIFY(writeFile(file, contents));
        QVERIFY(readPreferences(file) == Preferences());
    }

    void recentFilesReadBack_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("recentFiles");
        QTest::newRow("a list") << QByteArray("[files]\nrecent=/a/x.a68, /b c/y.a68\n")
                                << QStringList{"/a/x.a68", "/b c/y.a68"};
        // Without a comma QSettings returns a plain string instead of a list; it must still come
        // back as a list of one.
        QTest::newRow("one path") << QByteArray("[files]\nrecent=/a/x.a68\n") << QStringList{"/a/x.a68"};
        QTest::newRow("a number") << QByteArray("[files]\nrecent=12\n") << QStringList{};
        // Only absolute paths are kept: "x.a68" and the blank entry go, "/y.a68" stays.
        QTest::newRow("relative and empty entries") << QByteArray("[files]\nrecent=x.a68, , /y.a68\n")
                                                    << QStringList{"/y.a68"};
        // The second "/1" is dropped, which leaves nine different paths, and the list ends after
        // eight, so "/9" is lost.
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
        QTEST(readPreferences(file).recentFiles, "recentFiles");
    }

    // A comma separates entries in the file and a quote encloses them, so paths that contain
    // either, or letters beyond ASCII, have to be escaped on writing to come back whole.
    void recentFilesWrittenReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        Preferences p;
        p.recentFiles = QStringList{"/with, comma/a.a68", "/with \"quote\"/b.a68", "/ünï cödé/c.a68"};
        QVERIFY(writePreferences(file, p));
        QCOMPARE(readPreferences(file).recentFiles, p.recentFiles);
        // An empty list has to replace the three paths already in the file rather than leave them
        // there.
        p.recentFiles.clear();
        QVERIFY(writePreferences(file, p));
        QCOMPARE(readPreferences(file).recentFiles, QStringList{});
    }

    void unreadableFileGivesDefaults()
    {
        // The write-only permission set below would not keep root from reading the file.
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        // Written as bytes: QSettings would keep what it wrote in memory.
        QVERIFY(writeFile(file, "[editor]\nfontSize=15\n[files]\nrecent=/a.a68\n"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QVERIFY(readPreferences(file) == Preferences());
    }

    void aFolderInTheFilesPlace()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        // Makes a folder with the very name of the file. Reading then gives the defaults, and
        // writing has to report its failure by returning false.
        QVERIFY(QDir().mkpath(file));
        QVERIFY(readPreferences(file) == Preferences());
        QVERIFY(!writePreferences(file, Preferences()));
    }

    void theFileLivesInTheUsersConfigurationFolder()
    {
        // The variable belongs to the whole process, so its value is kept here and put back for
        // the tests that follow.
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
    void checkAsYouType() { flipAndReadBack(&Preferences::checkAsYouType, &Preferences::completeAsYouType); }

    // Completing as you type is on unless the file says "false", and apart
    // from checking as you type.
    void completeAsYouType_data()
    {
        QTest::addColumn<QByteArray>("contents");  // null: no file at all
        QTest::addColumn<bool>("on");
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("switched off") << QByteArray("[editor]\ncompleteAsYouType=false\n") << false;
        QTest::newRow("checking off, completing on") << QByteArray("[check]\nasYouType=false\n") << true;
        QTest::newRow("not a truth value") << QByteArray("[editor]\ncompleteAsYouType=yes\n") << true;
    }
    void completeAsYouType() { flipAndReadBack(&Preferences::completeAsYouType, &Preferences::checkAsYouType); }

    // The output pane's width and the debugger's breakpoints read back; a
    // broken value gives the default, and the list of files stays bounded.
    void paneWidthAndBreakpoints_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lines");  // of /a/p.a68
        QTest::newRow("none") << QByteArray("") << 0 << QList<int>{};
        QTest::newRow("both kept")
            << QByteArray("[output]\npaneWidth=320\n[debug]\nbreakpoints=3 7|/a/p.a68, 2|/b/q.a68\n") << 320
            << QList<int>{3, 7};
        QTest::newRow("a width out of reason, lines with junk")
            << QByteArray("[output]\npaneWidth=-4\n[debug]\nbreakpoints=x 0 5 5 -2|/a/p.a68\n") << 0
            << QList<int>{5};
        QTest::newRow("a path with a bar in it") << QByteArray("[debug]\nbreakpoints=9|/a/p.a68\n") << 0
                                                 << QList<int>{9};
    }
    void paneWidthAndBreakpoints()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        QVERIFY(writeFile(file, contents));
        Preferences p = readPreferences(file);
        QTEST(p.outputPaneWidth, "width");
        QTEST(breakpointsOf(p, "/a/p.a68"), "lines");
        setBreakpointsOf(p, "/c/with|bar.a68", {4, 1});
        for (int i = 0; i < BreakpointFilesMax + 5; ++i)
            setBreakpointsOf(p, QStringLiteral("/many/%1.a68").arg(i), {1});
        setBreakpointsOf(p, "/c/with|bar.a68", {2});
        QVERIFY(writePreferences(file, p));
        const Preferences back = readPreferences(file);
        QCOMPARE(back.breakpoints.size(), BreakpointFilesMax);
        QCOMPARE(breakpointsOf(back, "/c/with|bar.a68"), QList<int>{2});
        QCOMPARE(breakpointsOf(back, "/many/0.a68"), QList<int>{});
        setBreakpointsOf(p, "/c/with|bar.a68", {});
        QCOMPARE(breakpointsOf(p, "/c/with|bar.a68"), QList<int>{});
    }

    // The room under the editor the user made, for the pane alone and for
    // the debugger's views: each size read back on its own; a broken one is
    // none (the IDE's own then), and none is written as none.
    void paneSizes_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QList<int>>("sizes");  // pane width, pane height, views width, views height
        QTest::newRow("none") << QByteArray("") << QList<int>{0, 0, 0, 0};
        QTest::newRow("all four")
            << QByteArray("[output]\npaneWidth=320\npaneHeight=260\n[debug]\nviewsWidth=370\nviewsHeight=300\n")
            << QList<int>{320, 260, 370, 300};
        QTest::newRow("broken ones are none")
            << QByteArray("[output]\npaneWidth=wide\npaneHeight=0\n[debug]\nviewsWidth=-5\nviewsHeight=999999\n")
            << QList<int>{0, 0, 0, 0};
        QTest::newRow("the height alone") << QByteArray("[output]\npaneHeight=250\n") << QList<int>{0, 250, 0, 0};
    }
    void paneSizes()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QList<int>, sizes);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        QVERIFY(writeFile(file, contents));
        const auto read = [](const Preferences& p) {
            return QList<int>{p.outputPaneWidth, p.outputPaneHeight, p.debugViewsWidth, p.debugViewsHeight};
        };
        const Preferences p = readPreferences(file);
        QCOMPARE(read(p), sizes);
        const QString fresh = dir.filePath("fresh.conf");
        QVERIFY(writePreferences(fresh, p));
        QCOMPARE(read(readPreferences(fresh)), sizes);
        QCOMPARE(readAll(fresh).contains("viewsWidth"), sizes[2] > 0);
    }

private:
    // One choice read from the row's file ("on"), flipped, written and read
    // back; the other choice stays as it was.
    void flipAndReadBack(bool Preferences::*choice, bool Preferences::*other)
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString file = dir.filePath("zorvik.conf");
        if (!contents.isNull())
            QVERIFY(writeFile(file, contents));
        Preferences p = readPreferences(file);
        QTEST(p.*choice, "on");
        p.*choice = !(p.*choice);
        QVERIFY(writePreferences(file, p));
        QCOMPARE(readPreferences(file).*choice, p.*choice);
        QCOMPARE(readPreferences(file).*other, p.*other);
    }
};

// No widgets are involved, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
