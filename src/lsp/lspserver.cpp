/*
 * Serves a language client: bytes come in through receive, the reader cuts them into messages, and
 * dispatch hands each to the handler of its method, which answers through m_send. Open texts are
 * kept in m_documents by URI, together with their features and check. Formatting runs on after its
 * handler has returned, as a job in m_formatting under the request's id, and is answered later
 * from a signal. m_state decides what is let in: initialize has to come first and settles the
 * encoding and formats of later answers, and after shutdown requests are refused until exit ends
 * it all.
 */
#include "lsp/lspserver.h"

#include "core/commanderror.h"
#include "core/settingsfile.h"
#include "lsp/documentcheck.h"
#include "lsp/lspdocument.h"
#include "lsp/lspjson.h"
#include "lsp/prettyformat.h"
#include "lsp/textfeatures.h"
#include "toolchain/featuresystem.h"
#include "toolchain/preludeloader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#ifndef ZORVIK_VERSION
#error "ZORVIK_VERSION is set by the build"
#endif

namespace {

// The protocol's message types run from 1 for an error through 2, a warning, and 3, information,
// to 4, a log line.
constexpr int MessageWarning = 2;
constexpr int MessageLog = 4;
// How long changes pause before the program's names are read again, so
// that a request after the pause finds them ready.
constexpr int NamesPauseMs = 300;
// Why a question that needs every name has no answer yet.
constexpr char NamesStillRead[] = "The program's names are still being read: try again in a moment";

// The protocol's kinds.
int completionKind(NameSort sort)
{
    // There is no default, so a compiler that warns of unhandled enumerators points here when a
    // sort is added. The 1 after the switch is the protocol's plain Text.
    switch (sort) {
    case NameSort::Identifier: return 21;  // Constant
    case NameSort::Variable: return 6;
    case NameSort::Procedure: return 3;    // Function
    case NameSort::Label: return 18;       // Reference
    case NameSort::Mode: return 22;        // Struct
    case NameSort::Operator: return 24;
    case NameSort::Priority: return 24;
    case NameSort::Field: return 5;
    case NameSort::Word: return 14;        // Keyword
    }
    return 1;
}

int symbolKind(NameSort sort)
{
    switch (sort) {
    case NameSort::Procedure: return 12;  // Function
    case NameSort::Operator: return 25;
    case NameSort::Mode: return 23;       // Struct
    case NameSort::Label: return 20;      // Key
    case NameSort::Field: return 8;
    // Identifiers and priorities land here too, though completion gives them kinds of their own.
    default: return 13;                   // Variable
    }
}

// Plain words in Markdown: the marks that could start a format anywhere
// taken literally, and those that start one only at a line's start there.
QString markdownText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool lineStart = i == 0 || text[i - 1] == QLatin1Char('\n');
        // "#b" becomes "\#b" while "a#b" stays as it is. A ">" is in both lists and so is escaped
        // wherever it stands.
        if (QStringLiteral("\\`*_[]<>|").contains(c) || (lineStart && QStringLiteral("#+-=>").contains(c)))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The protocol tells the id 5 from the id "5", so a prefix keeps them apart as keys: the number
// gives n5 and the string s5.
QString idKey(const QJsonValue& id)
{
    return id.isString() ? QStringLiteral("s") + id.toString() : QStringLiteral("n") + QString::number(id.toDouble(), 'f', 0);
}

// A value that is no array reads as an empty one, so a capability the client left out counts as
// not containing the word.
bool contains(const QJsonValue& list, const QString& word)
{
    const QJsonArray a = list.toArray();
    return std::any_of(a.begin(), a.end(), [&](const QJsonValue& v) { return v.toString() == word; });
}

}  // namespace

// One open document with what is worked out from it. Members are built in the order they are
// declared, and features and check are built from document, so document has to stay ahead of them.
// The timer is last and therefore destroyed first, before the features its timeout uses. That
// timeout captures this, so a Held must keep its address, which is why the map holds it by
// pointer.
struct LspServer::Held {
    Held(const QString& uri, qint64 version, const QByteArray& text, std::function<QString()> a68g)
        : document(uri, version, text), features(document), check(document, std::move(a68g))
    {
        names.setSingleShot(true);
        // A slice at a time, the messages that came meanwhile between them.
        QObject::connect(&names, &QTimer::timeout, [this] {
            // A timeout of 0 comes back through the event loop instead of looping here, which is
            // what lets input in between two slices. Once readNames returns true the chain stops,
            // until an open or a change starts the timer again.
            if (!features.readNames(TextFeatures::SliceBudget))
                names.start(0);
        });
    }
    LspDocument document;
    TextFeatures features;
    DocumentCheck check;
    QTimer names;
};

