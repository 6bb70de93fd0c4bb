// The prelude table in the tree is what the installed a68g gives: the table
// regenerated from its listing, compared line by line.
#include "preludelisting.h"
#include "text/a68prelude.h"

#include <QtTest>

class TestA68PreludeA68g : public QObject {
    Q_OBJECT

private slots:
    void tableMatchesInstalledA68g();
};

void TestA68PreludeA68g::tableMatchesInstalledA68g()
{
    QString error;
    const QByteArray listing = runPreludeListing(QStringLiteral("a68g"), &error);
    QVERIFY2(!listing.isEmpty(), qPrintable(error));
    const QByteArray regenerated = a68::formatPreludeTable(a68::parsePreludeListing(listing));
    QFile kept(QStringLiteral(ZORVIK_PRELUDE_TABLE));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QList<QByteArray> keptLines = kept.readAll().split('\n');
    const QList<QByteArray> newLines = regenerated.split('\n');
    for (qsizetype i = 0; i < qMin(keptLines.size(), newLines.size()); ++i)
        QCOMPARE(keptLines[i], newLines[i]);
    QCOMPARE(keptLines.size(), newLines.size());
    // And what the library was built with is that file, made from the
    // version it says.
    QCOMPARE(qsizetype(a68::preludeTable().size()), qsizetype(newLines.size() - 3));
    QCOMPARE(a68::generatedPreludeVersion(), a68::parsePreludeListing(listing).version);
}

QTEST_GUILESS_MAIN(TestA68PreludeA68g)
#include "tst_a68prelude_a68g.moc"
