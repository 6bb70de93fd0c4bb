#include "toolchain/sourcecopy.h"

#include "core/commanderror.h"
#include "toolchain/privatefolder.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool writeAll(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush();
}

}  // namespace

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
    try {
        m_private = std::make_unique<QTemporaryDir>(privateFolder() + QLatin1Char('/') + purpose +
                                                    QStringLiteral("-XXXXXX"));
    } catch (const CommandError&) {
        m_private.reset();
        return false;
    }
    if (!m_private->isValid())
        return false;
    if (!documentPath.isEmpty()) {
        // Hidden, and made exclusively under a random name: it cannot clash
        // with the user's files or with another check or run. Registered in
        // the private folder, so that a start after a kill removes it.
        auto beside = std::make_unique<RegisteredFile>(QFileInfo(documentPath).absolutePath(),
                                                       QStringLiteral(".zorvik-") + purpose + QLatin1Char('-'),
                                                       QStringLiteral(".a68"));
        if (!beside->path().isEmpty() && writeAll(beside->path(), text)) {
            m_path = beside->path();
            m_beside = std::move(beside);
            return true;
        }
    }
    const QString inside = m_private->filePath(purpose + QStringLiteral(".a68"));
    if (!writeAll(inside, text))
        return false;
    m_path = inside;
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
