/*
 * Judges a document's folder by two tests, who can write there and whether the seed file in it is
 * the user's own. runFolder turns a failed test into a fallback path with a note, while
 * terminalRunRefusal has no other folder to offer and turns it into a refusal text. Both look at
 * the access first, since seedIn relies on it and may create a file.
 */
#include "toolchain/runfolder.h"

#include "core/folderaccess.h"
#include "core/newfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char SeedName[] = ".Random.seed";

enum class Seed { Safe, Unsafe };

// a68g's seed file in `folder` as a file of the user's own that no one
// else can swap: in a folder whose sticky bit keeps the user's files, one
// the user has made. A link, someone else's file, or another name for a
// file (a hard link) is not.
Seed seedIn(const QString& folder, FolderAccess access)
{
#ifdef Q_OS_UNIX
    const QString seed = folder + QLatin1Char('/') + QLatin1String(SeedName);
    const QByteArray name = QFile::encodeName(seed);
    // The second pass is for a name that was absent at lstat but taken before create: the file
    // that got there first is then examined like any other. If it can still be neither seen nor
    // made, the answer is Unsafe.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat info {};
        // lstat looks at a link itself instead of its target, so a link fails S_ISREG even when it
        // points to the user's own file. For user 1000, a regular file with owner 1000 and link
        // count 1 is Safe; with link count 2 it is Unsafe.
        if (::lstat(name.constData(), &info) == 0)
            return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 ? Seed::Safe
                                                                                               : Seed::Unsafe;
        // With OwnOnly access a missing seed is fine as it is, and no file is created.
        if (access == FolderAccess::OwnOnly)
            return Seed::Safe;
        // Taken now, the name stays the user's: a68g writes into this file.
        NewFile made;
        if (made.create(seed, NewFile::AsUsual) == NewFile::Made::Yes)
            return Seed::Safe;
    }
    return Seed::Unsafe;
#else
    Q_UNUSED(folder);
    Q_UNUSED(access);
    return Seed::Safe;
#endif
}

bool isRelative(const QString& file)
{
    return !file.isEmpty() && QDir::isRelativePath(file);
}

}  // namespace

RunFolder runFolder(const QString& documentPath, const QString& ownFolder, bool copyWentPrivate,
                    const QStringList& includes)
{
    RunFolder run;
    if (documentPath.isEmpty()) {
        run.path = ownFolder;
        return run;
    }
    const QString folder = QFileInfo(documentPath).absolutePath();
    const QString shown = QDir::toNativeSeparators(folder);
    const FolderAccess access = folderAccess(folder);
    if (copyWentPrivate) {
        // One note is enough, so the loop stops at the first relative name: for /lib/x.a68, b.a68
        // and c.a68 only b.a68 is mentioned. The note does not settle the folder; the tests below
        // still do, and may add a second note.
        for (const QString& file : includes)
            if (isRelative(file)) {
                run.notes << QStringLiteral("%1 can be written by other users, so the program runs from a private "
                                            "copy of its text, where PR read \"%2\" PR cannot find its file")
                                 .arg(shown, file);
                break;
            }
    }
    // Returns before seedIn, so no seed file is ever created in an Open folder.
    if (access == FolderAccess::Open) {
        run.path = ownFolder;
        // Both values go in through one arg call, so a folder name that itself contains %2 is not
        // filled in again.
        run.notes << QStringLiteral("%1 can be written by other users, so the program runs in a folder of its own, "
                                    "%2: files it opens by a relative name are there")
                         .arg(shown, QDir::toNativeSeparators(ownFolder));
        return run;
    }
    if (seedIn(folder, access) == Seed::Unsafe) {
        run.path = ownFolder;
        run.notes << QStringLiteral("%1 is a link or another user's file, and a68g writes its random seed there, "
                                    "so the program runs in a folder of its own, %2: files it opens by a relative "
                                    "name are there")
                         .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + QLatin1String(SeedName)),
                              QDir::toNativeSeparators(ownFolder));
        return run;
    }
    run.path = folder;
    return run;
}

QString terminalRunRefusal(const QString& documentPath)
{
    const QString folder = QFileInfo(documentPath).absolutePath();
    // A folder that is not there fails the save, as it always has.
    if (!QFileInfo(folder).isDir())
        return QString();
    const FolderAccess access = folderAccess(folder);
    if (access == FolderAccess::Open)
        return QStringLiteral("Run does not start programs in %1: other users can write there, and could replace "
                              "the program or what it writes. Save it in a folder of your own, or use Run in "
                              "Output Pane.")
            .arg(QDir::toNativeSeparators(folder));
    // More than a look: where access is neither Open nor OwnOnly, a missing seed file is created
    // here and stays in the folder for the run.
    if (seedIn(folder, access) == Seed::Unsafe)
        return QStringLiteral("Run does not start the program: %1 is a link or another user's file, and a68g "
                              "would write its random seed through it. Remove it, or save the program in a folder "
                              "of your own.")
            .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + QLatin1String(SeedName)));
    return QString();
}
