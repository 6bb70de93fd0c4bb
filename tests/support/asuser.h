// Rows that need an ordinary user: root ignores file permissions, so a
// read-only file or folder stops only an ordinary user. When the tests run as
// root (as CI does), such a row runs its work in a child process: this same
// test program, copied where anyone may run it, started as the user nobody
// for just this function and row.
//
//   void saveIntoReadOnlyFolder()
//   {
//       if (!asOrdinaryUser())
//           return;  // root: the row ran as nobody, and its result is this one's
//       ... the row's work, as an ordinary user ...
//   }
//
// The child makes its own temporary folders, so they belong to nobody too.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

inline bool asOrdinaryUser()
{
#ifdef Q_OS_WIN
    return true;
#else
    if (::geteuid() != 0)
        return true;
    // The build folder may lie below a folder that only root may enter.
    QTemporaryDir bin(QStringLiteral("/tmp/zorvik-as-nobody-XXXXXX"));
    const QString copy = bin.filePath(QStringLiteral("test"));
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy)
        || !QFile::setPermissions(bin.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup)
        || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                        | QFile::ReadGroup | QFile::ExeGroup)) {
        QTest::qFail("cannot copy the test program for the user nobody", __FILE__, __LINE__);
        return false;
    }
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromLocal8Bit(QTest::currentDataTag());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QStringLiteral("/tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));  // the parent's may be root's own
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), bin.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), bin.filePath(QStringLiteral("state")));
    // The IDE's private working folder: the parent's runtime folder is its user's own.
    // nobody makes it (in /tmp); it goes once the child has ended.
    const QString cache = bin.path() + QStringLiteral("-cache");
    struct RemoveCache {
        QString path;
        ~RemoveCache() { QDir(path).removeRecursively(); }
    } removeCache{cache};
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), QStringLiteral("--"), copy, row});
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("as the user nobody, %1 failed:\n%2")
                                    .arg(row, QString::fromLocal8Bit(child.readAll()))),
                     __FILE__, __LINE__);
    return false;
#endif
}
