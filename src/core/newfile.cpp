/*
 * Creates a file exclusively and then works on it through its descriptor alone. create() or
 * adopt() supplies the descriptor, write(), sync() and setMode() use it, and close() or the
 * destructor gives it up. Success does not reset m_error, so error() is worth reading only right
 * after a failure.
 */
#include "core/newfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString randomFileTag()
{
    QString tag;
    // bounded(36) yields 0 to 35, an index for each of the 26 letters and 10 digits.
    for (int i = 0; i < 10; ++i)
        tag += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)]);
    return tag;
}

NewFile::~NewFile()
{
    close();
}

NewFile::Made NewFile::create(const QString& path, int mode)
{
    close();
    m_path = path;
#ifdef Q_OS_WIN
    m_fd = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD);
#else
    // O_EXCL with O_CREAT fails on any name that is there, a link among
    // them, and never follows one; O_NOFOLLOW says so twice.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  mode_t(mode));
#endif
    if (m_fd >= 0)
        return Made::Yes;
    m_error = errno;
    return m_error == EEXIST ? Made::Taken : Made::Refused;
}

void NewFile::adopt(int fd, const QString& path)
{
    // The descriptor held so far is closed first, so `fd` must not be that same one.
    close();
    m_fd = fd;
    m_path = path;
}

bool NewFile::write(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    // One call may take fewer bytes than asked, so the loop moves on by n. Each request stops at
    // 2^30 bytes, which fits the int that _write returns.
    while (left > 0) {
        if (m_fd < 0)
            return false;
#ifdef Q_OS_WIN
        const int n = ::_write(m_fd, data, unsigned(qMin<qsizetype>(left, 1 << 30)));
#else
        const ssize_t n = ::write(m_fd, data, size_t(qMin<qsizetype>(left, 1 << 30)));
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

bool NewFile::sync()
{
#ifdef Q_OS_WIN
    const bool ok = m_fd >= 0 && ::_commit(m_fd) == 0;
#else
    const bool ok = m_fd >= 0 && ::fsync(m_fd) == 0;
#endif
    if (!ok)
        m_error = errno;
    return ok;
}

bool NewFile::setMode(int mode)
{
#ifdef Q_OS_WIN
    Q_UNUSED(mode);
    return m_fd >= 0;
#else
    const bool ok = m_fd >= 0 && ::fchmod(m_fd, mode_t(mode)) == 0;
    if (!ok)
        m_error = errno;
    return ok;
#endif
}

void NewFile::close()
{
    if (m_fd < 0)
        return;
#ifdef Q_OS_WIN
    ::_close(m_fd);
#else
    ::close(m_fd);
#endif
    // Marks the object empty, so a second close(), such as the destructor's, cannot hit a reused
    // descriptor number.
    m_fd = -1;
}
