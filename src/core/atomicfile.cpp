#include "core/atomicfile.h"

#include "core/backgroundstep.h"
#include "core/commanderror.h"
#include "core/progress.h"

#include <QDir>
#include <QFile>

#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A descriptor of the file's own, which a sync can go on with after the
// file was given up.
int duplicate(int fd)
{
#ifdef Q_OS_WIN
    return _dup(fd);
#else
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
#endif
}

void syncAndClose(int fd)
{
#ifdef Q_OS_WIN
    _commit(fd);
    _close(fd);
#else
    ::fsync(fd);
    ::close(fd);
#endif
}

int openReplaced(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return -1;
#else
    // A regular file only: opening anything else may do something.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

void closeAside(int fd)
{
#ifndef Q_OS_WIN
    if (fd >= 0)
        std::thread([fd] { ::close(fd); }).detach();
#else
    Q_UNUSED(fd);
#endif
}

}  // namespace

AtomicFile::AtomicFile(const QString& path, FileAccess access) : m_path(path), m_file(path)
{
    // Only where the temporary file is refused for want of permission
    // (EACCES): every other failure stays a failure.
    m_file.setDirectWriteFallback(true);
    if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly))
        fail();
    // Set on the new file before any byte is in it; the rename keeps it.
    if (access == FileAccess::OwnerOnly && !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

void AtomicFile::commit(Progress* progress)
{
    if (progress) {
        // The commit syncs too, but in one call; done first, its own is quick.
        if (!m_file.flush())
            fail();
        const int own = duplicate(m_file.handle());
        if (own >= 0) {
            BackgroundStep sync([own] { syncAndClose(own); });
            if (!sync.wait(progress)) {
                // The temporary file goes; the disk may finish with it alone.
                sync.letGo();
                throw WorkCancelled();
            }
        }
    }
    // The file replaced is freed, with its pages in the cache, when its last
    // name or descriptor goes: for a large one, tens of milliseconds. A
    // descriptor of it kept through the rename moves that off this thread.
    const int replaced = progress ? openReplaced(m_path) : -1;
    // The last buffered bytes reach the file in commit's flush; for a file
    // written in place not every Qt version reports that flush's failure.
    // Flushed first, it is heard.
    const bool committed = m_file.flush() && m_file.commit();
    closeAside(replaced);
    if (!committed)
        fail();
}

void AtomicFile::fail()
{
    m_file.cancelWriting();
    throw unableToCreate(QDir::toNativeSeparators(m_path));
}

void writeFileAtomically(const QString& path, QByteArrayView bytes)
{
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}
