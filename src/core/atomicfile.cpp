#include "core/atomicfile.h"

#include "core/backgroundstep.h"
#include "core/commanderror.h"
#include "core/newfile.h"
#include "core/privatefolder.h"
#include "core/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

#ifdef Q_OS_WIN
#include <QSaveFile>
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::function<void(const QString&)>& beforeRename()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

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

// The file's bytes to the disk beside the window, on a descriptor of the
// sync's own; a Cancel meanwhile throws WorkCancelled at once, and the
// disk may finish with the file alone.
void syncBeside(int fd, Progress* progress)
{
    const int own = duplicate(fd);
    if (own < 0)
        return;
    BackgroundStep sync([own] { syncAndClose(own); });
    if (!sync.wait(progress)) {
        sync.letGo();
        throw WorkCancelled();
    }
}

#ifndef Q_OS_WIN
int openReplaced(const QString& path)
{
    // A regular file only: opening anything else may do something.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
}

void closeAside(int fd)
{
    if (fd >= 0)
        std::thread([fd] { ::close(fd); }).detach();
}

// Where the bytes go: the name itself, or, through links the user made,
// the file they name. Someone else's link is not followed: the new file
// takes its name.
QString resolveTarget(const QString& path, LinkAtName links)
{
    QString target = QFileInfo(path).absoluteFilePath();
    if (links == LinkAtName::Replace)
        return target;
    for (int depth = 0; depth < 16; ++depth) {
        const QByteArray name = QFile::encodeName(target);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
            return target;
        QByteArray to(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), to.data(), size_t(to.size()));
        if (n <= 0 || n >= to.size())
            return target;
        to.truncate(n);
        const QString next = QFile::decodeName(to);
        target = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QFileInfo(target).absolutePath() + QLatin1Char('/') + next);
    }
    return target;
}
#endif

}  // namespace

#ifdef Q_OS_WIN

struct AtomicFile::Impl {
    explicit Impl(const QString& path) : file(path) {}
    QSaveFile file;
};

