// The programs of tests/corpus are Algol 68 as a68g reads it: its check
// accepts each without an error (tst_corpus reads them with the lexer).
#include "corpusrows.h"
#include "testutil.h"

#include <QProcess>
#include <QTest>

class TestCorpusA68g : public QObject {
    Q_OBJECT

private slots:
    void a68gAccepts_data()
    {
        addCorpusRows();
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
