#include "document/documentfile.h"

#include "core/atomicfile.h"
#include "core/commanderror.h"
#include "core/progress.h"

#include <QDir>
#include <QFile>

namespace {

constexpr qsizetype ChunkSize = 4 << 20;

}  // namespace

bool readDocumentFile(const QString& path, const std::function<void(QByteArrayView)>& sink, Progress* progress,
                      const std::function<void(qint64)>& opened)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw unableToOpen(QDir::toNativeSeparators(path));
    const qint64 total = file.size();
    if (progress)
        progress->advance(0, total);
    if (opened)
        opened(total);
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
    AtomicFile file(path);
    qint64 written = 0;
    forEachFilePiece(editorText, hasLines, [&](QByteArrayView piece) {
        // In bounded steps, so that progress is heard on a large text.
        while (!piece.isEmpty()) {
            const QByteArrayView step = piece.first(qMin(piece.size(), ChunkSize));
            file.write(step);
            piece = piece.sliced(step.size());
            written += step.size();
            if (progress)
                progress->advance(written, editorText.size() + 2);
        }
    });
    file.commit();
}
