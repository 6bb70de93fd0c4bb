#include "document/documentfile.h"

#include "app/commanderror.h"
#include "app/progress.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstring>

namespace {

constexpr qsizetype ChunkSize = 4 << 20;

const char* findLineEnd(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (*p == '\r' || *p == '\n')
            return p;
    return end;
}

}  // namespace

void LineEndNormalizer::feed(QByteArrayView data, QByteArray& out)
{
    const char* p = data.data();
    const char* const end = p + data.size();
    if (p == end)
        return;
    m_sawAny = true;
    while (p < end) {
        if (m_lastWasCr && *p == '\n') {
            m_lastWasCr = false;
            ++p;
            continue;
        }
        m_lastWasCr = false;
        if (*p == '\r' || *p == '\n') {
            if (m_pendingEol)
                out.append("\r\n", 2);
            m_pendingEol = true;
            m_lastWasCr = *p == '\r';
            ++p;
            continue;
        }
        if (m_pendingEol) {
            out.append("\r\n", 2);
            m_pendingEol = false;
        }
        const char* runEnd = findLineEnd(p, end);
        out.append(p, runEnd - p);
        p = runEnd;
    }
}

EditorText editorTextFromFile(QByteArrayView fileBytes)
{
    LineEndNormalizer normalizer;
    EditorText text;
    text.bytes.reserve(fileBytes.size());
    normalizer.feed(fileBytes, text.bytes);
    text.hasLines = normalizer.hasLines();
    return text;
}

namespace {

// Calls `emit` with the file bytes for the editor text, piece by piece, so
// that a large text is never copied whole.
template <class Emit>
void forEachFilePiece(QByteArrayView text, bool hasLines, Emit sink)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* runStart = p;
    while (p < end) {
        const char* q = findLineEnd(p, end);
        if (q == end)
            break;
        if (*q == '\r' && q + 1 < end && q[1] == '\n') {
            p = q + 2;
            continue;
        }
        // A lone CR or LF.
        sink(QByteArrayView(runStart, q - runStart));
        sink(QByteArrayView("\r\n", 2));
        p = runStart = q + 1;
    }
    if (end > runStart)
        sink(QByteArrayView(runStart, end - runStart));
    if (!text.isEmpty() || hasLines)
        sink(QByteArrayView("\r\n", 2));
}

}  // namespace

QByteArray fileBytesFromEditor(QByteArrayView editorText, bool hasLines)
{
    QByteArray out;
    out.reserve(editorText.size() + 2);
    forEachFilePiece(editorText, hasLines, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}

bool readDocumentFile(const QString& path, const std::function<void(QByteArrayView)>& sink, Progress* progress)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw unableToOpen(QDir::toNativeSeparators(path));
    const qint64 total = file.size();
    qint64 done = 0;
    LineEndNormalizer normalizer;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    QByteArray converted;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            throw unableToOpen(QDir::toNativeSeparators(path));
        if (n == 0)
            break;
        converted.clear();
        normalizer.feed(QByteArrayView(chunk.constData(), n), converted);
        sink(converted);
        done += n;
        if (progress)
            progress->advance(done, total);
    }
    return normalizer.hasLines();
}

void writeDocumentFile(const QString& path, QByteArrayView editorText, bool hasLines, Progress* progress)
{
    QSaveFile file(path);
    bool ok = !path.isEmpty() && file.open(QIODevice::WriteOnly);
    qint64 written = 0;
    if (ok)
        forEachFilePiece(editorText, hasLines, [&](QByteArrayView piece) {
            // In bounded steps, so that progress is heard on a large text.
            while (ok && !piece.isEmpty()) {
                const QByteArrayView step = piece.first(qMin(piece.size(), ChunkSize));
                ok = file.write(step.data(), step.size()) == step.size();
                piece = piece.sliced(step.size());
                written += step.size();
                if (progress)
                    progress->advance(written, editorText.size() + 2);
            }
        });
    if (!ok || !file.commit())
        throw unableToCreate(QDir::toNativeSeparators(path));
}