// A formatting request not yet answered. The id is kept as it came, for the answer; the URI lets a
// close find the job; version and text are held against the document when the result arrives.
struct LspServer::Formatting {
    QJsonValue id;
    QString uri;
    qint64 version = 0;
    QByteArray text;  // what is formatted: the answer is for it alone
    std::unique_ptr<PrettyFormat> format = std::make_unique<PrettyFormat>();
};

LspServer::LspServer(std::function<void(const QByteArray&)> send) : LspServer(std::move(send), Options()) {}

// The reader takes its limit from m_options because the parameter has been moved from by then.
// This needs m_options to be declared before m_reader in the class, since that order decides which
// is built first.
LspServer::LspServer(std::function<void(const QByteArray&)> send, Options options)
    : m_send(std::move(send)), m_options(std::move(options)), m_reader(m_options.maxMessageBytes)
{
}

// The checks and a68g go with their documents.
LspServer::~LspServer() = default;

void LspServer::receive(QByteArrayView bytes)
{
    m_reader.feed(bytes, [this](MessageReader::Event e) { message(std::move(e)); });
}

// The end of input counts as an exit: status 0 if shutdown came before it, otherwise 1. m_exited
// lets exitRequested go out once, whether the input's end or the exit notification is first.
void LspServer::inputEnded()
{
    if (m_exited)
        return;
    m_exited = true;
    emit exitRequested(m_state == State::ShutDown ? 0 : 1);
}

void LspServer::message(MessageReader::Event event)
{
    switch (event.kind) {
    case MessageReader::Event::Kind::BadHeader:
        // No id could be read from such a message, so the error carries null, as JSON-RPC has it.
        refuse(QJsonValue::Null, RpcErrorCode::ParseError, QStringLiteral("A header without a Content-Length that can be read"));
        return;
    case MessageReader::Event::Kind::TooLarge:
        refuse(QJsonValue::Null, RpcErrorCode::InvalidRequest,
               QStringLiteral("A message over %1 bytes was skipped").arg(m_options.maxMessageBytes));
        return;
    case MessageReader::Event::Kind::Message:
        dispatch(parseRpcMessage(event.content));
        return;
    }
}

// The tests run in a fixed order: malformed messages, responses, exit, the gates of m_state, and
// then the table. A notification that is turned away gets no error, as JSON-RPC allows no answer
// to one; hence the tests of request before refuse.
void LspServer::dispatch(const RpcMessage& m)
{
    // Bytes already fed may hold more messages after the exit, and these are dropped.
    if (m_exited)
        return;
    if (m.kind == RpcMessage::Kind::Invalid)
        return refuse(m.id, m.error, m.errorText);
    if (m.kind == RpcMessage::Kind::Response)
        return;  // the server sends no requests
    const bool request = m.kind == RpcMessage::Kind::Request;
    // Taken ahead of the gates below, so that a client can end the server before initialize as
    // well as after shutdown.
    if (m.method == QLatin1String("exit"))
        return exitNotification(m);
    if (m_state == State::Starting && m.method != QLatin1String("initialize")) {
        if (request)
            refuse(m.id, RpcErrorCode::ServerNotInitialized, QStringLiteral("The server is not initialized"));
        return;
    }
    if (m_state == State::ShutDown) {
        if (request)
            refuse(m.id, RpcErrorCode::InvalidRequest, QStringLiteral("The server is shut down"));
        return;
    }
    // The flag says whether the method is to come as a request, with an id. A null handler marks a
    // method that is known but needs nothing done.
    struct Method {
        Handler handler;
        bool request;
    };
    // Built at the first call and shared by later ones. The handlers are member pointers, so the
    // table is tied to no one server.
    static const QHash<QString, Method> methods = {
        {QStringLiteral("initialize"), {&LspServer::initialize, true}},
        {QStringLiteral("initialized"), {nullptr, false}},
        {QStringLiteral("shutdown"), {&LspServer::shutdown, true}},
        {QStringLiteral("$/cancelRequest"), {&LspServer::cancelRequest, false}},
        {QStringLiteral("textDocument/didOpen"), {&LspServer::didOpen, false}},
        {QStringLiteral("textDocument/didChange"), {&LspServer::didChange, false}},
        {QStringLiteral("textDocument/didClose"), {&LspServer::didClose, false}},
        {QStringLiteral("textDocument/didSave"), {&LspServer::didSave, false}},
        {QStringLiteral("textDocument/completion"), {&LspServer::completion, true}},
        {QStringLiteral("textDocument/signatureHelp"), {&LspServer::signatureHelp, true}},
        {QStringLiteral("textDocument/hover"), {&LspServer::hover, true}},
        {QStringLiteral("textDocument/definition"), {&LspServer::definition, true}},
        {QStringLiteral("textDocument/documentSymbol"), {&LspServer::documentSymbol, true}},
        {QStringLiteral("textDocument/foldingRange"), {&LspServer::foldingRange, true}},
        {QStringLiteral("textDocument/codeAction"), {&LspServer::codeAction, true}},
        {QStringLiteral("textDocument/formatting"), {&LspServer::formatting, true}},
    };
    const auto it = methods.constFind(m.method);
    // A known method sent the wrong way counts as unknown: a hover without an id is dropped, and a
    // didOpen with one is refused with MethodNotFound.
    if (it == methods.constEnd() || it->request != request) {
        if (request)
            refuse(m.id, RpcErrorCode::MethodNotFound, QStringLiteral("Unknown method: ") + m.method);
        return;  // an unknown notification ($/setTrace and the like) is dropped
    }
    if (!it->handler)
        return;
    // A second initialize would change the encoding and replace the prelude under documents that
    // are already open.
    if (m_state == State::Running && m.method == QLatin1String("initialize"))
        return refuse(m.id, RpcErrorCode::InvalidRequest, QStringLiteral("The server is initialized already"));
    // An exception ends the one request with an error and leaves the server running for the next
    // message.
    try {
        (this->*it->handler)(m);
    } catch (const std::exception& e) {
        if (request)
            refuse(m.id, RpcErrorCode::InternalError, QString::fromUtf8(e.what()));
    }
}

