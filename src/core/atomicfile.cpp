#include "core/atomicfile.h"

#include "core/backgroundstep.h"
#include "core/commanderror.h"
#include "core/progress.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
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
    // The last buffered bytes reach the file in commit's flush; for a file
    // written in place not every Qt version reports that flush's failure.
    // Flushed first, it is heard.
    if (!m_file.flush() || !m_file.commit())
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
