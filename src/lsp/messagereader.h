// The protocol's framing: each message is a header of "Name: value" lines,
// each ended by CR LF, an empty line, then exactly Content-Length bytes of
// JSON. The reader takes the stream in pieces of any size and hands on each
// whole message, and each fault, in order.
//
// Bounded whatever arrives: a header is never held beyond MaxHeaderBytes,
// nor a body beyond the reader's limit (a larger one is skipped as it
// comes, without being kept). After a header that cannot be read there is
// no telling where its body ends, so the reader looks for the next
// "Content-Length:" and goes on from there.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>

class MessageReader {
public:
    static constexpr qsizetype MaxHeaderBytes = 8 * 1024;
    // A whole document travels in one message: room for the largest text
    // the editor holds comfortably, with JSON's escapes.
    static constexpr qsizetype DefaultMaxContentBytes = 64 * 1024 * 1024;

    struct Event {
        enum class Kind {
            Message,    // `content` holds the body
            BadHeader,  // a header without a usable Content-Length, or too long
            TooLarge,   // a body over the limit, skipped
        };
        Kind kind = Kind::Message;
        QByteArray content;
    };
    using Sink = std::function<void(Event)>;

    explicit MessageReader(qsizetype maxContentBytes = DefaultMaxContentBytes);

    // The next bytes of the stream.
    void feed(QByteArrayView bytes, const Sink& sink);
    // What the reader holds now: never more than the header bound plus the
    // body limit.
    qsizetype held() const { return m_header.size() + m_body.size(); }

private:
    enum class State { Header, Body, Skip, Resync };
    // The body's length from a header block, or -1 when it names none that
    // can be read.
    static qint64 contentLength(QByteArrayView header);
    void headerEnded(qsizetype end, const Sink& sink);

    qsizetype m_max;
    State m_state = State::Header;
    QByteArray m_header;  // the header so far (Header), or the tail kept while looking (Resync)
    QByteArray m_body;
    qint64 m_remaining = 0;  // of the body (Body) or of what is skipped (Skip)
};

// One message framed for sending.
QByteArray frameMessage(QByteArrayView json);