void LspServer::respond(const QJsonValue& id, const QJsonValue& result)
{
    m_send(frameMessage(rpcResult(id, result)));
}

void LspServer::refuse(const QJsonValue& id, RpcErrorCode code, const QString& text)
{
    m_send(frameMessage(rpcError(id, code, text)));
}

void LspServer::notify(const QString& method, const QJsonValue& params)
{
    m_send(frameMessage(rpcNotification(method, params)));
}

void LspServer::showMessage(int type, const QString& text)
{
    notify(QStringLiteral("window/showMessage"), QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("message"), text}});
}

// The client's own option wins over the settings file, which is looked for in the settings folder
// or, with none set, in the current one. If neither names a compiler, m_chosen keeps its value. A
// settings file that raises CommandError is logged, and initialize goes on.
void LspServer::chooseA68g(const QJsonValue& initializationOptions)
{
    const QJsonValue given = initializationOptions.toObject().value(QLatin1String("a68g"));
    if (given.isString() && !given.toString().isEmpty()) {
        m_chosen = given.toString();
        return;
    }
    const QString folder = m_options.settingsFolder.isEmpty() ? QDir::currentPath() : m_options.settingsFolder;
    try {
        if (const std::optional<Settings> settings = readSettingsFile(folder))
            m_chosen = settings->a68Compiler;
    } catch (const CommandError& e) {
        notify(QStringLiteral("window/logMessage"),
               QJsonObject{{QStringLiteral("type"), MessageLog}, {QStringLiteral("message"), e.message()}});
    }
}

QString LspServer::a68g() const
{
    // As `zorvik --check` finds it, the PATH looked up afresh each time;
    // with none anywhere, the name, so that the report says what was
    // looked for.
    const QString path = featureSystem(m_chosen).path;
    return path.isEmpty() ? QString::fromLatin1(PathA68gName) : path;
}

