#include "core/folderaccess.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

#ifdef Q_OS_UNIX
namespace {

// A group of the user's alone: the user's own group, named after the user
// and with no one else in it, as systems that give each user a group of
// their own make it (and then a umask of 002, so that the user's folders
// are group-writable). Any other group counts as others.
bool groupOfUserAlone(gid_t gid, uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd pw {};
    passwd* user = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &user) != 0 || !user || user->pw_gid != gid)
        return false;
    const QByteArray name(user->pw_name);
    std::vector<char> groupBuffer(65536);
    group gr {};
    group* found = nullptr;
    if (::getgrgid_r(gid, &gr, groupBuffer.data(), groupBuffer.size(), &found) != 0 || !found
        || name != found->gr_name)
        return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (name != *member)
            return false;
    return true;
}

enum class Level { Trusted, Sticky, Open };

Level levelOf(const struct stat& info, uid_t uid)
{
    if (!S_ISDIR(info.st_mode) || (info.st_uid != uid && info.st_uid != 0))
        return Level::Open;
    const bool othersWrite = (info.st_mode & S_IWOTH)
        || ((info.st_mode & S_IWGRP) && !groupOfUserAlone(info.st_gid, uid));
    if (!othersWrite)
        return Level::Trusted;
    return (info.st_mode & S_ISVTX) ? Level::Sticky : Level::Open;
}

}  // namespace
#endif

FolderAccess folderAccess(const QString& folder)
{
#ifdef Q_OS_UNIX
    // Links on the way are followed as a68g follows them; what counts is
    // the folders it then goes through.
    const QString real = QDir(folder).canonicalPath();
    if (real.isEmpty())
        return FolderAccess::Open;
    const uid_t uid = ::geteuid();
    FolderAccess access = FolderAccess::OwnOnly;
    QString level = real;
    bool first = true;
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(level).constData(), &info) != 0)
            return FolderAccess::Open;
        switch (levelOf(info, uid)) {
        case Level::Open: return FolderAccess::Open;
        case Level::Sticky:
            // An ancestor with the sticky bit keeps the user's folder in it
            // where it is: the folder below it is checked as the user's.
            if (first)
                access = FolderAccess::Shared;
            break;
        case Level::Trusted: break;
        }
        if (level == QLatin1String("/"))
            return access;
        level = QDir::cleanPath(level + QStringLiteral("/.."));
        first = false;
    }
#else
    Q_UNUSED(folder);
    return FolderAccess::OwnOnly;
#endif
}
