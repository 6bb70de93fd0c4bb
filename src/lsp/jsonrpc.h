// JSON-RPC 2.0 as the language server protocol uses it: what a received
// message is (a request, a notification, a response to a request of ours,
// or something to refuse with an error), and the messages we send.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

// The error codes of JSON-RPC and of the protocol.
enum class RpcErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestFailed = -32803,
    ContentModified = -32801,
    RequestCancelled = -32800,
};

struct RpcMessage {
    enum class Kind {
        Request,       // method and id: answered once, with a result or an error
        Notification,  // method, no id: never answered
        Response,      // id and a result or an error: the answer to a request we sent
        Invalid,       // answered with `error` (to `id`, or to null when it is unknown)
    };
    Kind kind = Kind::Invalid;
    QJsonValue id;  // an integer or a string; null when unknown
    QString method;
    QJsonValue params;  // an object or an array; undefined when absent
    RpcErrorCode error = RpcErrorCode::InvalidRequest;
    QString errorText;
};

// Reads one message's body. JSON that cannot be read is a ParseError;
// JSON that is no message is an InvalidRequest (batches among them: the
// protocol sends none).
RpcMessage parseRpcMessage(QByteArrayView content);

// The bodies of what we send.
QByteArray rpcResult(const QJsonValue& id, const QJsonValue& result);
QByteArray rpcError(const QJsonValue& id, RpcErrorCode code, const QString& message);
QByteArray rpcNotification(const QString& method, const QJsonValue& params);
