#include "core/atomicfile.h"

#include "core/commanderror.h"

#include <QDir>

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

void AtomicFile::commit()
{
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
