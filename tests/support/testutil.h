// Small helpers shared by the tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QStandardPaths>
#include <QString>

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An sh script at path (its folder made if need be), executable; returns
// the path. Stands in for a68g or another program in the tests.
inline QString writeShellScript(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// Everything under a folder, hidden entries too, by path relative to it:
// a file with its bytes, a folder as "<folder>". Compared before and after,
// it shows what a command left behind.
inline QMap<QString, QByteArray> folderSnapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[QDir(root).relativeFilePath(path)] = it.fileInfo().isDir() ? QByteArray("<folder>") : readAll(path);
    }
    return entries;
}

// The process ids a stand-in wrote to a file, one a line.
inline QList<qint64> pidsIn(const QString& file)
{
    QList<qint64> pids;
    for (const QByteArray& line : readAll(file).split('\n'))
        if (line.trimmed().toLongLong() > 0)
            pids << line.trimmed().toLongLong();
    return pids;
}

// PATH for a test's scope: folders of the test's own, so that what the IDE
// finds there (a stand-in a68g, or no a68g at all) is the test's choice.
class ScopedPath {
public:
    explicit ScopedPath(const QString& folders) : m_old(qgetenv("PATH")) { qputenv("PATH", folders.toLocal8Bit()); }
    ~ScopedPath() { qputenv("PATH", m_old); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    QByteArray m_old;
};

inline QString a68g()
{
    return QStandardPaths::findExecutable(QStringLiteral("a68g"));
}

// Whether a process runs; a zombie (nobody reaped it yet) does not.
inline bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) != "Z";
}
