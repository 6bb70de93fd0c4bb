#include "lsp/messagereader.h"

#include <algorithm>

namespace {

constexpr QByteArrayView LengthField("content-length");
constexpr QByteArrayView ResyncMark("Content-Length:");

// Where the header ends (after its empty line), or -1. A bare LF is taken
// as a line end too: it costs nothing and some writers use it.
qsizetype headerEnd(QByteArrayView header, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 1); i < header.size(); ++i) {
        if (header[i] != '\n')
            continue;
        if (header[i - 1] == '\n')
            return i + 1;
        if (i >= 2 && header[i - 1] == '\r' && header[i - 2] == '\n')
            return i + 1;
    }
    return -1;
}

}  // namespace

MessageReader::MessageReader(qsizetype maxContentBytes) : m_max(maxContentBytes) {}

qint64 MessageReader::contentLength(QByteArrayView header)
{
    qint64 length = -1;
    qsizetype start = 0;
    while (start < header.size()) {
        qsizetype end = header.indexOf('\n', start);
        if (end < 0)
            end = header.size();
        QByteArrayView line = header.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return -1;  // not a header line
        const QByteArrayView name = line.first(colon).trimmed();
        if (name.compare(LengthField, Qt::CaseInsensitive) != 0)
            continue;  // Content-Type and whatever may come: only UTF-8 is spoken
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (value.isEmpty() || value.size() > 18)
            return -1;
        qint64 n = 0;
        for (const char c : value) {
            if (c < '0' || c > '9')
                return -1;
            n = n * 10 + (c - '0');
        }
        if (length >= 0 && length != n)
            return -1;  // two lengths that disagree
        length = n;
    }
    return length;
}

void MessageReader::headerEnded(qsizetype end, const Sink& sink)
{
    const qint64 length = contentLength(QByteArrayView(m_header).first(end));
    m_header.clear();
    if (length < 0) {
        sink({Event::Kind::BadHeader, {}});
        m_state = State::Resync;
    } else if (length > m_max) {
        sink({Event::Kind::TooLarge, {}});
        m_state = State::Skip;
        m_remaining = length;
    } else {
        m_state = State::Body;
        m_remaining = length;
        m_body.clear();
        // A length is a claim: room is taken as the bytes come.
        m_body.reserve(qsizetype(std::min<qint64>(length, 1 << 20)));
    }
}

void MessageReader::feed(QByteArrayView bytes, const Sink& sink)
{
    while (!bytes.isEmpty()) {
        switch (m_state) {
        case State::Header: {
            const qsizetype before = m_header.size();
            const qsizetype room = MaxHeaderBytes - before;
            const QByteArrayView part = bytes.first(std::min(bytes.size(), room));
            m_header.append(part);
            // An end may straddle the join: look from a little before it.
            const qsizetype end = headerEnd(m_header, std::max<qsizetype>(0, before - 3));
            if (end >= 0) {
                // The bytes after the header's end are the body's.
                m_header.truncate(end);
                bytes = bytes.sliced(end - before);
                headerEnded(end, sink);
                continue;
            }
            bytes = bytes.sliced(part.size());
            if (m_header.size() >= MaxHeaderBytes) {
                m_header.clear();
                sink({Event::Kind::BadHeader, {}});
                m_state = State::Resync;
            }
            break;
        }
        case State::Body: {
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, bytes.size()));
            m_body.append(bytes.first(take));
            bytes = bytes.sliced(take);
            m_remaining -= take;
            if (m_remaining == 0) {
                m_state = State::Header;
                Event e{Event::Kind::Message, std::move(m_body)};
                m_body = QByteArray();
                sink(std::move(e));
            }
            break;
        }
        case State::Skip: {
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, bytes.size()));
            bytes = bytes.sliced(take);
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = State::Header;
            break;
        }
        case State::Resync: {
            // m_header keeps the last bytes looked at, fewer than the mark
            // has, so that a mark split between two pieces is found.
            const qsizetype consumed = std::min<qsizetype>(bytes.size(), MaxHeaderBytes);
            const qsizetype kept = m_header.size();
            m_header.append(bytes.first(consumed));
            const qsizetype at = m_header.indexOf(ResyncMark);
            if (at >= 0) {
                // The next header starts at the mark: the part of it in the
                // kept bytes, then the stream from there on.
                m_state = State::Header;
                m_header.truncate(std::max<qsizetype>(0, kept - at) + at);
                m_header.remove(0, at);
                bytes = bytes.sliced(std::max<qsizetype>(0, at - kept));
                continue;
            }
            bytes = bytes.sliced(consumed);
            const qsizetype keep = ResyncMark.size() - 1;
            if (m_header.size() > keep)
                m_header = m_header.right(keep);
            break;
        }
        }
    }
}

QByteArray frameMessage(QByteArrayView json)
{
    QByteArray framed = "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n";
    framed.append(json);
    return framed;
}
