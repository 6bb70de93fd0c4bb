#include "core/privatefolder.h"

#include "core/ownerfolder.h"
#include "core/processidentity.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// A file of the user's, not a link: where others may write, the name may
// have been taken by someone else's file since it was registered.
bool isOwnRegularFile(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid();
#else
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
#endif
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
        if (QFileInfo(path).isAbsolute() && isOwnRegularFile(path))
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

OutsideEntry::OutsideEntry(const QString& path)
{
    QString own;
    try {
        own = privateFolder();
    } catch (...) {
        return;
    }
    QTemporaryFile entry(own + QLatin1Char('/') + QLatin1String(EntryPrefix) + QStringLiteral("XXXXXX"));
    entry.setAutoRemove(false);
    const QByteArray name = path.toUtf8();
    if (!entry.open() || entry.write(name) != name.size() || !entry.flush()) {
        entry.remove();
        return;
    }
    m_entry = entry.fileName();
}

OutsideEntry::~OutsideEntry()
{
    if (!m_entry.isEmpty())
        QFile::remove(m_entry);
}

RegisteredFile::RegisteredFile(const QString& folder, const QString& prefix, const QString& suffix)
{
    for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
        const QString path = QDir(folder).absoluteFilePath(prefix + randomFileTag() + suffix);
        // The entry first: a kill at any point after leaves nothing unknown.
        auto entry = std::make_unique<OutsideEntry>(path);
        if (!entry->isValid())
            return;  // unregistered, it would outlive a kill: none is made
        switch (m_file.create(path, NewFile::OwnerOnly)) {
        case NewFile::Made::Yes:
            m_path = path;
            m_entry = std::move(entry);
            break;
        case NewFile::Made::Taken: break;  // someone's name: try another
        case NewFile::Made::Refused: return;  // the folder takes no file
        }
    }
}

RegisteredFile::~RegisteredFile()
{
    m_file.close();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

bool RegisteredFile::writeAll(QByteArrayView bytes)
{
    const bool written = m_file.isOpen() && m_file.write(bytes);
    m_file.close();
    return written;
}
