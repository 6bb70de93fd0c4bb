// Running a68g for its prelude listing: shared by makeprelude and the test
// that regenerates the table and compares it with the one in the tree.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The listing a68g writes (empty.l), or empty with `error` set.
inline QByteArray runPreludeListing(const QString& a68g, QString* error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return {};
    }
    QFile program(dir.filePath(QStringLiteral("empty.a68")));
    if (!program.open(QIODevice::WriteOnly) || program.write("\n") != 1) {
        *error = QStringLiteral("cannot write empty.a68");
        return {};
    }
    program.close();
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(a68g, {QStringLiteral("--preludelisting"), QStringLiteral("--moids"), QStringLiteral("--norun"),
                         QStringLiteral("empty.a68")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("%1 did not run: %2").arg(a68g, process.errorString());
        process.kill();
        process.waitForFinished();
        return {};
    }
    QFile listing(dir.filePath(QStringLiteral("empty.l")));
    if (!listing.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 wrote no empty.l").arg(a68g);
        return {};
    }
    return listing.readAll();
}
