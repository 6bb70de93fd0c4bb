#include "toolchain/privatefolder.h"

#include "core/ownerfolder.h"
#include "document/processidentity.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

constexpr char FolderPrefix[] = "ide-";
constexpr char EntryPrefix[] = "outside-";

// The boot, short: enough to tell one from the next.
QString bootTag(const QByteArray& bootId)
{
    if (bootId.isEmpty())
        return QStringLiteral("0");
    return QString::fromLatin1(QCryptographicHash::hash(bootId, QCryptographicHash::Sha1).toHex().left(12));
}

// Whether the process a folder is named after still runs; a name that is
// not one of these counts as running, and stays.
bool ownerRuns(const QString& name)
{
    if (!name.startsWith(QLatin1String(FolderPrefix)))
        return true;
    const QStringList parts = name.mid(int(qstrlen(FolderPrefix))).split(QLatin1Char('-'));
    bool pidOk = false;
    bool ticksOk = false;
    ProcessIdentity owner;
    owner.pid = parts.value(0).toLongLong(&pidOk);
    owner.startTicks = parts.value(1).toLongLong(&ticksOk);
    if (parts.size() != 3 || !pidOk || !ticksOk || owner.pid <= 0)
        return true;
    if (parts[2] != bootTag(currentProcess().bootId))
        return false;  // another boot: every process of it has gone
    return isRunning(owner);
}

// The files a folder's process registered outside it.
void removeRegistered(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QLatin1String(EntryPrefix) + QLatin1Char('*')}, QDir::Files)) {
        QFile entry(dir.filePath(name));
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        const QString path = QString::fromUtf8(entry.readAll());
        const QFileInfo info(path);
        if (info.isAbsolute() && info.isFile() && !info.isSymLink())
            QFile::remove(path);
    }
}

void removeFolder(const QString& folder)
{
    removeRegistered(folder);
    QDir(folder).removeRecursively();
}

}  // namespace

// ide-<pid>-<start ticks>-<boot>
QString privateFolderName(const ProcessIdentity& process)
{
    return QLatin1String(FolderPrefix)
        + QStringLiteral("%1-%2-%3").arg(process.pid).arg(process.startTicks).arg(bootTag(process.bootId));
}

QString privateRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime) + QStringLiteral("/zorvik");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zorvik");
}

QString privateFolder()
{
    const QString root = privateRoot();
    makeOwnerOnlyFolder(root);
    const QString folder = root + QLatin1Char('/') + privateFolderName(currentProcess());
    makeOwnerOnlyFolder(folder);
    // Whatever ends the program normally, the window closed or the check
    // of the command line done, ends the application object too.
    static const bool removedAtEnd = [] {
        qAddPostRoutine(removePrivateFolder);
        return true;
    }();
    Q_UNUSED(removedAtEnd);
    return folder;
}

void removePrivateFolder()
{
    const QString folder = privateRoot() + QLatin1Char('/') + privateFolderName(currentProcess());
    if (QFileInfo(folder).isDir())
        removeFolder(folder);
}

void cleanPrivateLeftovers()
{
    const QDir root(privateRoot());
    for (const QString& name : root.entryList({QLatin1String(FolderPrefix) + QLatin1Char('*')},
                                              QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (!ownerRuns(name))
            removeFolder(root.filePath(name));
}

RegisteredFile::RegisteredFile(const QString& folder, const QString& prefix, const QString& suffix)
{
    QString own;
    try {
        own = privateFolder();
    } catch (...) {
        return;  // unregistered, it would outlive a kill: none is made
    }
    for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
        QString random;
        for (int i = 0; i < 10; ++i)
            random += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)]);
        const QString path = QDir(folder).absoluteFilePath(prefix + random + suffix);
        // The entry first: a kill at any point after leaves nothing unknown.
        QTemporaryFile entry(own + QLatin1Char('/') + QLatin1String(EntryPrefix) + QStringLiteral("XXXXXX"));
        entry.setAutoRemove(false);
        if (!entry.open() || entry.write(path.toUtf8()) != path.toUtf8().size() || !entry.flush()) {
            entry.remove();
            return;
        }
        entry.close();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_path = path;
            m_entry = entry.fileName();
        } else {
            // Taken, or the folder takes no file: the entry must not name it.
            entry.remove();
            if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
                return;
        }
    }
}

RegisteredFile::~RegisteredFile()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    QFile::remove(m_entry);
}
