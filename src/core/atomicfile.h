// Every file the IDE writes (documents, scripts, the settings file) goes
// through here: the new bytes land in a temporary file beside the target,
// which replaces the target only once it is complete, so a failed write
// leaves the old file whole and nothing half-written behind.
//
// A folder the user may not write has no room for that temporary file;
// there a file that is itself writable is written in place. Such a write
// that fails half-way leaves the file cut short, and is reported like
// every failure, so that nothing counts it as saved.
#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

class Progress;

// Who may read the file: as the folder and the user's umask give it (an
// existing file keeps its own), or the user alone (what no one else may
// read, such as a copy of unsaved text).
enum class FileAccess { AsUsual, OwnerOnly };

class AtomicFile {
public:
    // Throws CommandError "Unable to create file" when it cannot be opened.
    explicit AtomicFile(const QString& path, FileAccess access = FileAccess::AsUsual);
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

private:
    [[noreturn]] void fail();

    QString m_path;
    QSaveFile m_file;
};

// The whole file in one call.
void writeFileAtomically(const QString& path, QByteArrayView bytes);
