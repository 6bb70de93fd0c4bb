// The editor's text as a file a68g can read, made for one check or one run
// and gone with the object: beside the document where the folder takes a
// new file, so that PR read / PR include find their files as they would for
// the saved document, and otherwise in a private folder of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class RegisteredFile;

class SourceCopy {
public:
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
};