// Objects the client left out read as empty ones and missing flags as false, so a capability not
// mentioned is off. The fields set here shape the later answers, and nothing but initialize sets
// them.
void LspServer::initialize(const RpcMessage& m)
{
    const QJsonObject params = m.params.toObject();
    const QJsonObject capabilities = params.value(QLatin1String("capabilities")).toObject();
    const QJsonObject general = capabilities.value(QLatin1String("general")).toObject();
    const QJsonObject textDocument = capabilities.value(QLatin1String("textDocument")).toObject();
    // UTF-8 is taken whenever it is listed, wherever it stands in the client's order, since a
    // character is then a byte, as in the stored text. UTF-16 is the protocol's default, which a
    // client may rely on without listing anything.
    m_ways.encoding = contains(general.value(QLatin1String("positionEncodings")), QStringLiteral("utf-8"))
                          ? PositionEncoding::Utf8
                          : PositionEncoding::Utf16;
    m_ways.relatedInformation = textDocument.value(QLatin1String("publishDiagnostics"))
                                    .toObject()
                                    .value(QLatin1String("relatedInformation"))
                                    .toBool();
    // Its presence is enough: the protocol makes this capability an object, not a flag.
    m_ways.codeActionLiterals =
        textDocument.value(QLatin1String("codeAction")).toObject().contains(QLatin1String("codeActionLiteralSupport"));
    const QJsonValue hoverFormats = textDocument.value(QLatin1String("hover")).toObject().value(QLatin1String("contentFormat"));
    m_markdown = contains(hoverFormats, QStringLiteral("markdown"));
    const QJsonValue documentationFormats = textDocument.value(QLatin1String("completion"))
                                                .toObject()
                                                .value(QLatin1String("completionItem"))
                                                .toObject()
                                                .value(QLatin1String("documentationFormat"));
    m_completionMarkdown = contains(documentationFormats, QStringLiteral("markdown"));
    m_hierarchicalSymbols = textDocument.value(QLatin1String("documentSymbol"))
                                .toObject()
                                .value(QLatin1String("hierarchicalDocumentSymbolSupport"))
                                .toBool();
    // This has to come before the prelude is loaded below, as a68g() goes by m_chosen.
    chooseA68g(params.value(QLatin1String("initializationOptions")));
    // Completion, hover and the hints offer the prelude of the a68g that
    // checks: its own listing, read once into the cache, where it is not
    // the version of the table in the tree. The table in the tree serves
    // until then.
    m_prelude = std::make_unique<PreludeLoader>();
    m_prelude->load(a68g());

    QJsonObject sync{{QStringLiteral("openClose"), true},
                     {QStringLiteral("change"), 2},  // incremental
                     {QStringLiteral("save"), QJsonObject{{QStringLiteral("includeText"), false}}}};
    QJsonObject caps{
        {QStringLiteral("positionEncoding"), encodingName(m_ways.encoding)},
        {QStringLiteral("textDocumentSync"), sync},
        {QStringLiteral("completionProvider"), QJsonObject{{QStringLiteral("resolveProvider"), false}}},
        {QStringLiteral("signatureHelpProvider"),
         QJsonObject{{QStringLiteral("triggerCharacters"), QJsonArray{QStringLiteral("("), QStringLiteral(",")}},
                     {QStringLiteral("retriggerCharacters"), QJsonArray{QStringLiteral(")")}}}},
        {QStringLiteral("hoverProvider"), true},
        {QStringLiteral("definitionProvider"), true},
        {QStringLiteral("documentSymbolProvider"), true},
        {QStringLiteral("foldingRangeProvider"), true},
        {QStringLiteral("documentFormattingProvider"), true},
    };
    // The protocol allows the form with kinds only towards a client that named literal support;
    // others get a plain true.
    if (m_ways.codeActionLiterals)
        caps.insert(QStringLiteral("codeActionProvider"),
                    QJsonObject{{QStringLiteral("codeActionKinds"), QJsonArray{QStringLiteral("quickfix")}}});
    else
        caps.insert(QStringLiteral("codeActionProvider"), true);
    // From here on dispatch lets the other methods through and refuses another initialize.
    m_state = State::Running;
    respond(m.id, QJsonObject{{QStringLiteral("capabilities"), caps},
                              {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("zorvik")},
                                                                         {QStringLiteral("version"), QStringLiteral(ZORVIK_VERSION)}}}});
}

// Stops the checks and refuses each formatting job still open, since a request must have its
// answer, before shutdown itself is answered. The documents stay in the map until exit or the
// server's end.
void LspServer::shutdown(const RpcMessage& m)
{
    for (auto& [uri, held] : m_documents)
        held->check.stop();
    for (auto& [key, f] : m_formatting) {
        f->format->cancel();
        refuse(f->id, RpcErrorCode::RequestCancelled, QStringLiteral("The server is shutting down"));
    }
    m_formatting.clear();
    m_state = State::ShutDown;
    respond(m.id, QJsonValue::Null);
}

// Clearing the maps ends the checks and formatters now, not when the server object goes. Jobs
// still under way get no answer, as the client is leaving.
void LspServer::exitNotification(const RpcMessage&)
{
    if (m_exited)
        return;
    m_exited = true;
    m_documents.clear();
    m_formatting.clear();
    emit exitRequested(m_state == State::ShutDown ? 0 : 1);
}

// Formatting alone outlives its handler. The other requests are answered before theirs returns, so
// m_formatting is the one place to search.
void LspServer::cancelRequest(const RpcMessage& m)
{
    const QJsonValue id = m.params.toObject().value(QLatin1String("id"));
    const auto it = m_formatting.find(idKey(id));
    if (it == m_formatting.end())
        return;  // answered already, or never asked
    it->second->format->cancel();
    // The stored id is sent, so it goes back in the type it was given in. The erase must follow,
    // as it destroys that id.
    refuse(it->second->id, RpcErrorCode::RequestCancelled, QStringLiteral("Cancelled"));
    m_formatting.erase(it);
}

