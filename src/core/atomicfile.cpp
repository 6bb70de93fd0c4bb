#include "core/atomicfile.h"

#include "core/commanderror.h"

#include <QDir>

AtomicFile::AtomicFile(const QString& path) : m_path(path), m_file(path)
{
    // Only where the temporary file is refused for want of permission
    // (EACCES): every other failure stays a failure.
    m_file.setDirectWriteFallback(true);
    if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly))
        fail();
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

void AtomicFile::commit()
{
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
