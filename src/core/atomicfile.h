// Every file the IDE writes (documents, scripts, the settings file) goes
// through here: the new bytes land in a temporary file beside the target,
// which replaces the target only once it is complete, so a failed write
// leaves the old file whole and nothing half-written behind.
//
// The temporary file is made by an exclusive create that follows no link,
// written through the descriptor of that create, and registered in the
// IDE's private folder first, so that a start after a kill removes it. The
// rename puts it in place of whatever has the name: a link there is
// replaced, never written through, unless it is one of the user's own
// that the caller asks to follow (a document opened through a link).
//
// A folder the user may not write has no room for that temporary file;
// there a file that is itself writable is written in place. Such a write
// that fails half-way leaves the file cut short, and is reported like
// every failure, so that nothing counts it as saved.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class Progress;

// Who may read the file: as the folder and the user's umask give it (an
// existing file keeps its own), or the user alone (what no one else may
// read, such as a copy of unsaved text).
enum class FileAccess { AsUsual, OwnerOnly };

// What a link at the target's name stands for.
enum class LinkAtName {
    // Replaced by the new file, whoever made it: the IDE's own files.
    Replace,
    // Followed to the file it names when the user made it (a document
    // opened through a link of the user's own); anyone else's is replaced.
    FollowOwn,
};

class AtomicFile {
public:
    // Throws CommandError "Unable to create file" when it cannot be opened.
    explicit AtomicFile(const QString& path, FileAccess access = FileAccess::AsUsual,
                        LinkAtName links = LinkAtName::Replace);
    // A file not committed goes; the target stays as it was.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Each throws CommandError "Unable to create file" on failure; the
    // target is then untouched, unless it is being written in place.
    void write(QByteArrayView bytes);
    // The new bytes go to the disk before they take the target's place. With
    // `progress`, that runs beside the window (core/backgroundstep.h): for a
    // large file it takes a while. A Cancel meanwhile throws WorkCancelled at
    // once, the target untouched.
    void commit(Progress* progress = nullptr);

    // The file that the commit replaces: the path given, or the file a
    // followed link names.
    QString target() const;

private:
    struct Impl;
    [[noreturn]] void fail();

    QString m_path;
    std::unique_ptr<Impl> m;
};

// For tests: runs between the moment the new file has a name of its own
// beside the target and the rename that puts it in the target's place (a
// kill there leaves the named file, which the next start removes).
void setBeforeAtomicRename(std::function<void(const QString& temporary)> hook);

// The whole file in one call.
void writeFileAtomically(const QString& path, QByteArrayView bytes, LinkAtName links = LinkAtName::Replace);
