// The protocol's framing and its JSON-RPC messages: a stream cut into
// pieces anywhere reads as the same messages; headers the reader cannot
// use are reported and passed over, the next message found again; a body
// over the limit is skipped without being held; what the reader holds
// stays bounded whatever comes. And what a body is: a request, a
// notification, a response, or what to refuse with which error.
#include "lsp/jsonrpc.h"
#include "lsp/messagereader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Puts an event into one string, so that a whole reading compares as a QStringList and a mismatch
// prints readably. A message carries its content along; the two failures are told by their kind
// alone.
QString describe(const MessageReader::Event& e)
{
    switch (e.kind) {
    case MessageReader::Event::Kind::Message: return QStringLiteral("message ") + QString::fromUtf8(e.content);
    case MessageReader::Event::Kind::BadHeader: return QStringLiteral("bad header");
    case MessageReader::Event::Kind::TooLarge: return QStringLiteral("too large");
    }
    // Reached for a kind outside the three above. The switch has no default, so that a compiler
    // can warn when a kind is added; the empty string given here matches no row's expected event.
    return {};
}

// Feeds a fresh reader the stream in pieces that end at the given offsets, and lists the events in
// the order they come. The cuts must ascend and lie within the stream, since each piece is sliced
// from the cut before it: ten bytes with cuts {3, 7} go in as bytes 0-2, 3-6 and 7-9.
QStringList read(const QByteArray& stream, qsizetype limit, const QList<qsizetype>& cuts)
{
    MessageReader reader(limit);
    QStringList events;
    qsizetype from = 0;
    // The stream's size is added as the last cut: without it the bytes after the last given cut
    // would not be fed, and an empty list of cuts would feed nothing at all.
    for (qsizetype cut : cuts + QList<qsizetype>{stream.size()}) {
        reader.feed(QByteArrayView(stream).sliced(from, cut - from),
                    [&](MessageReader::Event e) { events << describe(e); });
        from = cut;
    }
    return events;
}

