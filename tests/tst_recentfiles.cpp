// The rules of the recent files list: most recent first, each path once, at
// most eight, and what a preferences file may hold made fit to show.
#include "core/recentfiles.h"

#include <QTest>

// Most rules are table rows: a list, the path where one is needed, and the list that must come
// out, which QTEST compares by column name. The lists are plain strings passed in and returned, so
// no row depends on another and the paths need not exist on disk.
class TestRecentFiles : public QObject {
    Q_OBJECT

private slots:
    void withRecentFile_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first file") << QStringList{} << "/a" << QStringList{"/a"};
        QTest::newRow("a new one goes on top") << QStringList{"/a", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
        QTest::newRow("one from the middle moves to the top")
            << QStringList{"/a", "/b", "/c"} << "/b" << QStringList{"/b", "/a", "/c"};
        QTest::newRow("the top one stays") << QStringList{"/a", "/b"} << "/a" << QStringList{"/a", "/b"};
        QTest::newRow("a ninth pushes the oldest off")
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"} << "/9"
            << QStringList{"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
        // The list is full, but /8 only changes its place, so it must not count as a ninth entry
        // and cost /7 its place.
        QTest::newRow("the oldest of eight moves up, none lost")
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"} << "/8"
            << QStringList{"/8", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
        QTest::newRow("names differing in case are two files") << QStringList{"/A"} << "/a" << QStringList{"/a", "/A"};
        QTest::newRow("no path: nothing changes") << QStringList{"/a"} << "" << QStringList{"/a"};
    }
    void withRecentFile()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        // The leading :: is needed: inside the class the bare name would find this slot, which
        // takes no arguments.
        QTEST(::withRecentFile(before, path), "after");
    }

    void withoutRecentFile()
    {
        QCOMPARE(::withoutRecentFile({"/a", "/b", "/c"}, "/b"), (QStringList{"/a", "/c"}));
        // A path that is not in the list leaves the list as it was.
        QCOMPARE(::withoutRecentFile({"/a"}, "/x"), QStringList{"/a"});
    }

    void tidy_data()
    {
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a good list") << QStringList{"/a", "/b"} << QStringList{"/a", "/b"};
        QTest::newRow("empty and relative entries") << QStringList{"", "/a", "b.a68", "12"} << QStringList{"/a"};
        QTest::newRow("repeats keep the first place") << QStringList{"/a", "/b", "/a"} << QStringList{"/a", "/b"};
        // The cut falls on the end, /9 and /10, because the most recent files stand in front.
        QTest::newRow("more than eight")
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"}
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"};
    }
    void tidy()
    {
        QFETCH(QStringList, read);
        QTEST(tidyRecentFiles(read), "shown");
    }
};

// Strings need no window system, so the application object made here is one without a GUI.
QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