void LspServer::didOpen(const RpcMessage& m)
{
    const QJsonObject item = m.params.toObject().value(QLatin1String("textDocument")).toObject();
    const QJsonValue uri = item.value(QLatin1String("uri"));
    const QJsonValue text = item.value(QLatin1String("text"));
    // A notification cannot be refused, so one without a URI or a text is passed over.
    if (!uri.isString() || !text.isString())
        return;
    // Opened again without a close: what was under way for it goes.
    forget(uri.toString());
    // The text is kept as UTF-8 because offsets count bytes, and a version that cannot be read
    // counts as 0. The check gets a function and not a path, so that a68g can be looked up again
    // later.
    auto held = std::make_unique<Held>(uri.toString(), readVersion(item.value(QLatin1String("version"))).value_or(0),
                                       text.toString().toUtf8(), [this] { return a68g(); });
    held->check.setPause(m_options.checkPause);
    // The map takes over the owning pointer below, but the Held itself does not move, so h stays
    // good. The connection ends when its sender, the check inside that Held, is destroyed, and so
    // the lambda cannot run with a dead h.
    Held* h = held.get();
    connect(&h->check, &DocumentCheck::checked, this, [this, h] {
        publish(*h);
        // Why a check could not run is said once, not after every change;
        // again once a check has run in between.
        const QString& failure = h->check.failure();
        if (failure != m_lastFailure && !failure.isEmpty())
            showMessage(MessageWarning, failure);
        // This is the server's field, not the document's: the same failure from two open texts in
        // a row is shown once.
        m_lastFailure = failure;
    });
    m_documents[uri.toString()] = std::move(held);
    h->check.opened();
    h->names.start(NamesPauseMs);
}

// The changes are applied in the order of the list, each range counted in the text the change
// before it left. Features and check hear of each one before the next is made.
void LspServer::didChange(const RpcMessage& m)
{
    const QJsonObject params = m.params.toObject();
    const std::optional<QString> uri = readDocumentUri(m.params);
    // The end iterator stands both for a URI that cannot be read and for a document that is not
    // open.
    const auto it = uri ? m_documents.find(*uri) : m_documents.end();
    if (it == m_documents.end())
        return;
    Held& h = *it->second;
    const QJsonValue version = params.value(QLatin1String("textDocument")).toObject().value(QLatin1String("version"));
    for (const QJsonValue& change : params.value(QLatin1String("contentChanges")).toArray()) {
        const QJsonObject c = change.toObject();
        const QJsonValue text = c.value(QLatin1String("text"));
        std::optional<LspRange> range;
        // Whether a range is there and whether it can be read are asked apart. Were an unreadable
        // range taken for none, the change would replace the whole text.
        if (c.contains(QLatin1String("range")))
            range = readRange(c.value(QLatin1String("range")));
        if (!text.isString() || (c.contains(QLatin1String("range")) && !range)) {
            // The text can no longer be told: what follows would be applied
            // to the wrong one.
            notify(QStringLiteral("window/logMessage"),
                   QJsonObject{{QStringLiteral("type"), 1},
                               {QStringLiteral("message"), QStringLiteral("A change that cannot be read was left out: ")
                                                               + *uri}});
            break;
        }
        // The document changes first, for it turns the client's range into the edit in bytes and
        // lines that the others are given.
        const ByteEdit edit = h.document.change(range, text.toString().toUtf8(), m_ways.encoding);
        // Without a range the whole text gave way, and the features are told that instead of
        // getting an edit. The check gets the edit in both cases.
        if (range)
            h.features.edited(edit);
        else
            h.features.replaced();
        h.check.changed(edit);
    }
    // One version covers the whole list of changes. If it is missing or no integer, the old one
    // stays.
    if (const std::optional<qint64> v = readVersion(version))
        h.document.setVersion(*v);
    // Starting a running timer begins its wait again, so names are read once 300 ms pass without a
    // change. A next slice that was already due is put off too.
    h.names.start(NamesPauseMs);
}

void LspServer::didClose(const RpcMessage& m)
{
    const std::optional<QString> uri = readDocumentUri(m.params);
    if (!uri || !forget(*uri))
        return;
    // The client keeps what it was sent until told otherwise.
    notify(QStringLiteral("textDocument/publishDiagnostics"),
           QJsonObject{{QStringLiteral("uri"), *uri}, {QStringLiteral("diagnostics"), QJsonArray()}});
}

// Ends all that is held for a URI and tells whether it was open. Its formatting jobs are refused
// here, as their requests would otherwise stay without an answer. The Held is destroyed, so a
// pointer from documentOf must not be used after this.
bool LspServer::forget(const QString& uri)
{
    for (auto it = m_formatting.begin(); it != m_formatting.end();) {
        if (it->second->uri == uri) {
            it->second->format->cancel();
            refuse(it->second->id, RpcErrorCode::ContentModified, QStringLiteral("The document was closed"));
            // The erased iterator can no longer be stepped on; erase gives the next one.
            it = m_formatting.erase(it);
        } else {
            ++it;
        }
    }
    return m_documents.erase(uri) > 0;
}

