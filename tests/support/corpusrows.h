// The whole programs of tests/corpus, one row of a data table each (the
// column "path"); tests that read them get ZORVIK_CORPUS_DIR from CMake.
#pragma once

#include <QDir>
#include <QTest>

inline void addCorpusRows()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(ZORVIK_CORPUS_DIR));
    const QStringList names = dir.entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name);
    QVERIFY(names.size() >= 5);
    for (const QString& name : names)
        QTest::newRow(name.toUtf8().constData()) << dir.filePath(name);
}