AtomicFile::AtomicFile(const QString& path, FileAccess access, LinkAtName) : m_path(path), m(std::make_unique<Impl>(path))
{
    m->file.setDirectWriteFallback(true);
    if (path.isEmpty() || !m->file.open(QIODevice::WriteOnly))
        fail();
    if (access == FileAccess::OwnerOnly && !m->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::write(QByteArrayView bytes)
{
    if (m->file.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

void AtomicFile::commit(Progress* progress)
{
    if (progress) {
        if (!m->file.flush())
            fail();
        syncBeside(m->file.handle(), progress);
    }
    if (!(m->file.flush() && m->file.commit()))
        fail();
}

QString AtomicFile::target() const
{
    return m_path;
}

void AtomicFile::fail()
{
    m->file.cancelWriting();
    throw unableToCreate(QDir::toNativeSeparators(m_path));
}

#else

struct AtomicFile::Impl {
    QString target;
    QString folder;
    NewFile file;             // the temporary file, or the target written in place
    bool unnamed = false;     // made with O_TMPFILE: no name until the commit
    bool inPlace = false;
    bool committed = false;
    int mode = -1;            // the mode bits the file gets, or -1 for those it was made with
    std::unique_ptr<OutsideEntry> entry;

    void removeTemporary()
    {
        file.close();
        if (!inPlace && !committed && !unnamed && !file.path().isEmpty())
            ::unlink(QFile::encodeName(file.path()).constData());
    }

    QString temporaryName() const
    {
        return folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".zorvik-")
            + randomFileTag();
    }

    // A file with no name in the folder, where the system has them: a kill
    // while it is written leaves nothing behind. False with errno set.
    bool makeUnnamed(int createMode)
    {
#ifdef O_TMPFILE
        const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(createMode));
        if (fd >= 0) {
            file.adopt(fd, QString());
            unnamed = true;
            return true;
        }
#else
        Q_UNUSED(createMode);
        errno = EOPNOTSUPP;
#endif
        return false;
    }

    // The unnamed file gets a name of its own, registered first; a link
    // made to a name that is there fails, whatever is there.
    bool nameUnnamed()
    {
        const QByteArray from = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(file.handle());
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString name = temporaryName();
            auto registered = std::make_unique<OutsideEntry>(name);
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(name).constData(), AT_SYMLINK_FOLLOW)
                == 0) {
                entry = std::move(registered);
                file.rename(name);
                unnamed = false;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Where the folder takes no new file, a file there that may be written
    // is written in place: opened once, no link followed, and checked to be
    // the file that was looked at.
    bool openInPlace(const struct stat& existing)
    {
        const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        struct stat opened {};
        if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != existing.st_ino
            || opened.st_dev != existing.st_dev) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        file.adopt(fd, target);
        inPlace = true;
        return true;
    }
};

AtomicFile::AtomicFile(const QString& path, FileAccess access, LinkAtName links)
    : m_path(path), m(std::make_unique<Impl>())
{
    if (path.isEmpty())
        fail();
    m->target = resolveTarget(path, links);
    m->folder = QFileInfo(m->target).absolutePath();
    const QByteArray targetName = QFile::encodeName(m->target);
    struct stat existing {};
    const bool exists = ::lstat(targetName.constData(), &existing) == 0;
    const bool regular = exists && S_ISREG(existing.st_mode);
    if (exists && S_ISDIR(existing.st_mode))
        fail();
    // A file that is there but may not be written is not replaced either.
    if (regular && ::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
        fail();
    if (access == FileAccess::OwnerOnly)
        m->mode = 0600;
    else if (regular)
        m->mode = int(existing.st_mode & 0777);
    // Made for the user alone until it takes the target's place; a new
    // file with the usual access gets the umask's mode at once.
    const int createMode = m->mode < 0 ? NewFile::AsUsual : NewFile::OwnerOnly;
    if (m->makeUnnamed(createMode))
        return;
    int refusal = errno == EACCES ? EACCES : 0;
    for (int attempt = 0; attempt < 16 && !refusal; ++attempt) {
        const QString temporary = m->temporaryName();
        // Registered first where it can be; a save goes on without.
        auto entry = std::make_unique<OutsideEntry>(temporary);
        switch (m->file.create(temporary, createMode)) {
        case NewFile::Made::Yes: m->entry = std::move(entry); return;
        case NewFile::Made::Taken: continue;
        case NewFile::Made::Refused: refusal = m->file.error(); break;
        }
    }
    // Only where the temporary file is refused for want of permission:
    // every other failure stays a failure.
    if (refusal != EACCES || !regular || !m->openInPlace(existing))
        fail();
}

AtomicFile::~AtomicFile()
{
    m->removeTemporary();
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (!m->file.write(bytes))
        fail();
}

void AtomicFile::commit(Progress* progress)
{
    if (progress) {
        syncBeside(m->file.handle(), progress);
    }
    if (!m->file.sync() || (!m->inPlace && m->mode >= 0 && !m->file.setMode(m->mode)))
        fail();
    if (m->unnamed && !m->nameUnnamed())
        fail();
    m->file.close();
    if (m->inPlace) {
        m->committed = true;
        return;
    }
    // The file replaced is freed, with its pages in the cache, when its last
    // name or descriptor goes: for a large one, tens of milliseconds. A
    // descriptor of it kept through the rename moves that off this thread.
    const int replaced = progress ? openReplaced(m->target) : -1;
    if (beforeRename())
        beforeRename()(m->file.path());
    const bool renamed = ::rename(QFile::encodeName(m->file.path()).constData(),
                                  QFile::encodeName(m->target).constData()) == 0;
    closeAside(replaced);
    if (!renamed)
        fail();
    m->committed = true;
}

QString AtomicFile::target() const
{
    return m->target;
}

void AtomicFile::fail()
{
    if (m)
        m->removeTemporary();
    throw unableToCreate(QDir::toNativeSeparators(m_path));
}

#endif

void setBeforeAtomicRename(std::function<void(const QString& temporary)> hook)
{
    beforeRename() = std::move(hook);
}

void writeFileAtomically(const QString& path, QByteArrayView bytes, LinkAtName links)
{
    AtomicFile file(path, FileAccess::AsUsual, links);
    file.write(bytes);
    file.commit();
}
