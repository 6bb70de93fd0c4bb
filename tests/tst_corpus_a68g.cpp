// The programs of tests/corpus are Algol 68 as a68g reads it: its check
// accepts each without an error (tst_corpus reads them with the lexer).
#include "testutil.h"

#include <QDir>
#include <QProcess>
#include <QTest>

class TestCorpusA68g : public QObject {
    Q_OBJECT

private slots:
    void a68gAccepts_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(ZORVIK_CORPUS_DIR));
        const QStringList names = dir.entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 5);
        for (const QString& name : names)
            QTest::newRow(name.toUtf8().constData()) << dir.filePath(name);
    }

    void a68gAccepts()
    {
        QFETCH(QString, path);
        QVERIFY2(!a68g().isEmpty(), "a68g is not installed");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(a68g(), {QStringLiteral("--check"), path});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray output = process.readAll();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, output.constData());
        QVERIFY2(!output.contains("error"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestCorpusA68g)
#include "tst_corpus_a68g.moc"