void LspServer::didSave(const RpcMessage& m)
{
    const std::optional<QString> uri = readDocumentUri(m.params);
    const auto it = uri ? m_documents.find(*uri) : m_documents.end();
    if (it != m_documents.end())
        it->second->check.saved();
}

// The version lets the client tell whether the diagnostics belong to the text it now shows. It
// comes from readVersion or is 0, so the cast to double loses nothing.
void LspServer::publish(Held& h)
{
    notify(QStringLiteral("textDocument/publishDiagnostics"),
           QJsonObject{{QStringLiteral("uri"), h.document.uri()},
                       {QStringLiteral("version"), double(h.document.version())},
                       {QStringLiteral("diagnostics"), diagnosticsJson(h.document, h.check, m_ways)}});
}

// On null the request has already been refused, and the caller must return without a second
// answer. The pointer belongs to m_documents and is good until the document is forgotten.
LspServer::Held* LspServer::documentOf(const RpcMessage& m)
{
    const std::optional<QString> uri = readDocumentUri(m.params);
    if (!uri) {
        refuse(m.id, RpcErrorCode::InvalidParams, QStringLiteral("No textDocument.uri"));
        return nullptr;
    }
    const auto it = m_documents.find(*uri);
    if (it == m_documents.end()) {
        refuse(m.id, RpcErrorCode::InvalidParams, QStringLiteral("The document is not open: ") + *uri);
        return nullptr;
    }
    return it->second.get();
}

// Null means refused already, as with documentOf, and offset is then left as it was. The position
// is read first, so a request lacking both it and a document gets one error, not two.
LspServer::Held* LspServer::placeOf(const RpcMessage& m, qsizetype* offset)
{
    const std::optional<LspPosition> position = readPosition(m.params.toObject().value(QLatin1String("position")));
    if (!position) {
        refuse(m.id, RpcErrorCode::InvalidParams, QStringLiteral("No position"));
        return nullptr;
    }
    Held* h = documentOf(m);
    // A position outside the text is not refused: offsetAt brings it to the nearest end of line or
    // text.
    if (h)
        *offset = h->document.offsetAt(*position, m_ways.encoding);
    return h;
}

void LspServer::completion(const RpcMessage& m)
{
    qsizetype offset = 0;
    Held* h = placeOf(m, &offset);
    if (!h)
        return;
    const std::optional<CompletionAnswer> answer = h->features.completions(offset);
    QJsonArray items;
    if (answer) {
        // The edit runs from the word's start to the cursor, so an accepted name replaces what was
        // typed of it and leaves what follows the cursor.
        const QJsonObject range = rangeJson(h->document, answer->wordStart, offset, m_ways.encoding);
        // Clients sort by sortText as text, so the number is padded to five digits to keep the
        // order of the offers: 00002 comes before 00010, where a bare 2 would come after 10.
        int order = 0;
        for (const CompletionOffer& offer : answer->offers) {
            const QString name = QString::fromUtf8(offer.name);
            QJsonObject item{{QStringLiteral("label"), name},
                             {QStringLiteral("kind"), completionKind(offer.sort)},
                             {QStringLiteral("sortText"), QStringLiteral("%1").arg(order++, 5, 10, QLatin1Char('0'))},
                             {QStringLiteral("filterText"), name},
                             {QStringLiteral("textEdit"),
                              QJsonObject{{QStringLiteral("range"), range}, {QStringLiteral("newText"), name}}}};
            if (!offer.mode.isEmpty())
                item.insert(QStringLiteral("detail"), QString::fromUtf8(offer.mode));
            // The description is escaped only for a client that takes Markdown in completion
            // items. This is asked apart from hover, and the two may differ.
            if (!offer.description.isEmpty())
                item.insert(QStringLiteral("documentation"),
                            m_completionMarkdown
                                ? QJsonValue(QJsonObject{{QStringLiteral("kind"), QStringLiteral("markdown")},
                                                         {QStringLiteral("value"), markdownText(offer.description)}})
                                : QJsonValue(offer.description));
            items.append(item);
        }
    }
    // Offers of the names read so far: the client asks again as typing goes on.
    respond(m.id, QJsonObject{{QStringLiteral("isIncomplete"), answer && !answer->complete},
                              {QStringLiteral("items"), items}});
}

