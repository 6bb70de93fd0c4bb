#include "toolchain/sourcecopy.h"

#include "core/commanderror.h"
#include "core/folderaccess.h"
#include "core/newfile.h"
#include "core/privatefolder.h"

#include <QFileInfo>

SourceCopy::SourceCopy() = default;

// The hidden file first: it may be in use by an a68g that has just gone.
SourceCopy::~SourceCopy()
{
    m_beside.reset();
    m_private.reset();
}

bool SourceCopy::write(const QByteArray& text, const QString& documentPath, const QString& purpose)
{
    m_beside.reset();
    m_path.clear();
    m_place = Place::None;
    try {
        m_private = std::make_unique<QTemporaryDir>(privateFolder() + QLatin1Char('/') + purpose +
                                                    QStringLiteral("-XXXXXX"));
    } catch (const CommandError&) {
        m_private.reset();
        return false;
    }
    if (!m_private->isValid())
        return false;
    Place inside = Place::Private;
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        if (folderAccess(folder) == FolderAccess::Open) {
            inside = Place::PrivateForSafety;
        } else {
            // Hidden, and made exclusively under a random name: it cannot
            // clash with the user's files or with another check or run.
            // Registered in the private folder, so that a start after a kill
            // removes it.
            auto beside = std::make_unique<RegisteredFile>(folder, QStringLiteral(".zorvik-") + purpose + QLatin1Char('-'),
                                                           QStringLiteral(".a68"));
            if (!beside->path().isEmpty() && beside->writeAll(text)) {
                m_path = beside->path();
                m_beside = std::move(beside);
                m_place = Place::Beside;
                return true;
            }
            inside = Place::PrivateForRoom;
        }
    }
    // Named as beside the document, so that the name a68g prints is as
    // unlikely to be met in a program's own output.
    const QString path = m_private->filePath(QStringLiteral(".zorvik-") + purpose + QLatin1Char('-') + randomFileTag()
                                             + QStringLiteral(".a68"));
    NewFile file;
    if (file.create(path, NewFile::OwnerOnly) != NewFile::Made::Yes || !file.write(text))
        return false;
    m_path = path;
    m_place = inside;
    return true;
}

QString SourceCopy::privatePath() const
{
    return m_private ? m_private->path() : QString();
}

QByteArray SourceCopy::hideName(QByteArray bytes, const QString& documentPath) const
{
    if (m_path.isEmpty())
        return bytes;
    bytes.replace(m_path.toUtf8(), documentPath.toUtf8());
    bytes.replace(QFileInfo(m_path).fileName().toUtf8(),
                  documentPath.isEmpty() ? QByteArray() : QFileInfo(documentPath).fileName().toUtf8());
    return bytes;
}

QByteArray SourceCopy::shownAs(QByteArray bytes, const QString& name) const
{
    if (m_path.isEmpty())
        return bytes;
    const QByteArray shown = name.toUtf8();
    bytes.replace(m_path.toUtf8(), shown);
    // The private copy's own name is a plain one a program may print.
    if (m_beside)
        bytes.replace(QFileInfo(m_path).fileName().toUtf8(), shown);
    return bytes;
}
