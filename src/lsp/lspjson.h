// The protocol's small values in JSON: positions, ranges and locations,
// read from a request's parameters and written into answers. Reading says
// nothing rather than guess: a field missing or of the wrong type gives
// none, and the request is refused with InvalidParams.
#pragma once

#include "lsp/lspdocument.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

std::optional<LspPosition> readPosition(const QJsonValue& value);
std::optional<LspRange> readRange(const QJsonValue& value);
// A document's version: an integer, or none.
std::optional<qint64> readVersion(const QJsonValue& value);
// params.textDocument.uri
std::optional<QString> readDocumentUri(const QJsonValue& params);

QJsonObject positionJson(const LspPosition& position);
QJsonObject rangeJson(const LspRange& range);
// The bytes [start, end) of the document as a range.
QJsonObject rangeJson(const LspDocument& document, qsizetype start, qsizetype end, PositionEncoding encoding);
QJsonObject locationJson(const QString& uri, const QJsonObject& range);