void LspServer::signatureHelp(const RpcMessage& m)
{
    qsizetype offset = 0;
    Held* h = placeOf(m, &offset);
    if (!h)
        return;
    const std::optional<SignatureAnswer> answer = h->features.signature(offset);
    if (!answer)
        return respond(m.id, QJsonValue::Null);
    // Offsets into the label count the client's units too.
    const auto units = [&](qsizetype bytes) {
        // In the label "aé" the end is byte 3, which is character 2 in UTF-16 and 3 in UTF-8.
        return double(charactersBefore(answer->label, bytes, m_ways.encoding));
    };
    QJsonObject signature{{QStringLiteral("label"), QString::fromUtf8(answer->label)}};
    if (!answer->documentation.isEmpty())
        signature.insert(QStringLiteral("documentation"), answer->documentation);
    QJsonObject help{{QStringLiteral("signatures"), QJsonArray{signature}}, {QStringLiteral("activeSignature"), 0}};
    // Past the last parameter none is marked: a client would mark the first.
    if (answer->active >= 0) {
        QJsonArray parameters;
        for (const auto& [start, end] : answer->parameters)
            parameters.append(QJsonObject{{QStringLiteral("label"), QJsonArray{units(start), units(end)}}});
        // help already holds a copy of signature, made before the parameters were added, so the
        // fuller one is put in over it.
        signature.insert(QStringLiteral("parameters"), parameters);
        help.insert(QStringLiteral("signatures"), QJsonArray{signature});
        help.insert(QStringLiteral("activeParameter"), answer->active);
    }
    respond(m.id, help);
}

void LspServer::hover(const RpcMessage& m)
{
    qsizetype offset = 0;
    Held* h = placeOf(m, &offset);
    if (!h)
        return;
    const std::optional<HoverAnswer> answer = h->features.hover(offset);
    if (!answer)
        return respond(m.id, QJsonValue::Null);
    QString value;
    if (m_markdown) {
        QStringList parts;
        // Code goes into a fence as it stands, since backslashes would show there, while the words
        // are escaped. The blank line between parts keeps them separate blocks in Markdown.
        if (!answer->code.isEmpty())
            parts << QStringLiteral("```algol68\n") + answer->code.join(QLatin1Char('\n')) + QStringLiteral("\n```");
        for (const QString& words : answer->words)
            parts << markdownText(words);
        value = parts.join(QStringLiteral("\n\n"));
    } else {
        value = (answer->code + answer->words).join(QLatin1Char('\n'));
    }
    respond(m.id, QJsonObject{{QStringLiteral("contents"),
                               QJsonObject{{QStringLiteral("kind"), m_markdown ? QStringLiteral("markdown")
                                                                                 : QStringLiteral("plaintext")},
                                           {QStringLiteral("value"), value}}},
                              {QStringLiteral("range"),
                               rangeJson(h->document, answer->span.start, answer->span.end, m_ways.encoding)}});
}

void LspServer::definition(const RpcMessage& m)
{
    qsizetype offset = 0;
    Held* h = placeOf(m, &offset);
    if (!h)
        return;
    const NamesAnswer<std::optional<ByteSpan>> place = h->features.definition(offset);
    // There are two ways to have no place. While names are still being read the request fails, so
    // that the client may ask again; once they are read, no value is a firm answer and goes out as
    // null.
    if (!place.read)
        return refuse(m.id, RpcErrorCode::RequestFailed, QString::fromLatin1(NamesStillRead));
    if (!place.value)
        return respond(m.id, QJsonValue::Null);
    respond(m.id, locationJson(h->document.uri(),
                               rangeJson(h->document, place.value->start, place.value->end, m_ways.encoding)));
}

void LspServer::documentSymbol(const RpcMessage& m)
{
    Held* h = documentOf(m);
    if (!h)
        return;
    const NamesAnswer<QList<SymbolAnswer>> answer = h->features.symbols();
    if (!answer.read)
        return refuse(m.id, RpcErrorCode::RequestFailed, QString::fromLatin1(NamesStillRead));
    const QList<SymbolAnswer>& symbols = answer.value;
    const auto range = [&](const ByteSpan& s) { return rangeJson(h->document, s.start, s.end, m_ways.encoding); };
    QJsonArray out;
    // A client that takes nested symbols gets a tree. Others get a flat list in which a symbol
    // points to its parent by name.
    if (m_hierarchicalSymbols) {
        // A std::function and not auto, because the lambda calls itself by this name.
        std::function<QJsonObject(const SymbolAnswer&)> tree = [&](const SymbolAnswer& s) {
            // The protocol wants selectionRange inside range, so a symbol's nameSpan has to lie
            // within its extent.
            QJsonObject o{{QStringLiteral("name"), QString::fromUtf8(s.name)},
                          {QStringLiteral("kind"), symbolKind(s.sort)},
                          {QStringLiteral("range"), range(s.extent)},
                          {QStringLiteral("selectionRange"), range(s.nameSpan)}};
            if (!s.detail.isEmpty())
                o.insert(QStringLiteral("detail"), QString::fromUtf8(s.detail));
            QJsonArray children;
            for (const SymbolAnswer& c : s.children)
                children.append(tree(c));
            if (!children.isEmpty())
                o.insert(QStringLiteral("children"), children);
            return o;
        };
        for (const SymbolAnswer& s : symbols)
            out.append(tree(s));
    } else {
        std::function<void(const SymbolAnswer&, const QString&)> flat = [&](const SymbolAnswer& s,
                                                                            const QString& container) {
            QJsonObject o{{QStringLiteral("name"), QString::fromUtf8(s.name)},
                          {QStringLiteral("kind"), symbolKind(s.sort)},
                          {QStringLiteral("location"), locationJson(h->document.uri(), range(s.extent))}};
            if (!container.isEmpty())
                o.insert(QStringLiteral("containerName"), container);
            out.append(o);
            // A parent comes before its children, and the nearest one alone is named: for c within
            // b within a, the container is b.
            for (const SymbolAnswer& c : s.children)
                flat(c, QString::fromUtf8(s.name));
        };
        for (const SymbolAnswer& s : symbols)
            flat(s, QString());
    }
    respond(m.id, out);
}

