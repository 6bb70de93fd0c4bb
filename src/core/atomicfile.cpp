#include "core/atomicfile.h"

#include "core/backgroundstep.h"
#include "core/commanderror.h"
#include "core/progress.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

void syncToDisk(int fd)
{
#ifdef Q_OS_WIN
    _commit(fd);
#else
    ::fsync(fd);
#endif
}

}  // namespace

AtomicFile::AtomicFile(const QString& path) : m_path(path), m_file(path)
{
    if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly))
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
        const int fd = m_file.handle();
        BackgroundStep sync([fd] { syncToDisk(fd); });
        if (!sync.wait(progress))
            throw WorkCancelled();  // the sync's end is waited for on the way out
    }
    if (!m_file.commit())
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
