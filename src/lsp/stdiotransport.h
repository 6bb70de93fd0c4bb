// The server's standard input and output. Input is read on a thread of
// its own (blocking reads work for pipes and consoles alike, everywhere)
// and handed to the event loop piece by piece; a bounded number of pieces
// wait there, so a client that writes faster than the server reads holds
// no more memory for it. Output is written from the event loop.
#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

class StdioTransport : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype PieceBytes = 64 * 1024;
    static constexpr int PiecesWaiting = 16;

    StdioTransport();
    // The reading thread is told to stop; it ends at its next piece, or
    // with the process.
    ~StdioTransport() override;

    void start();
    // False when the client's end is gone.
    bool write(const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes);
    // Standard input has ended (or cannot be read).
    void ended();

private:
    struct Inbox;
    std::shared_ptr<Inbox> m_inbox;
};
