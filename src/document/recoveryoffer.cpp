#include "document/recoveryoffer.h"

#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/pathparts.h"
#include "core/progress.h"
#include "document/document.h"
#include "document/recovery.h"
#include "document/recoverycopy.h"
#include "document/documentfile.h"
#include "document/recoveryfolder.h"
#include "document/windowtitle.h"
#include "editor/documentloader.h"
#include "editor/sourceeditor.h"
#include "text/lineends.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

enum class Restored { Yes, KeptCurrent, Unreadable };

// The copies worth a look: ours aside, those of a running writer or of
// another start folder left alone. Unreadable ones are taken, to be reported.
std::vector<RecoveryFile> candidates(const Recovery& recovery)
{
    std::vector<RecoveryFile> found;
    for (const QString& path : recoveryCopies(recovery.folder())) {
        if (path == recovery.copyPath())
            continue;
        RecoveryFile copy = readRecoveryFile(path);
        if (copy.fault.isEmpty()
            && (copy.header.startFolder != recovery.startFolder() || isRunning(copy.header.writer)))
            continue;
        found.push_back(std::move(copy));
    }
    // Unreadable ones first, then the oldest.
    const auto taken = [](const RecoveryFile& copy) {
        return copy.fault.isEmpty() ? copy.header.time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const RecoveryFile& a, const RecoveryFile& b) { return taken(a) < taken(b); });
    return found;
}

// The copy's text is what the file at its document's path holds: the save
// it was kept for reached the disk, and only the copy's removal did not
// (the IDE was killed just after). Nothing is then unsaved.
bool textIsOnDisk(const RecoveryFile& copy)
{
    if (copy.header.documentPath.isEmpty())
        return false;
    QCryptographicHash kept(QCryptographicHash::Sha256);
    qint64 keptSize = 0;
    LineEndNormalizer normalizer;
    if (!readRecoveryBytes(copy, [&](QByteArrayView piece) {
            normalizer.feedTo(piece, [&](QByteArrayView text) {
                kept.addData(text);
                keptSize += text.size();
            });
        }))
        return false;
    QCryptographicHash saved(QCryptographicHash::Sha256);
    qint64 savedSize = 0;
    try {
        readDocumentFile(copy.header.documentPath, [&](QByteArrayView text) {
            saved.addData(text);
            savedSize += text.size();
            // A longer file already differs; the rest need not be read.
            if (savedSize > keptSize)
                throw WorkCancelled();
        });
    } catch (...) {
        return false;
    }
    return savedSize == keptSize && saved.result() == kept.result();
}

void reportUnreadable(const RecoveryFile& copy, Dialogs& dialogs)
{
    const QString aside = setRecoveryCopyAside(copy.path);
    const QString path = QDir::toNativeSeparators(copy.path);
    dialogs.ShowMessage(aside.isEmpty() ? QString::fromLatin1(UnmovableCopyMsg).arg(path, copy.fault)
                                        : QString::fromLatin1(UnreadableCopyMsg)
                                              .arg(path, copy.fault, QDir::toNativeSeparators(aside)));
}

QString documentName(const QString& documentPath)
{
    return documentPath.isEmpty() ? QString::fromLatin1(NewFileName) : fileNamePart(documentPath);
}

// Loads the copy as Open loads a file, through a document of its own that
// takes the editor's place only once it is whole: a copy that cannot be read
// (or no memory) leaves the editor with what it held, name and all. So does
// a Cancel in the progress of a large one, and the copy stays to be offered
// at the next start.
Restored restore(Document& document, const RecoveryFile& copy)
{
    if (!document.OkToCloseCurrentDoc())
        return Restored::KeptCurrent;
    try {
        const std::unique_ptr<Progress> shown =
            document.progress(QStringLiteral("Restoring %1").arg(documentName(copy.header.documentPath)));
        DocumentLoader loader(document.editor());
        loader.reserve(copy.header.size, shown.get());
        LineEndNormalizer normalizer;
        qint64 done = 0;
        if (!readRecoveryBytes(copy, [&](QByteArrayView piece) {
                normalizer.feedTo(piece, [&](QByteArrayView text) { loader.append(text); });
                done += piece.size();
                reportProgress(shown.get(), done, copy.header.size);
            }))
            return Restored::Unreadable;
        loader.finish(normalizer.hasLines());
    } catch (const WorkCancelled&) {
        return Restored::KeptCurrent;
    } catch (const std::bad_alloc&) {
        throw CommandError(QStringLiteral("Not enough memory to restore \"%1\"").arg(QDir::toNativeSeparators(copy.path)));
    }
    document.SetFileName(copy.header.documentPath);
    document.editor().setDocumentModified(true);
    document.textReplaced(Document::Replacement::Restored);
    return Restored::Yes;
}

}  // namespace

QString recoveredQuestion(const QString& documentPath, const QDateTime& time)
{
    return QString::fromLatin1(RecoveredMsg)
        .arg(documentName(documentPath), time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

void offerRecoveredCopies(Document& document, Dialogs& dialogs)
{
    Recovery* recovery = document.recovery();
    if (!recovery)
        return;
    for (RecoveryFile& found : candidates(*recovery)) {
        auto lock = std::make_unique<QLockFile>(found.path + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);  // held as long as the question is open; a dead holder's lock is stale
        // Another IDE is asking about it. A folder where no lock can be made
        // is one where the copy cannot be removed either: ask all the same.
        if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError)
            continue;
        // Read again under the lock: the other IDE may have dealt with it.
        const RecoveryFile copy = readRecoveryFile(found.path);
        if (!QFile::exists(copy.path))
            continue;
        if (!copy.fault.isEmpty()) {
            reportUnreadable(copy, dialogs);
            continue;
        }
        if (textIsOnDisk(copy)) {
            QFile::remove(copy.path);
            continue;
        }
        switch (dialogs.MessageDlg(recoveredQuestion(copy.header.documentPath, copy.header.time),
                                   QuestionButtons::YesNoCancel)) {
        case ModalResult::Yes:
            switch (restore(document, copy)) {
            case Restored::Yes: {
                std::vector<AdoptedCopy> replaces;
                replaces.push_back(AdoptedCopy{copy.path, std::move(lock)});
                recovery->writeNow(std::move(replaces));
                break;
            }
            case Restored::Unreadable: reportUnreadable(copy, dialogs); break;
            case Restored::KeptCurrent: break;
            }
            break;
        case ModalResult::No: QFile::remove(copy.path); break;
        default: break;
        }
    }
}
