#include "document/recoverywriter.h"

#include "core/atomicfile.h"
#include "core/commanderror.h"
#include "core/ownerfolder.h"
#include "text/lineends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace {

// Between two pieces the writer looks whether it should stop.
constexpr qsizetype Piece = 1 << 20;

struct Cancelled {};

}  // namespace

RecoveryWriter::RecoveryWriter(const QString& copyPath, std::function<void(const RecoveryOutcome&)> done)
    : m_copyPath(copyPath), m_done(std::move(done)), m_thread([this] { run(); })
{
}

RecoveryWriter::~RecoveryWriter()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RecoveryWriter::write(RecoverySnapshot snapshot, std::vector<AdoptedCopy> replaces)
{
    queue(Job{std::move(snapshot), std::move(replaces)});
}

void RecoveryWriter::remove()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted = 0;
        m_lent = false;
    }
    queue(Job{std::nullopt, {}});
}

void RecoveryWriter::queue(Job job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waiting) {
            // The newer job stands for the older one, and for what it replaced.
            for (AdoptedCopy& copy : m_waiting->replaces)
                job.replaces.push_back(std::move(copy));
        }
        // A removal makes the write under way pointless.
        if (!job.snapshot)
            m_cancel = true;
        m_waiting = std::move(job);
    }
    m_wake.notify_all();
}

void RecoveryWriter::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_busy && !m_waiting; });
}

void RecoveryWriter::prepare(qsizetype bytes)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (bytes <= m_wanted)
            return;
        m_wanted = bytes;
    }
    m_wake.notify_all();
}

QByteArray RecoveryWriter::takeBuffer(qsizetype bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_buffer.size() < bytes)
        return QByteArray();
    m_lent = true;
    return std::exchange(m_buffer, QByteArray());
}

void RecoveryWriter::makeBuffer(qsizetype bytes)
{
    try {
        QByteArray buffer(bytes, Qt::Uninitialized);
        char* data = buffer.data();
        for (qsizetype at = 0; at < bytes; at += 4096)
            data[at] = 0;
        keepBuffer(std::move(buffer));
    } catch (const std::bad_alloc&) {
        // No room to spare: snapshots make their own, and no more is asked.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted = m_buffer.size();
    }
}

// Keeps the larger of the buffer at hand and this one while a buffer is
// wanted, none while none is; what is not kept is let go here, off the
// window's thread.
void RecoveryWriter::keepBuffer(QByteArray buffer)
{
    // A text still shared with its maker is not this writer's to fill.
    if (buffer.isDetached())
        buffer.resize(buffer.capacity());
    else
        buffer = QByteArray();
    QByteArray drop;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_wanted == 0)
            drop = std::exchange(m_buffer, QByteArray());
        else if (buffer.size() > m_buffer.size())
            std::swap(buffer, m_buffer);
    }
}

bool RecoveryWriter::needsBuffer() const
{
    return !m_lent && m_buffer.size() < m_wanted;
}

void RecoveryWriter::run()
{
    for (;;) {
        Job job;
        qsizetype buffer = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_waiting || m_stopping || needsBuffer(); });
            if (!m_waiting) {
                if (m_stopping)
                    return;
                buffer = m_wanted;
            } else {
                job = std::move(*m_waiting);
                m_waiting.reset();
                m_cancel = false;
                m_busy = true;
            }
        }
        if (buffer > 0) {
            makeBuffer(buffer);
            continue;
        }
        const RecoveryOutcome outcome = perform(job);
        if (job.snapshot) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_lent = false;
            }
            keepBuffer(std::move(job.snapshot->editorText));
        } else {
            keepBuffer(QByteArray());  // a removal: the one at hand goes too
        }
        // Heard before the writer counts as idle: waitUntilIdle() then
        // knows every outcome.
        if (m_done)
            m_done(outcome);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
        }
        m_wake.notify_all();
    }
}

RecoveryOutcome RecoveryWriter::perform(Job& job)
{
    for (AdoptedCopy& copy : m_unreplaced)
        job.replaces.push_back(std::move(copy));
    m_unreplaced.clear();
    RecoveryOutcome outcome{job.snapshot ? RecoveryOutcome::Kind::Written : RecoveryOutcome::Kind::Removed, {}};
    try {
        if (job.snapshot)
            writeCopy(*job.snapshot);
        else
            QFile::remove(m_copyPath);
    } catch (const Cancelled&) {
        outcome.kind = RecoveryOutcome::Kind::Stopped;
    } catch (const CommandError& error) {
        outcome = {RecoveryOutcome::Kind::Failed, error.message()};
    } catch (const std::exception& error) {
        outcome = {RecoveryOutcome::Kind::Failed, QString::fromLocal8Bit(error.what())};
    }
    if (outcome.kind == RecoveryOutcome::Kind::Written || outcome.kind == RecoveryOutcome::Kind::Removed) {
        for (AdoptedCopy& copy : job.replaces)
            QFile::remove(copy.path);
        job.replaces.clear();  // and their locks, before the writer counts as idle
    } else {
        // The replaced copies stay until their text is safe here, or given
        // up; the next job takes them along.
        for (AdoptedCopy& copy : job.replaces)
            m_unreplaced.push_back(std::move(copy));
    }
    return outcome;
}

void RecoveryWriter::writeCopy(const RecoverySnapshot& snapshot)
{
    const QString folder = QFileInfo(m_copyPath).path();
    makeOwnerOnlyFolder(folder);
    RecoveryHeader header = snapshot.header;
    header.size = 0;
    forEachFilePiece(snapshot.editorText, snapshot.hasLines, [&](QByteArrayView piece) { header.size += piece.size(); });
    AtomicFile file(m_copyPath, FileAccess::OwnerOnly);
    file.write(encodeRecoveryHeader(header));
    forEachFilePiece(snapshot.editorText, snapshot.hasLines, [&](QByteArrayView piece) {
        while (!piece.isEmpty()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_cancel)
                    throw Cancelled{};
            }
            const QByteArrayView step = piece.first(qMin(piece.size(), Piece));
            file.write(step);
            piece = piece.sliced(step.size());
        }
    });
    file.commit();
}
