// A check's diagnostics as the protocol publishes them, and the quick
// fixes of their hints as code actions.
//
// Each diagnostic has a68g's message, severity and place (the word there;
// the whole line where a68g marks only the line's start); its hint goes
// with it as related information (or under the message, for a client that
// shows none), and where the hint names a spot other than a68g's place,
// that spot is a diagnostic of its own, of severity Hint. A fix is offered
// as the IDE offers it: on a line of a68g's place, the hint's spot or the
// fix's own edit, or for the diagnostic the client names, and only while
// the line the fix edits is as the hint saw it.
#pragma once

#include "lsp/documentcheck.h"
#include "lsp/lspdocument.h"

#include <QJsonArray>
#include <QJsonValue>

// What the client said it can take.
struct ClientWays {
    PositionEncoding encoding = PositionEncoding::Utf16;
    bool relatedInformation = false;
    bool codeActionLiterals = false;
};

// The last check's diagnostics, for the document as it is: call it when
// the check has just ended, while its text is the document's.
QJsonArray diagnosticsJson(const LspDocument& document, const DocumentCheck& check, const ClientWays& ways);

// The quick fixes for `range`; `context` is the request's context (its
// diagnostics and its `only`).
QJsonArray quickFixesJson(const LspDocument& document, const DocumentCheck& check, const LspRange& range,
                          const QJsonObject& context, const ClientWays& ways);
