/*
 * Sorts a received JSON-RPC body into a request, notification, response or refusal, and builds the
 * bodies sent back. parseRpcMessage checks the outer shape before the contents, and each failure
 * returns through invalid with a code, a text and the id if it can be echoed. The three builders
 * share body, which adds the version member and writes compact JSON. Nothing is kept between
 * calls.
 */
#include "lsp/jsonrpc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace {

RpcMessage invalid(RpcErrorCode code, const QString& text, const QJsonValue& id = QJsonValue::Null)
{
    RpcMessage m;
    m.kind = RpcMessage::Kind::Invalid;
    m.error = code;
    m.errorText = text;
    m.id = id;
    return m;
}

// An id as the protocol allows it: an integer or a string.
bool validId(const QJsonValue& id)
{
    if (id.isString())
        return true;
    if (!id.isDouble())
        return false;
    // Up to 2^53 a double holds each integer exactly; beyond it two different ids could read as
    // the same number. So 7 and -3 pass, 1.5 does not.
    const double d = id.toDouble();
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740992.0;
}

QByteArray body(QJsonObject object)
{
    object.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

RpcMessage parseRpcMessage(QByteArrayView content)
{
    QJsonParseError parseError{};
    // Qt's reader bounds its nesting, so no input runs the stack out.
    const QJsonDocument document = QJsonDocument::fromJson(content.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return invalid(RpcErrorCode::ParseError, QStringLiteral("Parse error: ") + parseError.errorString());
    if (!document.isObject())
        return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("A message is a JSON object"));
    const QJsonObject o = document.object();

    const bool hasId = o.contains(QLatin1String("id"));
    const QJsonValue id = o.value(QLatin1String("id"));
    // The id an error may echo: a malformed one becomes null instead of being sent back.
    const QJsonValue knownId = hasId && validId(id) ? id : QJsonValue(QJsonValue::Null);
    if (o.value(QLatin1String("jsonrpc")) != QLatin1String("2.0"))
        return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("\"jsonrpc\" must be \"2.0\""), knownId);
    // A null id passes here, because a response may carry one; with a method it is refused further
    // down.
    if (hasId && !validId(id) && !id.isNull())
        return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("An id is an integer or a string"));

    // A method decides first: a message that also has a result is still a request or a
    // notification.
    if (o.contains(QLatin1String("method"))) {
        const QJsonValue method = o.value(QLatin1String("method"));
        if (!method.isString())
            return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("A method is a string"), knownId);
        RpcMessage m;
        m.method = method.toString();
        // Absent parameters are undefined and pass; an explicit null is neither undefined, object
        // nor array, and is refused.
        m.params = o.value(QLatin1String("params"));
        if (!m.params.isUndefined() && !m.params.isObject() && !m.params.isArray())
            return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("Parameters are an object or an array"),
                           knownId);
        if (hasId && id.isNull())
            return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("A request's id is not null"));
        m.kind = hasId ? RpcMessage::Kind::Request : RpcMessage::Kind::Notification;
        m.id = knownId;
        return m;
    }
    // Only the id is kept; the result or error itself is not passed on.
    if (hasId && (o.contains(QLatin1String("result")) || o.contains(QLatin1String("error")))) {
        RpcMessage m;
        m.kind = RpcMessage::Kind::Response;
        m.id = id;
        return m;
    }
    return invalid(RpcErrorCode::InvalidRequest, QStringLiteral("A message has a method, or answers a request"),
                   knownId);
}

QByteArray rpcResult(const QJsonValue& id, const QJsonValue& result)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    // A result of null must be there: its absence would make no response.
    o.insert(QStringLiteral("result"), result.isUndefined() ? QJsonValue(QJsonValue::Null) : result);
    return body(o);
}

QByteArray rpcError(const QJsonValue& id, RpcErrorCode code, const QString& message)
{
    QJsonObject error;
    error.insert(QStringLiteral("code"), int(code));
    error.insert(QStringLiteral("message"), message);
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("error"), error);
    return body(o);
}

QByteArray rpcNotification(const QString& method, const QJsonValue& params)
{
    QJsonObject o;
    o.insert(QStringLiteral("method"), method);
    // Undefined parameters leave the member out, while a null would be written as null.
    if (!params.isUndefined())
        o.insert(QStringLiteral("params"), params);
    return body(o);
}
