// The language server: reads the protocol's messages from the bytes it is
// given, answers them, and hands what it sends to `send` as framed bytes.
// It holds the open documents by URI, each with its check and what the
// text/ layer knows of it (through TextFeatures), and runs on the event
// loop: the checks and the formatting come back through it.
//
// The order of a session: `initialize` (answered with what is built),
// `initialized`, the documents' notifications and the requests, `shutdown`,
// `exit`. Before `initialize` a request is refused (ServerNotInitialized),
// after `shutdown` too (InvalidRequest); notifications then are dropped,
// `exit` aside. An unknown request is refused (MethodNotFound), an unknown
// notification dropped.
#pragma once

#include "lsp/checkdiagnostics.h"
#include "lsp/jsonrpc.h"
#include "lsp/messagereader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class PreludeLoader;
class PrettyFormat;

class LspServer : public QObject {
    Q_OBJECT

public:
    struct Options {
        // How long changes must pause before a check.
        std::chrono::milliseconds checkPause{500};
        // Where a68.ini is looked for; the current folder when empty.
        QString settingsFolder;
        qsizetype maxMessageBytes = MessageReader::DefaultMaxContentBytes;
    };

    explicit LspServer(std::function<void(const QByteArray&)> send);
    LspServer(std::function<void(const QByteArray&)> send, Options options);
    ~LspServer() override;

    // The next bytes from the client.
    void receive(QByteArrayView bytes);
    // The client's stream has ended.
    void inputEnded();

    // The a68g the checks and the formatting run: the client's, else the
    // one a68.ini names, else the one on the PATH.
    QString a68g() const;

signals:
    // `exit` came, or the input ended: the exit status the protocol asks
    // for (0 after `shutdown`, 1 otherwise).
    void exitRequested(int status);

private:
    struct Held;
    using Handler = void (LspServer::*)(const RpcMessage&);

    void message(MessageReader::Event event);
    void dispatch(const RpcMessage& m);
    void respond(const QJsonValue& id, const QJsonValue& result);
    void refuse(const QJsonValue& id, RpcErrorCode code, const QString& text);
    void notify(const QString& method, const QJsonValue& params);
    void showMessage(int type, const QString& text);

    void initialize(const RpcMessage& m);
    void shutdown(const RpcMessage& m);
    void exitNotification(const RpcMessage& m);
    void cancelRequest(const RpcMessage& m);
    void didOpen(const RpcMessage& m);
    void didChange(const RpcMessage& m);
    void didClose(const RpcMessage& m);
    void didSave(const RpcMessage& m);
    void completion(const RpcMessage& m);
    void signatureHelp(const RpcMessage& m);
    void hover(const RpcMessage& m);
    void definition(const RpcMessage& m);
    void documentSymbol(const RpcMessage& m);
    void foldingRange(const RpcMessage& m);
    void codeAction(const RpcMessage& m);
    void formatting(const RpcMessage& m);

    // The document a request names, or nullptr after refusing it.
    Held* documentOf(const RpcMessage& m);
    // The document and the byte offset of params.position, or nullptr
    // after refusing the request.
    Held* placeOf(const RpcMessage& m, qsizetype* offset);
    void publish(Held& held);
    // The document goes, and its formatting under way is refused; false
    // when it was not open.
    bool forget(const QString& uri);
    void chooseA68g(const QJsonValue& initializationOptions);

    enum class State { Starting, Running, ShutDown };

    std::function<void(const QByteArray&)> m_send;
    Options m_options;
    MessageReader m_reader;
    State m_state = State::Starting;
    ClientWays m_ways;
    bool m_markdown = false;             // in hovers
    bool m_completionMarkdown = false;   // in completion items' documentation
    bool m_hierarchicalSymbols = false;  // DocumentSymbol trees rather than a flat list
    QString m_chosen;  // by the client or in a68.ini; empty: the PATH's
    std::map<QString, std::unique_ptr<Held>> m_documents;
    // The formatting requests under way, by the request's id as JSON.
    struct Formatting;
    std::map<QString, std::unique_ptr<Formatting>> m_formatting;
    QString m_lastFailure;
    std::unique_ptr<PreludeLoader> m_prelude;
    bool m_exited = false;
};
