/*
 * Turns JSON values into versions, document URIs, positions and ranges, and writes positions,
 * ranges and locations back. The readers build on one another, a range from two positions and a
 * position from two counts, so one bad number makes the whole value none. The writers nest the
 * same way and check nothing.
 */
#include "lsp/lspjson.h"

#include <cmath>

namespace {

// A non-negative integer that fits the protocol's uinteger.
std::optional<qint64> readCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The bounds come before the cast, as casting a double that qint64 cannot hold is undefined.
    // 3.5 fails the floor test, -1 and 4294967296 the bounds.
    if (!std::isfinite(d) || d < 0 || d > 4294967295.0 || std::floor(d) != d)
        return std::nullopt;
    return qint64(d);
}

}  // namespace

std::optional<qint64> readVersion(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Up to 2^53 either way a double holds integers exactly. Unlike a count, a version may be
    // negative.
    if (!std::isfinite(d) || std::fabs(d) > 9007199254740992.0 || std::floor(d) != d)
        return std::nullopt;
    return qint64(d);
}

std::optional<LspPosition> readPosition(const QJsonValue& value)
{
    // A value that is no object reads as an empty one, so it ends as a missing field does.
    const QJsonObject o = value.toObject();
    const std::optional<qint64> line = readCount(o.value(QLatin1String("line")));
    const std::optional<qint64> character = readCount(o.value(QLatin1String("character")));
    if (!line || !character)
        return std::nullopt;
    return LspPosition{*line, *character};
}

std::optional<LspRange> readRange(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const std::optional<LspPosition> start = readPosition(o.value(QLatin1String("start")));
    const std::optional<LspPosition> end = readPosition(o.value(QLatin1String("end")));
    if (!start || !end)
        return std::nullopt;
    return LspRange{*start, *end};
}

std::optional<QString> readDocumentUri(const QJsonValue& params)
{
    const QJsonValue uri = params.toObject().value(QLatin1String("textDocument")).toObject().value(QLatin1String("uri"));
    if (!uri.isString())
        return std::nullopt;
    return uri.toString();
}

QJsonObject positionJson(const LspPosition& position)
{
    return {{QStringLiteral("line"), double(position.line)}, {QStringLiteral("character"), double(position.character)}};
}

QJsonObject rangeJson(const LspRange& range)
{
    return {{QStringLiteral("start"), positionJson(range.start)}, {QStringLiteral("end"), positionJson(range.end)}};
}

QJsonObject rangeJson(const LspDocument& document, qsizetype start, qsizetype end, PositionEncoding encoding)
{
    return rangeJson(LspRange{document.positionAt(start, encoding), document.positionAt(end, encoding)});
}

QJsonObject locationJson(const QString& uri, const QJsonObject& range)
{
    return {{QStringLiteral("uri"), uri}, {QStringLiteral("range"), range}};
}
