// The IDE's own working files, where no file of the user's can be: the run's
// session log and status, the pretty printer's report, the check's copy of
// the text. They live in a folder of the user's alone, under
// $XDG_RUNTIME_DIR (else the user's cache folder), in one folder for each
// IDE process, named after the process (processidentity.h), so that the
// next start can tell what an IDE that was killed left behind, and remove
// it, without touching what a running IDE is using.
//
// Some files must go beside the document: a copy of the text for a check or
// a run (a68g finds the files it includes there), the new file of a save
// before its rename. Such a file is registered in this process's folder
// before it is made, so that the cleaning at a start removes it too, once
// its writer has gone; the cleaning looks nowhere else.
#pragma once

#include "core/newfile.h"
#include "core/processidentity.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

// $XDG_RUNTIME_DIR/zorvik, or zorvik in the user's cache folder where there
// is no runtime folder.
QString privateRoot();

// The name of a process's folder in privateRoot(): its id, start and boot.
QString privateFolderName(const ProcessIdentity& process);

// This process's folder, made (mode 0700) when it is not there yet. Throws
// CommandError when it cannot be made.
QString privateFolder();

// At a normal end: this process's folder and the files it registered go.
void removePrivateFolder();

// At a start: the folders of IDE processes that no longer run, and the files
// they registered, go. What belongs to a running IDE, or cannot be told
// apart from one, stays.
void cleanPrivateLeftovers();

// An entry in this process's folder that names a file outside it, made
// before that file is, so that a start after a kill finds the file and
// removes it once this process has gone. Removed when the object goes.
class OutsideEntry {
public:
    explicit OutsideEntry(const QString& path);
    ~OutsideEntry();
    OutsideEntry(const OutsideEntry&) = delete;
    OutsideEntry& operator=(const OutsideEntry&) = delete;

    // False when no entry could be made (no private folder).
    bool isValid() const { return !m_entry.isEmpty(); }

private:
    QString m_entry;
};

// A file outside the private folder that belongs to this process: made
// (exclusively, under a name no one has taken, following no link) in
// `folder`, named `prefix`, some random characters and `suffix`, with the
// user alone able to read it, and registered first. It is written through
// the descriptor of its creation, never opened again by name. Removed, and
// unregistered, when the object goes.
class RegisteredFile {
public:
    RegisteredFile(const QString& folder, const QString& prefix, const QString& suffix);
    ~RegisteredFile();
    RegisteredFile(const RegisteredFile&) = delete;
    RegisteredFile& operator=(const RegisteredFile&) = delete;

    // Empty when no file could be made.
    const QString& path() const { return m_path; }
    // All of `bytes` into the file, then closed; false when they could not
    // all be written.
    bool writeAll(QByteArrayView bytes);

private:
    QString m_path;
    std::unique_ptr<OutsideEntry> m_entry;
    NewFile m_file;
};