// Frames by hand, so that the reader's rows do not lean on frameMessage(), which sent() examines
// separately. The length counts bytes: the body {"a":1} gets "Content-Length: 7".
QByteArray frame(const QByteArray& body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

class TestLspFraming : public QObject {
    Q_OBJECT

private slots:
    void stream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QStringList>("events");
        // For the rows that are not about the limit; those that are give their own limit of 16
        // bytes.
        const qsizetype big = MessageReader::DefaultMaxContentBytes;
        QTest::newRow("one message") << frame("{\"a\":1}") << big << QStringList{"message {\"a\":1}"};
        QTest::newRow("two, back to back") << frame("[1]") + frame("[2]") << big
                                           << QStringList{"message [1]", "message [2]"};
        QTest::newRow("Content-Type after the length")
            << QByteArray("Content-Length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}")
            << big << QStringList{"message {}"};
        QTest::newRow("Content-Type before the length")
            << QByteArray("Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}")
            << big << QStringList{"message {}"};
        QTest::newRow("the name in lower case, blanks around the value")
            << QByteArray("content-length:   2  \r\n\r\n{}") << big << QStringList{"message {}"};
        QTest::newRow("LF alone ends header lines") << QByteArray("Content-Length: 2\n\n{}") << big
                                                    << QStringList{"message {}"};
        // A length of zero is still a message, with empty content (hence "message " with its
        // blank), and the next header begins straight after the blank line.
        QTest::newRow("an empty body") << QByteArray("Content-Length: 0\r\n\r\n") + frame("[]") << big
                                       << QStringList{"message ", "message []"};
        // The length alone says where a body ends. This one holds both escaped and real line ends
        // after words that look like a header, and none of them may start a new message.
        QTest::newRow("a body holding a header's words and line ends")
            << frame("\"Content-Length: 99\\r\\n\\r\\n\"\r\n\r\n") << big
            << QStringList{"message \"Content-Length: 99\\r\\n\\r\\n\"\r\n\r\n"};
        // The reader cannot tell how long this body is, so its bytes are passed over until a
        // usable header turns up. One event stands for the whole stretch, the lost body included.
        QTest::newRow("no length, then a message")
            << QByteArray("Content-Type: x\r\n\r\n{\"lost\":1}") + frame("[]") << big
            << QStringList{"bad header", "message []"};
        QTest::newRow("a length that is no number") << QByteArray("Content-Length: 1x\r\n\r\n{}") + frame("[]")
                                                    << big << QStringList{"bad header", "message []"};
        QTest::newRow("a negative length") << QByteArray("Content-Length: -1\r\n\r\n") + frame("[]") << big
                                           << QStringList{"bad header", "message []"};
        // The number is above 9223372036854775807, the most a signed 64-bit integer holds. It must
        // count as a bad header, not wrap round to some other length or be reported as too large.
        QTest::newRow("a length of twenty digits")
            << QByteArray("Content-Length: 99999999999999999999\r\n\r\n") + frame("[]") << big
            << QStringList{"bad header", "message []"};
        QTest::newRow("two lengths that disagree")
            << QByteArray("Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}") + frame("[]") << big
            << QStringList{"bad header", "message []"};
        QTest::newRow("two lengths that agree") << QByteArray("Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}")
                                                << big << QStringList{"message {}"};
        QTest::newRow("a line that is no header") << QByteArray("hello world\r\n\r\n") + frame("[]") << big
                                                  << QStringList{"bad header", "message []"};
        // No line end parts the run of x from the good header behind it, so the reader has to find
        // "Content-Length" in the middle of a line once it has given the first header up.
        QTest::newRow("a header without end") << QByteArray(MessageReader::MaxHeaderBytes + 100, 'x') + frame("[]")
                                              << big << QStringList{"bad header", "message []"};
        // 40 bytes are over the limit of 16, the 7 of "[12345]" are within it. The refused body's
        // length must still be counted off exactly, or the next header would be missed.
        QTest::newRow("over the limit, then one within")
            << frame(QByteArray(40, 'x')) + frame("[12345]") << qsizetype(16)
            << QStringList{"too large", "message [12345]"};
        // The limit itself is allowed: 16 bytes pass with a limit of 16.
        QTest::newRow("just at the limit") << frame(QByteArray(16, 'y')) << qsizetype(16)
                                           << QStringList{"message " + QString(16, QLatin1Char('y'))};
    }

    // Cut anywhere, the stream reads the same: whole, byte by byte, and in
    // two pieces at every place.
    void stream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, limit);
        QFETCH(QStringList, events);
        QCOMPARE(read(stream, limit, {}), events);
        // Cuts at 1, 2 and so on up to size - 1 make every piece one byte long, so the reader has
        // to keep its state across line ends, header names and digits.
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < stream.size(); ++i)
            everyByte << i;
        QCOMPARE(read(stream, limit, everyByte), events);
        for (qsizetype i = 1; i < stream.size(); ++i) {
            const QStringList two = read(stream, limit, {i});
            // Compared by hand rather than with QCOMPARE, so that the failure names the cut that
            // caused it.
            if (two != events)
                QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(i).arg(two.join(QStringLiteral(" | ")))));
        }
    }

    // Nothing a client sends makes the reader hold more than a header and
    // one body within the limit.
    void boundedWhateverComes()
    {
        MessageReader reader(1024);
        qsizetype most = 0;
        int events = 0;
        const auto feed = [&](const QByteArray& bytes) {
            // Fed in pieces of 4096 bytes, as a pipe might deliver them, with held() read after
            // each piece; the greatest value seen is what the bound is checked against.
            for (qsizetype at = 0; at < bytes.size(); at += 4096) {
                reader.feed(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(4096, bytes.size() - at)),
                            [&](MessageReader::Event) { ++events; });
                most = std::max(most, reader.held());
            }
        };
        feed(QByteArray(4 << 20, 'x'));  // a header that never ends
        feed("\r\n\r\nContent-Length: 1000000000\r\n\r\n" + QByteArray(4 << 20, '{'));  // a body claimed, not kept
        QVERIFY(most <= MessageReader::MaxHeaderBytes + 1024);
        // One event for the endless header and one for the body over the limit; 4 MiB of either
        // must not bring an event per piece.
        QCOMPARE(events, 2);
        // Of the 1000000000 bytes claimed only 4194304 have come, so the reader is still inside
        // the refused body here, and must hold none of it.
        QCOMPARE(reader.held(), qsizetype(0));
    }

    // In the rows an error of 0 is a filler for messages that are valid, and an id that is
    // Undefined means that message() does not compare the id.
    void message_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("id");
        using K = RpcMessage::Kind;
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("request") << QByteArray(R"({"jsonrpc":"2.0","id":7,"method":"hover","params":{}})")
                                 << int(K::Request) << 0 << "hover" << QJsonValue(7);
        QTest::newRow("request with a string id") << QByteArray(R"({"jsonrpc":"2.0","id":"a","method":"m"})")
                                                  << int(K::Request) << 0 << "m" << QJsonValue("a");
        QTest::newRow("notification") << QByteArray(R"({"jsonrpc":"2.0","method":"initialized","params":{}})")
                                      << int(K::Notification) << 0 << "initialized" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("response") << QByteArray(R"({"jsonrpc":"2.0","id":3,"result":null})") << int(K::Response) << 0
                                  << "" << QJsonValue(3);
        QTest::newRow("not JSON") << QByteArray("{\"jsonrpc\":") << int(K::Invalid) << int(RpcErrorCode::ParseError)
                                  << "" << null;
        QTest::newRow("not UTF-8") << QByteArray("{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}") << int(K::Invalid)
                                   << int(RpcErrorCode::ParseError) << "" << null;
        // Must come back as a parse error, not use up the stack by recursion; the brackets are not
        // closed either, so this is no JSON at any depth.
        QTest::newRow("nested deeper than any message") << QByteArray(100000, '[') << int(K::Invalid)
                                                        << int(RpcErrorCode::ParseError) << "" << null;
        // An array is good JSON, so the error is InvalidRequest and not ParseError, and the id of
        // the request inside is not taken for the batch's own.
        QTest::newRow("a batch") << QByteArray(R"([{"jsonrpc":"2.0","id":1,"method":"m"}])") << int(K::Invalid)
                                 << int(RpcErrorCode::InvalidRequest) << "" << null;
        // An id that can be read is kept even when the message is refused, so that the refusal can
        // be sent under it. Where the id itself is unusable, as in the rows with an object or a
        // fraction, it becomes null.
        QTest::newRow("no jsonrpc, the id kept") << QByteArray(R"({"id":4,"method":"m"})") << int(K::Invalid)
                                                 << int(RpcErrorCode::InvalidRequest) << "" << QJsonValue(4);
        QTest::newRow("a method that is no string") << QByteArray(R"({"jsonrpc":"2.0","id":5,"method":5})")
                                                    << int(K::Invalid) << int(RpcErrorCode::InvalidRequest) << ""
                                                    << QJsonValue(5);
        QTest::newRow("params that are a number") << QByteArray(R"({"jsonrpc":"2.0","id":6,"method":"m","params":1})")
                                                  << int(K::Invalid) << int(RpcErrorCode::InvalidRequest) << ""
                                                  << QJsonValue(6);
        QTest::newRow("an id that is an object") << QByteArray(R"({"jsonrpc":"2.0","id":{},"method":"m"})")
                                                 << int(K::Invalid) << int(RpcErrorCode::InvalidRequest) << "" << null;
        QTest::newRow("an id with a fraction") << QByteArray(R"({"jsonrpc":"2.0","id":1.5,"method":"m"})")
                                               << int(K::Invalid) << int(RpcErrorCode::InvalidRequest) << "" << null;
        QTest::newRow("a request with a null id") << QByteArray(R"({"jsonrpc":"2.0","id":null,"method":"m"})")
                                                  << int(K::Invalid) << int(RpcErrorCode::InvalidRequest) << ""
                                                  << null;
        QTest::newRow("neither method nor answer") << QByteArray(R"({"jsonrpc":"2.0","id":8})") << int(K::Invalid)
                                                   << int(RpcErrorCode::InvalidRequest) << "" << QJsonValue(8);
    }

    void message()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(int, error);
        QFETCH(QString, method);
        QFETCH(QJsonValue, id);
        const RpcMessage m = parseRpcMessage(body);
        QCOMPARE(int(m.kind), kind);
        // The error is looked at for invalid messages alone, since the other rows' 0 says nothing
        // about it.
        if (m.kind == RpcMessage::Kind::Invalid)
            QCOMPARE(int(m.error), error);
        QCOMPARE(m.method, method);
        if (!id.isUndefined())
            QCOMPARE(m.id, id);
    }

    // What we send reads back as what was meant, framed as it must be.
    void sent()
    {
        const QJsonObject result = QJsonDocument::fromJson(rpcResult(QJsonValue(3), QJsonValue::Null)).object();
        QCOMPARE(result.value("jsonrpc").toString(), QStringLiteral("2.0"));
        QCOMPARE(result.value("id").toInt(), 3);
        // An answer without a value must still carry "result" as null: in JSON-RPC that member is
        // what marks the request as having succeeded.
        QVERIFY(result.contains("result") && result.value("result").isNull());
        const QJsonObject error =
            QJsonDocument::fromJson(rpcError(QJsonValue::Null, RpcErrorCode::ParseError, "no")).object();
        QVERIFY(error.value("id").isNull());
        // The number is written out, not taken from RpcErrorCode, so that a changed enumerator
        // shows up here: -32700 is JSON-RPC's code for a parse error.
        QCOMPARE(error.value("error").toObject().value("code").toInt(), -32700);
        const QByteArray body = rpcNotification("window/logMessage", QJsonObject{{"type", 4}});
        QCOMPARE(frameMessage(body), "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The framed bytes go back through the reader, so both halves agree on the framing; the
        // limit of 1 MiB is far above this body.
        QCOMPARE(read(frameMessage(body), 1 << 20, {}), QStringList{"message " + QString::fromUtf8(body)});
    }
};

QTEST_GUILESS_MAIN(TestLspFraming)
#include "tst_lsp_framing.moc"
