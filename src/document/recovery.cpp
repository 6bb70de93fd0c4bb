/*
 * Turns edits into timed snapshots and passes them to the writer. A change updates the timing,
 * asks for a buffer and arms one single-shot timer; when that fires, the text is copied and handed
 * over, or the copy is discarded if the document is no longer modified. Outcomes come back through
 * the timer's event queue, so the counters and the notice flag are touched on its thread alone.
 */
#include "document/recovery.h"

#include "document/document.h"
#include "document/recoveryfolder.h"
#include "document/recoverysnapshot.h"
#include "editor/sourceeditor.h"

#include <QDateTime>

Recovery::Recovery(const Document& document, RecoveryOptions options)
    : m_document(document), m_options(std::move(options)), m_self(currentProcess()), m_timing(m_options.delays)
{
    if (m_options.stateFolder.isEmpty())
        m_options.stateFolder = ideStateFolder();
    m_folder = recoveryFolder(m_options.stateFolder, m_options.startFolder);
    m_clock.start();
    m_timer.setSingleShot(true);
    // Recovery is no QObject, so m_timer serves as the context: the connections end when it is
    // destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { copyIsDue(); });
    QObject::connect(&m_document.editor(), &SourceEditor::edited, &m_timer, [this] { noteChange(); });
    m_writer = std::make_unique<RecoveryWriter>(
        recoveryCopyPath(m_folder, m_self, QDateTime::currentMSecsSinceEpoch()),
        [this](const RecoveryOutcome& outcome) {
            // The outcome is captured by value because the queued call runs after this callback
            // has returned.
            QMetaObject::invokeMethod(&m_timer, [this, outcome] { heard(outcome); }, Qt::QueuedConnection);
        });
}

Recovery::~Recovery() = default;

namespace {

// How often a due copy looks again whether its buffer is ready.
constexpr qint64 BufferRetry = 50;

}  // namespace

void Recovery::noteChange()
{
    m_timing.changed(m_clock.elapsed());
    askForBuffer();
    arm();
}

// Room for some growth, so that typing on does not ask again and again.
void Recovery::askForBuffer()
{
    const qsizetype length = m_document.editor().byteLength();
    if (length <= m_bufferAsked)
        return;
    // A text of 800000 bytes asks for 800000 + 100000 + 65536 = 965536, and no new request is made
    // until the text is longer than that.
    m_bufferAsked = length + length / 8 + 64 * 1024;
    m_writer->prepare(m_bufferAsked);
}

void Recovery::arm()
{
    // due() is a moment on m_clock, the timer wants a delay: due at 5000 with the clock at 4200
    // gives 800 ms, and a moment already past gives 0.
    if (const std::optional<qint64> due = m_timing.due())
        m_timer.start(int(qMax<qint64>(0, *due - m_clock.elapsed())));
    else
        m_timer.stop();
}

void Recovery::copyIsDue()
{
    // Undone back to the saved text: nothing to keep.
    if (!m_document.editor().isDocumentModified()) {
        discard();
        return;
    }
    QByteArray buffer = m_writer->takeBuffer(m_document.editor().byteLength());
    if (buffer.isNull()) {
        askForBuffer();
        const qint64 now = m_clock.elapsed();
        // Without a deadline this is now, so the test below fails and the copy is made without
        // waiting.
        const qint64 deadline = m_timing.deadline().value_or(now);
        if (now < deadline) {
            // The last wait is cut to end at the deadline: with 30 ms left it waits 30, not 50.
            m_timer.start(int(qMin(BufferRetry, deadline - now)));
            return;
        }
    }
    try {
        m_writer->write(snapshot(std::move(buffer)));
    } catch (const std::bad_alloc&) {
        // No memory for a snapshot: the next change tries again.
        if (m_options.notice && !m_noticeGiven)
            m_options.notice(QStringLiteral("Unsaved changes cannot be kept for recovery: not enough memory"));
        m_noticeGiven = true;
    }
    m_timing.taken(m_clock.elapsed());
    arm();
}

// Does not wait for a buffer: whatever takeBuffer returns, null included, goes straight into the
// snapshot.
void Recovery::writeNow(std::vector<AdoptedCopy> replaces)
{
    m_writer->write(snapshot(m_writer->takeBuffer(m_document.editor().byteLength())), std::move(replaces));
    m_timing.taken(m_clock.elapsed());
    arm();
}

void Recovery::discard()
{
    m_timing.clear();
    arm();
    // Forgets the earlier request, so that the next change asks for a buffer again even if the
    // text has not grown.
    m_bufferAsked = 0;
    m_writer->remove();
}

RecoverySnapshot Recovery::snapshot(QByteArray buffer) const
{
    RecoverySnapshot s;
    s.header.documentPath = m_document.FileNameWithPath();
    s.header.startFolder = m_options.startFolder;
    s.header.time = QDateTime::currentDateTimeUtc();
    s.header.writer = m_self;
    s.editorText = copyEditorText(m_document.editor(), std::move(buffer));
    s.hasLines = m_document.editor().hasLines();
    return s;
}

void Recovery::heard(const RecoveryOutcome& outcome)
{
    switch (outcome.kind) {
    case RecoveryOutcome::Kind::Written:
        ++m_written;
        m_noticeGiven = false;
        break;
    case RecoveryOutcome::Kind::Failed:
        // One notice for a run of failures: failed, failed, written, failed gives two. The flag is
        // shared with the out-of-memory notice in copyIsDue.
        if (!m_noticeGiven && m_options.notice)
            m_options.notice(QStringLiteral("Unsaved changes cannot be kept for recovery: %1").arg(outcome.fault));
        m_noticeGiven = true;
        break;
    case RecoveryOutcome::Kind::Removed:
    case RecoveryOutcome::Kind::Stopped:
        break;
    }
}
