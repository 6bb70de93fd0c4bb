// The editor's text as a file a68g can read, made for one check or one run
// and gone with the object. Beside the document where no one else can
// replace it before a68g reads it (a folder of the user's own, or one whose
// sticky bit keeps others' hands off the user's files), so that PR read /
// PR include find their files as they would for the saved document; in a
// private folder of its own otherwise: a folder that others may write
// without the sticky bit, or that belongs to someone else, or that takes
// no new file. Either way the user alone may read it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class RegisteredFile;

class SourceCopy {
public:
    // Where the copy went.
    enum class Place {
        None,
        Beside,          // beside the document
        Private,         // in the private folder: the document has no name
        PrivateForSafety,  // in the private folder: others could have replaced it beside the document
        PrivateForRoom,  // in the private folder: the document's folder takes no new file
    };

    SourceCopy();
    // The files go.
    ~SourceCopy();
    SourceCopy(const SourceCopy&) = delete;
    SourceCopy& operator=(const SourceCopy&) = delete;

    // Writes `text` for the document at `documentPath` (empty for one with
    // no name yet). `purpose` names the private folder and the hidden file
    // ("check", "run"). False when it could be written nowhere.
    bool write(const QByteArray& text, const QString& documentPath, const QString& purpose);

    // The copy's path: beside the document, or in the private folder.
    const QString& path() const { return m_path; }
    Place place() const { return m_place; }
    // A folder of the copy's own, in the IDE's private folder, for a68g's
    // home and whatever else it writes.
    QString privatePath() const;

    // `bytes` with the copy's path and name changed to the document's (or
    // taken out for a document with no name), for a user who must never see
    // the copy's name.
    QByteArray hideName(QByteArray bytes, const QString& documentPath) const;
    // `bytes` with the copy's path, and the hidden copy's own name, written
    // as `name` (the document's file name), as a plain run of the document
    // in its folder names it.
    QByteArray shownAs(QByteArray bytes, const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_private;
    std::unique_ptr<RegisteredFile> m_beside;
    QString m_path;
    Place m_place = Place::None;
};
