// The language server on any messages: no crash, stall or unbounded
// growth; everything it sends is a framed JSON-RPC 2.0 message, an answer
// having a result or an error; no place it names is negative.
//
// Input: byte 0 picks UTF-8 positions (odd) or UTF-16, and whether the rest
// is sent as it is (bit 1: framing and all) or as message bodies between
// NUL bytes, each framed. An `initialize` comes first. a68g is named where
// none is, so that each check ends at once, without a process.
#include "fuzzcheck.h"
#include "lsp/lspserver.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

namespace {

QByteArray framed(const QByteArray& body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Every line and character in a value that looks like a position is a count.
void checkPositions(const QJsonValue& v)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            checkPositions(e);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("line")) && o.contains(QLatin1String("character"))) {
        FUZZ_CHECK(o.value(QLatin1String("line")).toDouble(-1) >= 0);
        FUZZ_CHECK(o.value(QLatin1String("character")).toDouble(-1) >= 0);
    }
    for (const QJsonValue& e : o)
        checkPositions(e);
}

}  // namespace

// A run sends the server whole documents and gets completion lists of the
// prelude back: ASan's default quarantine of freed blocks (256 MB), on top
// of its allocator's way with blocks of so many sizes, takes a run of
// 100 000 inputs past libFuzzer's memory limit. A small one still catches
// a use after free within a run.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_lspmessages";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size == 0)
        return 0;
    const bool utf8 = data[0] & 1;
    const bool asIs = data[0] & 2;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    QByteArray sent;
    LspServer::Options options;
    options.checkPause = std::chrono::milliseconds(0);
    options.maxMessageBytes = 64 * 1024;
    bool ended = false;
    {
        LspServer server([&](const QByteArray& bytes) { sent += bytes; }, options);
        QObject::connect(&server, &LspServer::exitRequested, [&](int) { ended = true; });
        const QByteArray init = QJsonDocument(QJsonObject{
            {"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"},
            {"params", QJsonObject{{"capabilities",
                                    QJsonObject{{"general", QJsonObject{{"positionEncodings",
                                                                         QJsonArray{utf8 ? "utf-8" : "utf-16"}}}},
                                                {"textDocument",
                                                 QJsonObject{{"publishDiagnostics", QJsonObject{{"relatedInformation", true}}},
                                                             {"codeAction", QJsonObject{{"codeActionLiteralSupport", QJsonObject()}}}}}}},
                                   {"initializationOptions", QJsonObject{{"a68g", "/nonexistent/a68g"}}}}}}).toJson();
        server.receive(framed(init));
        if (asIs) {
            server.receive(rest);
        } else {
            for (const QByteArray& body : rest.split('\0'))
                server.receive(framed(body));
        }
        // The checks end (without a68g) and publish.
        for (int i = 0; i < 2 && !ended; ++i)
            QCoreApplication::processEvents();
        server.inputEnded();
    }
    // What went with deleteLater (a check's job, a formatting) goes now:
    // no event loop here would take it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // What was sent, message by message.
    qsizetype at = 0;
    while (at < sent.size()) {
        FUZZ_CHECK(sent.mid(at, 16) == "Content-Length: ");
        const qsizetype end = sent.indexOf("\r\n\r\n", at);
        FUZZ_CHECK(end > at);
        const qsizetype length = sent.mid(at + 16, end - at - 16).toLongLong();
        FUZZ_CHECK(length > 0 && end + 4 + length <= sent.size());
        QJsonParseError error{};
        const QJsonDocument d = QJsonDocument::fromJson(sent.mid(end + 4, length), &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && d.isObject());
        const QJsonObject m = d.object();
        FUZZ_CHECK(m.value(QLatin1String("jsonrpc")) == QLatin1String("2.0"));
        if (!m.contains(QLatin1String("method")))
            FUZZ_CHECK(m.contains(QLatin1String("result")) != m.contains(QLatin1String("error")));
        checkPositions(m);
        at = end + 4 + length;
    }
    return 0;
}