// Folds are given in whole lines, so the position encoding plays no part. Unlike symbols, they do
// not wait for the names to be read.
void LspServer::foldingRange(const RpcMessage& m)
{
    Held* h = documentOf(m);
    if (!h)
        return;
    QJsonArray out;
    for (const FoldAnswer& f : h->features.folds()) {
        QJsonObject o{{QStringLiteral("startLine"), f.startLine}, {QStringLiteral("endLine"), f.endLine}};
        if (f.comment)
            o.insert(QStringLiteral("kind"), QStringLiteral("comment"));
        out.append(o);
    }
    respond(m.id, out);
}

void LspServer::codeAction(const RpcMessage& m)
{
    // The range is read before the document is looked up, so a request that lacks both is answered
    // once.
    const std::optional<LspRange> range = readRange(m.params.toObject().value(QLatin1String("range")));
    if (!range)
        return refuse(m.id, RpcErrorCode::InvalidParams, QStringLiteral("No range"));
    Held* h = documentOf(m);
    if (!h)
        return;
    respond(m.id, quickFixesJson(h->document, h->check, *range,
                                 m.params.toObject().value(QLatin1String("context")).toObject(), m_ways));
}

// Starts a job and returns without an answer. That comes from the finished signal, or from a
// cancel, a close or a shutdown if one of these takes the job out of m_formatting first.
void LspServer::formatting(const RpcMessage& m)
{
    Held* h = documentOf(m);
    if (!h)
        return;
    const QString key = idKey(m.id);
    // The id is the map's key, so a second job under it would push out the first, whose request
    // would then never be answered.
    if (m_formatting.count(key))
        return refuse(m.id, RpcErrorCode::InvalidRequest, QStringLiteral("A request of this id is under way"));
    auto f = std::make_unique<Formatting>();
    f->id = m.id;
    f->uri = h->document.uri();
    f->version = h->document.version();
    // QByteArray shares its bytes until one side is changed, so this copy is cheap and still keeps
    // the text as it was through later edits.
    f->text = h->document.text();
    Formatting* job = f.get();
    // The handler captures the key and not the job, as the job may be gone by the time it runs. A
    // key no longer in the map has been answered already and must not be answered twice.
    connect(job->format.get(), &PrettyFormat::finished, this, [this, key](const PrettyFormat::Result& result) {
        const auto it = m_formatting.find(key);
        if (it == m_formatting.end())
            return;
        // The job leaves the map before its answer is sent, so the id is free again by the time
        // the client sees it.
        std::unique_ptr<Formatting> done = std::move(it->second);
        m_formatting.erase(it);
        const auto doc = m_documents.find(done->uri);
        // The version alone would not do: a change without a readable version alters the text and
        // leaves the number as it was.
        if (doc == m_documents.end() || doc->second->document.version() != done->version
            || doc->second->document.text() != done->text) {
            refuse(done->id, RpcErrorCode::ContentModified, QStringLiteral("The document changed while it was formatted"));
        } else if (!result.formatted) {
            refuse(done->id, RpcErrorCode::RequestFailed, result.problem);
        } else {
            const LspDocument& document = doc->second->document;
            QJsonArray edits;
            // With no edit the list stays empty, which tells the client there is nothing to
            // change. The offsets fit the document because its text was just found equal to the
            // one formatted.
            if (const std::optional<ByteEdit> edit = formattingEdit(document, result.text))
                edits.append(QJsonObject{
                    {QStringLiteral("range"),
                     rangeJson(document, edit->position, edit->position + edit->removed, m_ways.encoding)},
                    {QStringLiteral("newText"), QString::fromUtf8(edit->inserted)}});
            respond(done->id, edits);
        }
        // Not from inside its own signal.
        done->format.release()->deleteLater();
    });
    // The job is in the map before it starts, so that its handler finds it even if it finishes at
    // once. f is empty after the move, hence job below.
    m_formatting[key] = std::move(f);
    job->format->start(a68g(), h->document.text());
}
