#include "document/documentfile.h"

#include "core/atomicfile.h"
#include "core/commanderror.h"
#include "core/progress.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Small enough that a step (read, line ends, into the editor) stays far
// below the 100 ms in which the progress dialog must answer a click.
constexpr qsizetype ChunkSize = 1 << 20;

[[noreturn]] void failToOpen(const QString& path)
{
    throw unableToOpen(QDir::toNativeSeparators(path));
}

// Opens a regular file for reading without ever waiting. The path is looked
// at first; but a named pipe put in the file's place after that would make
// a plain open() wait for a writer, so the open does not wait, and the open
// descriptor is looked at again before it is made blocking for the reads.
void openRegularFile(QFile& file, const QString& path)
{
    if (fileKindOf(path) != FileKind::Regular)
        failToOpen(path);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failToOpen(path);
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failToOpen(path);
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        failToOpen(path);
#endif
}

}  // namespace

bool readDocumentFile(const QString& path, const std::function<void(QByteArrayView)>& sink, Progress* progress,
                      const std::function<void(qint64)>& opened, const LoadLimits& limits)
{
    QFile file;
    openRegularFile(file, path);
    const qint64 total = file.size();
    // The size rule (loadrules.h), before any memory is taken: at most
    // 2^31 - 1 bytes of text for the editor, and about three bytes of memory
    // for each within what the machine has free.
    const LoadLimits measured = measuredLimits(limits);
    checkLoadSize(path, total, measured);
    reportProgress(progress, 0, total);
    if (opened)
        opened(total);
    qint64 done = 0;
    qint64 textBytes = 0;
    LineEndNormalizer normalizer;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            failToOpen(path);
        if (n == 0)
            break;
        normalizer.feedTo(QByteArrayView(chunk.constData(), n), [&](QByteArrayView text) {
            // The size told at the open binds nothing: the file may grow
            // while it is read, and line ends may become longer. What would
            // be held is checked before it is.
            textBytes += text.size();
            checkLoadSize(path, textBytes, measured);
            sink(text);
        });
        done += n;
        reportProgress(progress, done, total);
    }
    return normalizer.hasLines();
}

void writeDocumentFile(const QString& path, QByteArrayView editorText, bool hasLines, Progress* progress)
{
    AtomicFile file(path, FileAccess::AsUsual, LinkAtName::FollowOwn);
    const qint64 total = editorText.size() + 2;
    qint64 written = 0;
    const auto write = [&](QByteArrayView piece) {
        file.write(piece);
        written += piece.size();
    };
    // In parts, so that progress is heard from the start of a large text:
    // finding its line ends is work too.
    for (qsizetype start = 0; start < editorText.size();) {
        const qsizetype end = partEnd(editorText, start, ChunkSize);
        forEachFilePieceOfPart(editorText.sliced(start, end - start), write);
        start = end;
        reportProgress(progress, written, total);
    }
    if (!editorText.isEmpty() || hasLines) {
        write(QByteArrayView("\r\n", 2));
        reportProgress(progress, written, total);
    }
    file.commit(progress);
}
