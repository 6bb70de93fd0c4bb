/*
 * Moves bytes between the process's standard streams and the Qt event loop. start() launches a
 * detached thread that blocks on reads and posts each piece as a queued call, so received() and
 * ended() are emitted on the thread the transport lives in. That thread and the transport share
 * one Inbox, whose mutex guards the open flag, the owner pointer and the count of pieces posted
 * but not yet delivered. write() goes straight to stdout and takes no part in this.
 */
#include "lsp/stdiotransport.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

// Shared by the reading thread and the event loop: while `open`, the
// transport lives, and the thread may hand it pieces.
struct StdioTransport::Inbox {
    std::mutex mutex;
    std::condition_variable room;
    int waiting = 0;
    bool open = true;
    StdioTransport* owner = nullptr;
};

namespace {

qsizetype readInput(char* buffer, qsizetype size)
{
#ifdef Q_OS_WIN
    return _read(0, buffer, unsigned(size));
#else
    for (;;) {
        const ssize_t n = ::read(0, buffer, size_t(size));
        // A signal interrupted the read before any byte came: neither the end of input nor a
        // failure, so read again.
        if (n < 0 && errno == EINTR)
            continue;
        return qsizetype(n);
    }
#endif
}

}  // namespace

StdioTransport::StdioTransport() : m_inbox(std::make_shared<Inbox>())
{
    m_inbox->owner = this;
#ifdef Q_OS_WIN
    // The protocol counts bytes: no CR LF translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

StdioTransport::~StdioTransport()
{
    // The thread posts to its owner only with this mutex held and `open` true, so once the lock is
    // taken here no further call can be posted to the dying object.
    const std::lock_guard<std::mutex> lock(m_inbox->mutex);
    m_inbox->open = false;
    m_inbox->room.notify_all();
}

void StdioTransport::start()
{
    // The lambda holds its own share of the inbox, because the detached thread may outlive the
    // transport.
    std::thread([inbox = m_inbox] {
        QByteArray buffer(PieceBytes, Qt::Uninitialized);
        for (;;) {
            const qsizetype n = readInput(buffer.data(), buffer.size());
            std::unique_lock<std::mutex> lock(inbox->mutex);
            inbox->room.wait(lock, [&] { return !inbox->open || inbox->waiting < PiecesWaiting; });
            if (!inbox->open)
                return;
            StdioTransport* owner = inbox->owner;
            if (n <= 0) {
                // Queued like the pieces, so it arrives after those posted before it.
                QMetaObject::invokeMethod(owner, [owner] { emit owner->ended(); }, Qt::QueuedConnection);
                return;
            }
            ++inbox->waiting;
            const QByteArray piece(buffer.constData(), n);
            QMetaObject::invokeMethod(
                owner,
                [owner, piece, inbox] {
                    {
                        // The lock ends before received() is emitted, so the thread can go on
                        // posting while a slow handler runs.
                        const std::lock_guard<std::mutex> l(inbox->mutex);
                        --inbox->waiting;
                        inbox->room.notify_all();
                    }
                    emit owner->received(piece);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

bool StdioTransport::write(const QByteArray& bytes)
{
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        return false;
    return std::fflush(stdout) == 0;
}
