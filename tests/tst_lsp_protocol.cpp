// The language server as a client meets it: `zorvik --lsp` started as a
// process, with the real a68g, and a table of exchanges: what goes in
// (requests, notifications, bytes that are no message), what must come out
// (each answer by its id; the notifications in their order, nothing else
// between them), and how the server ends. "%URI%" in a row stands for the
// program's file URI, "%A68G%" for the a68g on PATH. Then the formatting,
// which a68g's own pretty printer judges, and the whole programs of the
// corpus, whose diagnostics `zorvik --check` judges.
#include "corpusrows.h"
#include "lspsession.h"
#include "testutil.h"
#include "toolchain/a68groom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace {

// The program most rows open: line 5's print follows line 4 without a ;
// (a68g marks the print; the hint's spot is the end of line 4, after text
// of two and four bytes to a character, and a surrogate pair).
const QByteArray Mistake = "BEGIN\n"
                           "  INT count := 3;\n"
                           "  PROC twice = (INT n) INT: 2 * n;\n"
                           "  print ((\"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9d\x84\x9e\", count, new line))\n"
                           "  print (twice (count))\n"
                           "END\n";
// a68g's wording, compared whole in the diagnostics and again inside the message that refuses to
// format the program.
const QByteArray SeparatorMessage = "possibly a missing or erroneous separator nearby.";
const QByteArray SeparatorHint =
    "A ; is probably missing at the end of line 4: put ; between two units or declarations (a , between the items of a list).";
// The end of line 4: 39 UTF-16 units, 43 bytes.
constexpr int Line4Units = 39;
// The ü and the ß take one byte more than they take UTF-16 units, the clef four bytes for its two
// units: 39 + 1 + 1 + 2 = 43.
constexpr int Line4Bytes = 43;

// A program a68g finds nothing wrong with, for the rows that expect an empty list of diagnostics.
// Its comment stays on one line, which formatting() needs for a text that no longer changes when
// printed again.
const QByteArray Clean = "BEGIN\n"
                         "  INT count := 3;\n"
                         "  PROC twice = (INT n) INT: 2 * n;\n"
                         "  # counted twice: 6 #\n"
                         "  print ((twice (count), new line))\n"
                         "END\n";

// Reads a row's JSON object. A slip in the JSON ends the whole run with the text at fault, since
// an empty object would otherwise quietly take the row's place. An array parses without error but
// gives an empty object too, so arrays go through answerArray().
QJsonObject obj(const char* json)
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json), &e);
    if (e.error != QJsonParseError::NoError)
        qFatal("a row's JSON: %s: %s", qPrintable(e.errorString()), json);
    return d.object();
}

// Adds the "jsonrpc" member and gives the message without its header: exchange() frames it later,
// once the placeholders are filled in and the length is known. The compact form matters to rows
// that edit the bytes by text, such as the one that replaces "line":2.
QByteArray body(const QJsonObject& o)
{
    QJsonObject m = o;
    m.insert("jsonrpc", "2.0");
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

// A client that takes all the richer forms the rows ask about. Without `utf8` it names no position
// encoding, which leaves the protocol's default of UTF-16; rows for poorer clients take members
// out or send an empty object.
QJsonObject capabilities(bool utf8 = false)
{
    QJsonObject c = obj(R"({"textDocument": {
        "hover": {"contentFormat": ["markdown", "plaintext"]},
        "publishDiagnostics": {"relatedInformation": true},
        "codeAction": {"codeActionLiteralSupport": {"codeActionKind": {"valueSet": ["quickfix"]}}},
        "documentSymbol": {"hierarchicalDocumentSymbolSupport": true},
        "completion": {"completionItem": {"documentationFormat": ["markdown", "plaintext"]}}}})");
    if (utf8)
        c.insert("general", obj(R"({"positionEncodings": ["utf-8", "utf-16"]})"));
    return c;
}

// The id is fixed at 1, which is why the rows' first answer has that id. Options left Undefined
// leave the member out altogether, which is not the same as sending null.
QByteArray initialize(const QJsonObject& caps = capabilities(), const QJsonValue& options = QJsonValue::Undefined)
{
    QJsonObject params{{"processId", QJsonValue::Null}, {"rootUri", QJsonValue::Null}, {"capabilities", caps}};
    if (!options.isUndefined())
        params.insert("initializationOptions", options);
    return body({{"id", 1}, {"method", "initialize"}, {"params", params}});
}

QByteArray initialized() { return body(obj(R"({"method": "initialized", "params": {}})")); }

// Opens the document under the placeholder URI, since the real one is not known until exchange()
// has made its folder. The text must be valid UTF-8, as it passes through a QString on its way
// into the JSON.
QByteArray didOpen(const QByteArray& text, int version = 1)
{
    return body({{"method", "textDocument/didOpen"},
                 {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"},
                                                                      {"languageId", "algol68"},
                                                                      {"version", version},
                                                                      {"text", QString::fromUtf8(text)}}}}}});
}

QByteArray change(int version, int l1, int c1, int l2, int c2, const QByteArray& text)
{
    const QJsonObject range{{"start", QJsonObject{{"line", l1}, {"character", c1}}},
                            {"end", QJsonObject{{"line", l2}, {"character", c2}}}};
    return body({{"method", "textDocument/didChange"},
                 {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}, {"version", version}}},
                                        {"contentChanges", QJsonArray{QJsonObject{{"range", range},
                                                                                  {"text", QString::fromUtf8(text)}}}}}}});
}

QByteArray at(int id, const char* method, int line, int character)
{
    return body({{"id", id},
                 {"method", method},
                 {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}}},
                                        {"position", QJsonObject{{"line", line}, {"character", character}}}}}});
}

// A request that names the document and nothing more. Rows also use it where the method needs a
// position, to see the lack refused, and cut its id out to make a notification of it.
QByteArray onDocument(int id, const char* method)
{
    return body({{"id", id}, {"method", method}, {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}}}}}});
}

// Asks with an empty range at the start of the line, so the line decides which fixes apply, not
// the column. The default context names no diagnostics; rows that pass some let the server find
// the fix through those.
QByteArray codeAction(int id, int line, const QJsonObject& context = obj(R"({"diagnostics": []})"))
{
    const QJsonObject range{{"start", QJsonObject{{"line", line}, {"character", 0}}},
                            {"end", QJsonObject{{"line", line}, {"character", 0}}}};
    return body({{"id", id},
                 {"method", "textDocument/codeAction"},
                 {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}}}, {"range", range},
                                        {"context", context}}}});
}

// Sends no params at all, which shutdown does not need, and which the refused requests do not get
// far enough to miss.
QByteArray request(int id, const char* method) { return body({{"id", id}, {"method", method}}); }
QByteArray exitNote() { return body(obj(R"({"method": "exit"})")); }
// The prefix tells exchange() to send the bytes as they are, with no header put before them; the
// prefix itself is not sent.
QByteArray raw(const QByteArray& bytes) { return "RAW:" + bytes; }
// An instruction to exchange(), not a body. It is compared whole, so no message may consist of
// this word alone; the same goes for WAIT and QUIET.
const QByteArray CloseInput = "CLOSE";

// What comes out: an answer to `id`, or a notification.
QJsonObject answer(int id, const char* result) { return {{"id", id}, {"result", obj(result)}}; }
// obj() would turn an array into an empty object, so array results are parsed here.
QJsonObject answerArray(int id, const char* result)
{
    return {{"id", id}, {"result", QJsonDocument::fromJson(QByteArray(result)).array()}};
}
// The result must be there and be null: that is a successful answer with nothing to say, unlike a
// refusal or an empty list.
QJsonObject answerNull(int id) { return {{"id", id}, {"result", QJsonValue::Null}}; }
// Names the code and leaves the message's wording open. The id is null where the server could not
// read one from what it was sent.
QJsonObject refusal(const QJsonValue& id, int code)
{
    return {{"id", id}, {"error", QJsonObject{{"code", code}}}};
}
// A negative version leaves the member out of the pattern, as for the clearing of a closed
// document, where the rows say nothing of a version.
QJsonObject published(int version, const QJsonArray& diagnostics)
{
    QJsonObject params{{"uri", "%URI%"}, {"diagnostics", diagnostics}};
    if (version >= 0)
        params.insert("version", version);
    return {{"method", "textDocument/publishDiagnostics"}, {"params", params}};
}
// The end is exclusive, as in the protocol: range(4, 2, 4, 7) covers the five characters from 2 to
// 6.
QJsonObject range(int l1, int c1, int l2, int c2)
{
    return {{"start", QJsonObject{{"line", l1}, {"character", c1}}}, {"end", QJsonObject{{"line", l2}, {"character", c2}}}};
}
QJsonArray separatorDiagnostics(int spot)
{
    return QJsonArray{
        QJsonObject{{"range", range(4, 2, 4, 7)},
                    {"severity", 1},
                    {"source", "a68g"},
                    {"message", QString::fromUtf8(SeparatorMessage)},
                    {"relatedInformation",
                     QJsonArray{QJsonObject{{"location", QJsonObject{{"uri", "%URI%"}, {"range", range(3, spot, 3, spot)}}},
                                            {"message", QString::fromUtf8(SeparatorHint)}}}}},
        QJsonObject{{"range", range(3, spot, 3, spot)}, {"severity", 4}, {"source", "zorvik"}}};
}
QJsonObject separatorFix(int line, int character)
{
    return QJsonObject{{"title", "Insert \";\" at the end of line " + QString::number(line + 1)},
                       {"kind", "quickfix"},
                       {"edit", QJsonObject{{"changes", QJsonObject{{"%URI%", QJsonArray{QJsonObject{
                                                                              {"range", range(line, character, line, character)},
                                                                              {"newText", ";"}}}}}}}}};
}

// The program the features' rows ask about (lines from 0):
//   1 a mode, 3-7 a procedure holding another, 8 an operator, 9-10 a
//   comment over two lines, 12 a label and the uses.
const QByteArray Features = "BEGIN\n"
                            "  MODE POINT = STRUCT (REAL x, y);\n"
                            "  INT count := 3;\n"
                            "  PROC twice = (INT n) INT:\n"
                            "    BEGIN\n"
                            "      PROC inner = (INT k) INT: k + n;\n"
                            "      inner (n)\n"
                            "    END;\n"
                            "  OP DOUBLE = (INT a) INT: twice (a);\n"
                            "  # a comment\n"
                            "    over two lines #\n"
                            "  IF count > 2 THEN print ((\"big\", new line)) FI;\n"
                            "  again: print ((twice (count), DOUBLE 2, new line))\n"
                            "END\n";

// The protocol requires the options with this request; what the result is judged by is a68g's own
// printing, which is not given them.
QByteArray formatRequest(int id)
{
    return body({{"id", id},
                 {"method", "textDocument/formatting"},
                 {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}}},
                                        {"options", QJsonObject{{"tabSize", 4}, {"insertSpaces", true}}}}}});
}

// A notification: the id of the request to give up stands in the params, and there is no id of its
// own, so no answer to it is expected.
QByteArray cancel(int id) { return body({{"method", "$/cancelRequest"}, {"params", QJsonObject{{"id", id}}}}); }
// The rest is sent once the next diagnostics have come.
const QByteArray WaitForDiagnostics = "WAIT";
// Nothing comes for a second and a half: the pause before a check and more.
const QByteArray Quiet = "QUIET";

QByteArray didSave()
{
    return body({{"method", "textDocument/didSave"}, {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}}}}}});
}

// A program over the size checked as you type.
QByteArray large()
{
    QByteArray text = "BEGIN\n  INT v := 1;\n";
    // Goes on until the text is strictly over the limit, as <= keeps the loop running at the limit
    // itself. Each pass adds 1016 bytes, and the one blank the row later inserts keeps the text
    // over it.
    while (text.size() <= A68gRoom::AsYouTypeBytes)
        text += "  v +:= 2; # " + QByteArray(1000, 'x') + " #\n";  // long lines: a quick check
    return text + "  SKIP\nEND\n";
}

// What a row prepares on disk before the server starts. The default prepares nothing, so the
// server finds no a68.ini in its working folder.
struct Setup {
    QByteArray a68ini;  // the server's working folder's, when not empty
};

// Placeholders in bytes and in patterns.
QByteArray fill(QByteArray bytes, const QString& uri)
{
    // Has to run before a body is measured for its Content-Length, since a URI or a path is seldom
    // as long as its placeholder.
    return bytes.replace("%URI%", uri.toUtf8()).replace("%A68G%", a68g().toUtf8());
}

// Walks an expected pattern to its leaves and fills each string; numbers, booleans and null come
// back as they are.
QJsonValue fill(const QJsonValue& v, const QString& uri)
{
    if (v.isString())
        return QString::fromUtf8(fill(v.toString().toUtf8(), uri));
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue& e : v.toArray())
            a.append(fill(e, uri));
        return a;
    }
    if (v.isObject()) {
        QJsonObject o;
        const QJsonObject in = v.toObject();
        // Keys are filled as well as values, because a workspace edit's "changes" has the
        // document's URI as its key.
        for (auto it = in.begin(); it != in.end(); ++it)
            o.insert(QString::fromUtf8(fill(it.key().toUtf8(), uri)), fill(it.value(), uri));
        return o;
    }
    return v;
}

QProcessEnvironment serverEnvironment()
{
    // Starts from the test's own environment, so that PATH still leads to a68g, and takes the
    // displays away.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");  // a window would fail: none may be made
    return env;
}

// A client's own application of text edits: positions in UTF-16 units
// are indexes into a QString's lines.
QString applied(const QString& text, const QJsonArray& edits)
{
    // A line starts after each LF, and after a CR that no LF follows, so CR LF counts once: in
    // "a\r\nb\rc" the lines start at 0, 3 and 5.
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || (text[i] == QLatin1Char('\r') && (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n'))))
            starts << i + 1;
    // A line beyond the last one stands for the end of the text, which lets an edit that replaces
    // everything end on the line after the last. The character is added without a check against
    // the line's length.
    const auto index = [&](const QJsonValue& p) {
        const int line = p["line"].toInt();
        return line >= starts.size() ? text.size() : starts[line] + p["character"].toInt();
    };
    QList<std::pair<qsizetype, std::pair<qsizetype, QString>>> cuts;
    for (const QJsonValue& e : edits)
        cuts.append({index(e["range"]["start"]), {index(e["range"]["end"]), e["newText"].toString()}});
    // All the edits' positions refer to the text before any of them, so the last in the text is
    // put in first: what it moves lies behind the places still to be changed. This needs edits
    // that do not overlap, which the protocol demands of the server.
    std::sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QString out = text;
    for (const auto& [from, rest] : cuts)
        out.replace(from, rest.first - from, rest.second);
    return out;
}

// What a68g's pretty printer makes of `text` when run on it directly, with
// the text's line ends and its line end at the end.
QByteArray prettyPrinted(const QByteArray& text, const QString& folder)
{
    // The folder is the caller's choice and apart from the document's, because a68g leaves its
    // prog.f beside the source it prints.
    QDir().mkpath(folder);
    const QString source = folder + "/prog.a68";
    writeFile(source, text);
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(a68g(), {"--pretty-print", source});
    p.waitForFinished(30000);
    QByteArray out = readAll(folder + "/prog.f");
    // One CR LF anywhere in the text makes all the output's line ends CR LF; a text that mixes the
    // two kinds would not get its mixture back.
    if (text.contains("\r\n"))
        out.replace("\n", "\r\n");
    // Restores a missing last line end where the text had one. The other way round nothing is cut:
    // a text without a last line end keeps whatever the printer ended with.
    if (text.endsWith('\n') && !out.endsWith('\n'))
        out += text.contains("\r\n") ? "\r\n" : "\n";
    return out;
}

}  // namespace

// Lets Setup be a column of the test data, which QTest stores as a QVariant; it must stand outside
// the namespace and before the first use.
Q_DECLARE_METATYPE(Setup)

class TestLspProtocol : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A QSKIP in initTestCase() skips the whole class, so without a68g no row runs and none
        // fails.
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    // A row gives the items to send, what must come back, the exit status and the preparation. The
    // patterns name what the row is about and leave the rest open, as initAnswer does with its
    // bare id. Answers and notifications may stand in `out` in any mixture, but the notifications'
    // order among themselves counts.
    void exchange_data()
    {
        QTest::addColumn<QList<QByteArray>>("in");
        QTest::addColumn<QList<QJsonObject>>("out");
        QTest::addColumn<int>("exitStatus");  // -1: still running at the end
        QTest::addColumn<Setup>("setup");
        const QByteArray init = initialize();
        const QJsonObject initAnswer{{"id", 1}};
        // The defaults fit most rows: the server must still be running when all has come, and no
        // a68.ini is written.
        const auto row = [](const char* name, const QList<QByteArray>& in, const QList<QJsonObject>& out,
                            int exitStatus = -1, const Setup& setup = {}) {
            QTest::newRow(name) << in << out << exitStatus << setup;
        };

        // The session.
        row("initialize: what is built",
            {init},
            {answer(1, "{\"capabilities\": {\"positionEncoding\": \"utf-16\","
                       " \"textDocumentSync\": {\"openClose\": true, \"change\": 2},"
                       " \"completionProvider\": {}, \"hoverProvider\": true, \"definitionProvider\": true,"
                       " \"signatureHelpProvider\": {\"triggerCharacters\": [\"(\", \",\"]},"
                       " \"documentSymbolProvider\": true, \"foldingRangeProvider\": true,"
                       " \"documentFormattingProvider\": true,"
                       " \"codeActionProvider\": {\"codeActionKinds\": [\"quickfix\"]}},"
                       " \"serverInfo\": {\"name\": \"zorvik\"}}")});
        // The client offers both encodings with utf-8 first, and the server has to say which it
        // took, since every column after this is counted in it.
        row("initialize: UTF-8 when the client offers it", {initialize(capabilities(true))},
            {answer(1, R"({"capabilities": {"positionEncoding": "utf-8"}})")});
        // The early request is refused with -32002 (server not initialized) and does no harm: the
        // initialize behind it is answered as usual.
        row("a request before initialize", {request(5, "shutdown"), init}, {refusal(5, -32002), initAnswer});
        // That the didOpen was dropped shows in two ways: the later hover is refused as for a
        // document not open, and no diagnostics are expected.
        row("a notification before initialize is dropped", {didOpen(Clean), init, initialized(), at(2, "textDocument/hover", 2, 8)},
            {initAnswer, refusal(2, -32602)});
        // Both answers have the id 1 and exchange() takes the first match, so the order in `out`
        // matters here: success first, then the refusal.
        row("initialize twice", {init, initialized(), initialize()}, {initAnswer, refusal(1, -32600)});
        row("an unknown request", {init, initialized(), request(2, "textDocument/rename")}, {initAnswer, refusal(2, -32601)});
        row("an unknown notification is dropped",
            {init, initialized(), body(obj(R"({"method": "workspace/didChangeWatchedFiles", "params": {}})")),
             body(obj(R"({"method": "$/setTrace", "params": {"value": "off"}})")), request(2, "shutdown")},
            {initAnswer, answerNull(2)});
        row("an answer from the client is passed over",
            {init, initialized(), body(obj(R"({"id": 99, "result": null})")), request(2, "shutdown")},
            {initAnswer, answerNull(2)});
        // The body is cut short but its header is right, so the reader still knows where the next
        // message begins. No id could be read, hence the null.
        row("JSON that cannot be read", {init, "{\"jsonrpc\": \"2.0\", \"id\": 2, ", request(3, "shutdown")},
            {initAnswer, refusal(QJsonValue::Null, -32700), answerNull(3)});
        // The body without a length is a whole shutdown request with id 2, and it must not be
        // carried out: an answer to 2 would fail the row, and so would a refusal of request 3 for
        // coming after a shutdown.
        row("a header without a length, then the next message",
            {init, raw("Content-Type: application/vscode-jsonrpc\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\"}"),
             request(3, "shutdown")},
            {initAnswer, refusal(QJsonValue::Null, -32700), answerNull(3)});
        row("a header of garbage", {init, raw(QByteArray(20000, 'x')), request(3, "shutdown")},
            {initAnswer, refusal(QJsonValue::Null, -32700), answerNull(3)});
        row("a batch is no message", {init, "[" + request(2, "shutdown") + "]", request(3, "shutdown")},
            {initAnswer, refusal(QJsonValue::Null, -32600), answerNull(3)});
        row("a method that is no string", {init, body(obj(R"({"id": 2, "method": 7})"))},
            {initAnswer, refusal(2, -32600)});
        // The position is refused with -32602 (invalid params), and the refusal leaves the
        // document alone: its check still publishes the empty list for version 1.
        row("hover without a position", {init, initialized(), didOpen(Clean), onDocument(2, "textDocument/hover")},
            {initAnswer, refusal(2, -32602), published(1, {})});
        // Filling "%URI%" with itself leaves the placeholder for exchange() to fill. The edit
        // works on the compact JSON, turning the line into -2.
        row("a position that is no count",
            {init, initialized(), didOpen(Clean), fill(at(2, "textDocument/hover", 2, 8), "%URI%").replace("\"line\":2", "\"line\":-2")},
            {initAnswer, refusal(2, -32602), published(1, {})});
        row("a document not open", {init, initialized(), at(2, "textDocument/definition", 0, 0)},
            {initAnswer, refusal(2, -32602)});
        row("after shutdown a request is refused",
            {init, initialized(), request(2, "shutdown"), request(3, "textDocument/hover")},
            {initAnswer, answerNull(2), refusal(3, -32600)});
        row("exit after shutdown: status 0", {init, initialized(), request(2, "shutdown"), exitNote()},
            {initAnswer, answerNull(2)}, 0);
        row("exit without shutdown: status 1", {init, initialized(), exitNote()}, {initAnswer}, 1);
        // With no initialize there is nothing to answer, so no output is expected, just the
        // status.
        row("exit before initialize: status 1", {exitNote()}, {}, 1);
        // A client that goes away without a shutdown gives the same status as an exit without one;
        // the row after this shows that the shutdown makes the difference, not the exit note.
        row("the input closed: status 1", {init, CloseInput}, {initAnswer}, 1);
        row("the input closed after shutdown: status 0", {init, request(2, "shutdown"), CloseInput},
            {initAnswer, answerNull(2)}, 0);

        // Diagnostics.
        row("a mistake: a68g's place, the hint related, its spot a Hint", {init, initialized(), didOpen(Mistake)},
            {initAnswer, published(1, separatorDiagnostics(Line4Units))});
        row("the same counted in UTF-8", {initialize(capabilities(true)), initialized(), didOpen(Mistake)},
            {initAnswer, published(1, separatorDiagnostics(Line4Bytes))});
        // The CR belongs to the line end and not to the line, so the spot stays at 39 and does not
        // move behind it.
        row("the same with CR LF", {init, initialized(), didOpen(QByteArray(Mistake).replace("\n", "\r\n"))},
            {initAnswer, published(1, separatorDiagnostics(Line4Units))});
        // In "\tINT x := y;" the tab is character 0 and the undeclared y is character 10. A tab
        // widened to a column stop would put it further right.
        row("a tab counts one", {init, initialized(), didOpen("BEGIN\n\tINT x := y;\n\tSKIP\nEND\n")},
            {initAnswer, published(1, QJsonArray{QJsonObject{{"range", range(1, 10, 1, 11)}, {"severity", 1}}})});
        row("a warning", {init, initialized(), didOpen("BEGIN\n  INT unused = 1;\n  SKIP\nEND\n")},
            {initAnswer, published(1, QJsonArray{QJsonObject{{"range", range(1, 6, 1, 12)}, {"severity", 2},
                                                              {"message", "tag \"unused\" is not used, in VOID closed-clause "
                                                                          "starting at \"BEGIN\" in line 1."}}})});
        row("a clean program", {init, initialized(), didOpen(Clean)}, {initAnswer, published(1, {})});
        // The text has no line to point at, so the error is given an empty range at the very
        // start, a position that even an empty document has.
        row("no program at all: a68g's refusal at the start",
            {init, initialized(), didOpen("")},
            {initAnswer, published(1, QJsonArray{QJsonObject{{"range", range(0, 0, 0, 0)}, {"severity", 1}}})});
        // WaitForDiagnostics holds the change back until the first check has published, so both
        // versions' diagnostics come, the second list empty.
        row("the fix typed: checked again, and clean",
            {init, initialized(), didOpen(Mistake), WaitForDiagnostics, change(2, 3, Line4Units, 3, Line4Units, ";")},
            {initAnswer, published(1, separatorDiagnostics(Line4Units)), published(2, {})});
        // Without the wait, opening and change arrive together, and version 1 must not be
        // published at all: the one notification expected is version 2's, and any other would fail
        // the row.
        row("a change cancels the check under way",
            {init, initialized(), didOpen(Mistake), change(2, 3, Line4Units, 3, Line4Units, ";")},
            {initAnswer, published(2, {})});
        // The ; goes in first, so that the one error left is the undeclared "countx". Character 28
        // is just behind "count,"; read as a byte offset it would fall inside that word. The
        // inserted blank puts the name at 29 to 35.
        row("an edit after non-ASCII text lands where the client put it",
            {init, initialized(), didOpen(Mistake), change(2, 3, Line4Units, 3, Line4Units, ";"),
             change(3, 3, 28, 3, 28, " countx,")},
            {initAnswer, published(3, QJsonArray{QJsonObject{{"range", range(3, 29, 3, 35)}, {"severity", 1}}})});
        // After the change Quiet demands silence, so version 2's diagnostics can come from nothing
        // but the save.
        row("a large text: checked when opened and saved, not as it changes",
            {init, initialized(), didOpen(large()), WaitForDiagnostics, change(2, 1, 0, 1, 0, " "), Quiet, didSave()},
            {initAnswer, published(1, QJsonArray{"..."}), published(2, QJsonArray{"..."})});
        // Makes a didClose of a foldingRange request by cutting out its id and renaming the
        // method. The close must also stop the check begun for version 1: the one list expected is
        // the empty one.
        row("a closed document's diagnostics are cleared",
            {init, initialized(), didOpen(Mistake), onDocument(2, "textDocument/foldingRange").replace("\"id\":2,", "")
                                                       .replace("textDocument/foldingRange", "textDocument/didClose")},
            {initAnswer, published(-1, {})});
        // A checker that cannot be found is no mistake in the program, so the list is empty and
        // the user is told by a message, whose type 2 is a warning.
        row("no a68g where the client says",
            {initialize(capabilities(), obj(R"({"a68g": "/nonexistent/a68g"})")), initialized(), didOpen(Mistake)},
            {initAnswer, published(1, {}),
             {{"method", "window/showMessage"},
              {"params", QJsonObject{{"type", 2}, {"message", "Not checked: the Algol 68 system \"/nonexistent/a68g\" "
                                                              "was not found."}}}}});
        // The first line of a68.ini names the a68g to run. exchange() writes the file into the
        // server's working folder, not beside the document.
        row("the a68g of a68.ini in the working folder", {init, initialized(), didOpen(Mistake)},
            {initAnswer, published(1, {}),
             {{"method", "window/showMessage"},
              {"params", QJsonObject{{"message", "Not checked: the Algol 68 system \"/nonexistent/ini-a68g\" was not "
                                                 "found."}}}}},
            -1, Setup{"/nonexistent/ini-a68g\r\n\r\n"});
        // The a68.ini names a program that does not exist, so the full diagnostics can come just
        // if the client's choice wins.
        row("the client's a68g over a68.ini",
            {initialize(capabilities(), obj(R"({"a68g": "%A68G%"})")), initialized(), didOpen(Mistake)},
            {initAnswer, published(1, separatorDiagnostics(Line4Units))}, -1, Setup{"/nonexistent/ini-a68g\r\n\r\n"});

        // Quick fixes, once the check has been made.
        const QList<QByteArray> checked{init, initialized(), didOpen(Mistake), WaitForDiagnostics};
        // The rows below begin with this exchange, sent up to the wait, so a code action is asked
        // for when the check's results are there.
        const QJsonObject mistakePublished = published(1, separatorDiagnostics(Line4Units));
        const QJsonObject fixAt{{"id", 2}, {"result", QJsonArray{separatorFix(3, Line4Units)}}};
        // No fix is an empty list, not null and not an error.
        const QJsonObject noFix{{"id", 2}, {"result", QJsonArray()}};
        row("the fix on a68g's line", checked + QList<QByteArray>{codeAction(2, 4)}, {initAnswer, mistakePublished, fixAt});
        row("the fix on its spot's line", checked + QList<QByteArray>{codeAction(2, 3)}, {initAnswer, mistakePublished, fixAt});
        row("no fix on a line of neither", checked + QList<QByteArray>{codeAction(2, 1)}, {initAnswer, mistakePublished, noFix});
        // The x goes into the line the fix would edit, so the remembered column no longer fits.
        // Version 2's diagnostics are not listed: reading ends when all that is expected has come.
        row("no fix once the line it edits has changed",
            checked + QList<QByteArray>{change(2, 3, 2, 3, 2, "x"), codeAction(2, 4)}, {initAnswer, mistakePublished, noFix});
        row("the fix follows a line put above, and says so",
            checked + QList<QByteArray>{change(2, 0, 5, 0, 5, "\n"), codeAction(2, 5)},
            {initAnswer, mistakePublished, {{"id", 2}, {"result", QJsonArray{separatorFix(4, Line4Units)}}}});
        row("no fix where only other kinds are asked for",
            checked + QList<QByteArray>{codeAction(2, 4, obj(R"({"diagnostics": [], "only": ["refactor"]})"))},
            {initAnswer, mistakePublished, noFix});
        row("the fix of the diagnostic the client names",
            checked + QList<QByteArray>{codeAction(2, 0, obj(R"({"diagnostics": [{"data": {"check": 1, "item": 0},)"
                                                                 R"( "message": "x", "range": {"start": {"line": 4,)"
                                                                 R"( "character": 2}, "end": {"line": 4, "character": 7}}}]})"))},
            {initAnswer, mistakePublished, fixAt});
        // The same as above but for the check's number, 7, which is not the one the server made:
        // an item number from another check says nothing about this one's list.
        row("no fix for the diagnostic of an older check",
            checked + QList<QByteArray>{codeAction(2, 0, obj(R"({"diagnostics": [{"data": {"check": 7, "item": 0},)"
                                                                 R"( "message": "x", "range": {"start": {"line": 4,)"
                                                                 R"( "character": 2}, "end": {"line": 4, "character": 7}}}]})"))},
            {initAnswer, mistakePublished, noFix});
        QJsonObject noLiterals = capabilities();
        // Replaces "textDocument" as a whole, so the code action literals go, and with them the
        // hover, symbol and completion abilities.
        noLiterals.insert("textDocument", obj(R"({"publishDiagnostics": {"relatedInformation": true}})"));
        // Such a client gets a plain true in place of the list of kinds, and an empty list even on
        // the line where the fix applies.
        row("no fixes for a client that takes no code actions as values",
            {initialize(noLiterals), initialized(), didOpen(Mistake), WaitForDiagnostics, codeAction(2, 4)},
            {answer(1, R"({"capabilities": {"codeActionProvider": true}})"),
             published(1, QJsonArray{QJsonObject{{"range", range(4, 2, 4, 7)}}, QJsonObject{{"severity", 4}}}), noFix});
        // Now related information is gone too, so the hint has to find another way to the user.
        noLiterals.insert("textDocument", QJsonObject());
        row("a hint under the message for a client without related information",
            {initialize(noLiterals), initialized(), didOpen(Mistake)},
            {initAnswer, published(1, QJsonArray{QJsonObject{{"message", QString::fromUtf8(SeparatorMessage + "\n" + SeparatorHint)},
                                                              {"relatedInformation", "<absent>"}},
                                                  QJsonObject{{"severity", 4}}})});

        // What the server knows of the program.
        const QList<QByteArray> open{init, initialized(), didOpen(Features)};
        // The position is just behind the c of "count", so c is what has been typed: the edit
        // replaces characters 24 to 25. The program's own name comes before the prelude's "cacos",
        // although that sorts first by letter.
        row("completion: the program's names first, with mode and line",
            open + QList<QByteArray>{at(2, "textDocument/completion", 12, 25)},
            {initAnswer, answer(2, R"({"isIncomplete": false, "items": [{"label": "count", "detail": "REF INT", "kind": 6,)"
                                   R"( "documentation": {"kind": "markdown", "value": "variable, declared in line 3"},)"
                                   R"( "textEdit": {"newText": "count", "range": {"start": {"line": 12, "character": 24},)"
                                   R"( "end": {"line": 12, "character": 25}}}}, {"label": "cacos", "kind": 3}, "..."]})")});
        // Behind "DOU": in a bold word the offers are operators and the like, and kind 24 is the
        // protocol's Operator.
        row("completion: a bold word, the program's operator first",
            open + QList<QByteArray>{at(2, "textDocument/completion", 12, 35)},
            {initAnswer, answer(2, R"({"items": [{"label": "DOUBLE", "kind": 24}, "..."]})")});
        row("completion: nothing inside a comment", open + QList<QByteArray>{at(2, "textDocument/completion", 9, 8)},
            {initAnswer, answer(2, R"({"items": []})")});
        // The cursor is right behind the parenthesis, before any argument, and already counts as
        // being in the first one. The label's [7, 12] are the offsets of "INT n" in "twice (INT n)
        // INT".
        row("signature help: the parameter being written",
            open + QList<QByteArray>{at(2, "textDocument/signatureHelp", 12, 24)},
            {initAnswer, answer(2, R"({"signatures": [{"label": "twice (INT n) INT", "parameters": [{"label": [7, 12]}]}],)"
                                   R"( "activeSignature": 0, "activeParameter": 0})")});
        // The position is between the two opening parentheses, so the call around it is print and
        // not twice.
        row("signature help: the prelude's procedure with its note",
            open + QList<QByteArray>{at(2, "textDocument/signatureHelp", 12, 16)},
            {initAnswer, answer(2, R"({"signatures": [{"label": "print ([] SIMPLOUT) VOID", "parameters": [{"label": [7, 18]}],)"
                                   R"( "documentation": "Writes each item of the list to stand out: numbers, characters,)"
                                   R"( strings, and layout such as new line."}], "activeParameter": 0})")});
        // The inserted ", 5" puts the cursor in a second argument, while twice has one parameter.
        // The server must then leave the member out: a client would take a missing or stray index
        // differently from a right one.
        row("signature help: none marked past the last parameter",
            open + QList<QByteArray>{change(2, 12, 28, 12, 28, ", 5"), at(2, "textDocument/signatureHelp", 12, 31)},
            {initAnswer, answer(2, R"({"signatures": [{"label": "twice (INT n) INT", "parameters": "<absent>"}],)"
                                   R"( "activeParameter": "<absent>"})")});
        row("hover: a procedure of the program", open + QList<QByteArray>{at(2, "textDocument/hover", 12, 17)},
            {initAnswer, answer(2, R"({"contents": {"kind": "markdown", "value": "```algol68\nPROC (INT) INT twice\n```\n\n)"
                                   R"(procedure, declared in line 4"}, "range": {"start": {"line": 12, "character": 17},)"
                                   R"( "end": {"line": 12, "character": 22}}})")});
        row("hover: an operator, its declarations", open + QList<QByteArray>{at(2, "textDocument/hover", 12, 33)},
            {initAnswer, answer(2, R"({"contents": {"value": "```algol68\nOP DOUBLE PROC (INT) INT (line 9)\n```"}})")});
        row("hover: a mode", open + QList<QByteArray>{at(2, "textDocument/hover", 1, 8)},
            {initAnswer, answer(2, R"({"contents": {"value": "```algol68\nMODE POINT = STRUCT (REAL x, y)\n```\n\n)"
                                   R"(mode, declared in line 2"}})")});
        row("hover: the prelude's, with its note", open + QList<QByteArray>{at(2, "textDocument/hover", 12, 10)},
            {initAnswer, answer(2, R"({"contents": {"value": "```algol68\nPROC ([] SIMPLOUT) VOID print (standard prelude)\n```)"
                                   R"(\n\nWrites each item of the list to stand out: numbers, characters, strings, and layout)"
                                   R"( such as new line."}})")});
        // Character 8 is the blank between the label's colon and "print".
        row("hover: nothing on a blank", open + QList<QByteArray>{at(2, "textDocument/hover", 12, 8)},
            {initAnswer, answerNull(2)});
        // A client with no capabilities gets the same facts with no code fence.
        row("hover: plain text for a client without Markdown",
            {initialize(QJsonObject()), initialized(), didOpen(Features), at(2, "textDocument/hover", 12, 17)},
            {initAnswer, answer(2, R"({"contents": {"kind": "plaintext", "value": "PROC (INT) INT twice\nprocedure, declared in line 4"}})")});
        row("hover: counted in UTF-8 after non-ASCII text",
            {initialize(capabilities(true)), initialized(), didOpen(Mistake), at(2, "textDocument/hover", 3, 27)},
            {initAnswer, answer(2, R"({"contents": {"value": "```algol68\nREF INT count\n```\n\nvariable, declared in line 2"},)"
                                   R"( "range": {"start": {"line": 3, "character": 26}, "end": {"line": 3, "character": 31}}})")});
        row("definition: a variable", open + QList<QByteArray>{at(2, "textDocument/definition", 12, 24)},
            {initAnswer, answer(2, R"({"uri": "%URI%", "range": {"start": {"line": 2, "character": 6},)"
                                   R"( "end": {"line": 2, "character": 11}}})")});
        row("definition: a parameter seen from a routine inside",
            open + QList<QByteArray>{at(2, "textDocument/definition", 6, 13)},
            {initAnswer, answer(2, R"({"range": {"start": {"line": 3, "character": 20}, "end": {"line": 3, "character": 21}}})")});
        // The prelude has no place in any document, so the answer is null, though hover does have
        // something to say about the same name.
        row("definition: none for the prelude's", open + QList<QByteArray>{at(2, "textDocument/definition", 12, 10)},
            {initAnswer, answerNull(2)});
        row("document symbols: a tree", open + QList<QByteArray>{onDocument(2, "textDocument/documentSymbol")},
            {initAnswer, answerArray(2, R"j([{"name": "POINT", "kind": 23, "detail": "STRUCT (REAL x, y)",)j"
                                        R"( "selectionRange": {"start": {"line": 1, "character": 7}, "end": {"line": 1, "character": 12}},)"
                                        R"( "range": {"start": {"line": 1, "character": 7}, "end": {"line": 1, "character": 33}}},)"
                                        R"( {"name": "twice", "kind": 12, "detail": "PROC (INT) INT",)"
                                        R"( "range": {"start": {"line": 3, "character": 7}, "end": {"line": 7, "character": 7}},)"
                                        R"( "children": [{"name": "inner", "kind": 12}]},)"
                                        R"( {"name": "DOUBLE", "kind": 25}, {"name": "again", "kind": 20}])")});
        // The same declarations in a flat list, each parent before what it holds; the nesting
        // survives as "containerName" on inner alone.
        row("document symbols: a list for a client without trees",
            {initialize(QJsonObject()), initialized(), didOpen(Features), onDocument(2, "textDocument/documentSymbol")},
            {initAnswer, answerArray(2, R"([{"name": "POINT", "containerName": "<absent>"}, {"name": "twice"},)"
                                        R"( {"name": "inner", "containerName": "twice", "location": {"uri": "%URI%"}},)"
                                        R"( {"name": "DOUBLE"}, {"name": "again"}])")});
        row("folding ranges: the editor's folds", open + QList<QByteArray>{onDocument(2, "textDocument/foldingRange")},
            {initAnswer, answerArray(2, R"([{"startLine": 0, "endLine": 12}, {"startLine": 4, "endLine": 6},)"
                                        R"( {"startLine": 9, "endLine": 10, "kind": "comment"}])")});

        // Formatting's answers other than the edit (formatting() below).
        row("formatting a program with a mistake",
            {init, initialized(), didOpen(Mistake), formatRequest(2)},
            {initAnswer, mistakePublished,
             {{"id", 2}, {"error", QJsonObject{{"code", -32803},
                                               {"message", "Not formatted: a68g found errors; line 5: " +
                                                               QString::fromUtf8(SeparatorMessage)}}}}});
        // Refused with -32800 (request cancelled). The check is a matter apart from the
        // formatting, so its diagnostics still come.
        row("formatting cancelled", {init, initialized(), didOpen(Clean), formatRequest(2), cancel(2)},
            {initAnswer, refusal(2, -32800), published(1, {})});
        // An edit worked out for version 1 would spoil version 2, so the answer is -32801 (content
        // modified); the check goes on with the new text.
        row("formatting a text that changed meanwhile",
            {init, initialized(), didOpen(Clean), formatRequest(2), change(2, 0, 0, 0, 0, " ")},
            {initAnswer, refusal(2, -32801), published(2, {})});
        row("formatting a document closed meanwhile",
            {init, initialized(), didOpen(Clean), formatRequest(2),
             body({{"method", "textDocument/didClose"}, {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "%URI%"}}}}}})},
            {initAnswer, refusal(2, -32801), published(-1, {})});
    }

    // Runs one row against a server process: fills the placeholders, sends the items in order, and
    // matches what comes with what is expected. Items that only instruct, such as WAIT, first send
    // off the bytes gathered so far, so that they act at their place in the sequence.
    void exchange()
    {
        QFETCH(QList<QByteArray>, in);
        QFETCH(QList<QJsonObject>, out);
        QFETCH(int, exitStatus);
        QFETCH(Setup, setup);
        QTemporaryDir dir;
        // No such file is written: the server has the program's text from didOpen alone. Its
        // working folder is another one, so that a68.ini cannot be found through the document.
        const QString uri = QUrl::fromLocalFile(dir.filePath("prog.a68")).toString();
        QDir().mkpath(dir.filePath("server"));
        if (!setup.a68ini.isEmpty())
            QVERIFY(writeFile(dir.filePath("server/a68.ini"), setup.a68ini));
        LspSession server(QStringLiteral(ZORVIK_EXECUTABLE), dir.filePath("server"), serverEnvironment());

        QList<QJsonObject> answers, notes;
        // An id marks an answer, as none of the expected notifications has one.
        for (const QJsonObject& o : out)
            (o.contains("id") ? answers : notes) << fill(o, uri).toObject();
        // Each message that comes is one expected: an answer to its id, or
        // the next notification. `until` ends the reading at a notification
        // of that method; otherwise it goes on until all have come.
        const auto take = [&](const QString& until) {
            while (!answers.isEmpty() || !notes.isEmpty()) {
                const QJsonObject m = server.next();
                // An empty object means that the server sent nothing more in time, or has gone.
                if (m.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("nothing more came; %1 answers and %2 notifications still "
                                                    "expected, first ")
                                         .arg(answers.size())
                                         .arg(notes.size())
                                     + QString::fromUtf8(compactJson(answers.isEmpty() ? notes.first() : answers.first()))));
                QString why;
                if (!m.contains("method")) {
                    // The first expected answer with this id is taken, whatever the order in which
                    // the answers come; two with the same id are used up in the row's order.
                    const auto it = std::find_if(answers.begin(), answers.end(),
                                                 [&](const QJsonObject& a) { return a.value("id") == m.value("id"); });
                    if (it == answers.end())
                        QFAIL("an answer not asked for: " + compactJson(m));
                    if (!jsonHolds(m, *it, &why))
                        QFAIL(qPrintable(why + "\n  got " + QString::fromUtf8(compactJson(m))));
                    // Taken off the list, so that a second answer to the same request counts as
                    // one not asked for.
                    answers.erase(it);
                } else if (m.value("method") != QLatin1String("window/logMessage")) {
                    // Log messages are let by wherever they come; any other notification has to be
                    // the next one expected.
                    if (notes.isEmpty())
                        QFAIL("a notification not expected: " + compactJson(m));
                    if (!jsonHolds(m, notes.first(), &why))
                        QFAIL(qPrintable(why + "\n  got " + QString::fromUtf8(compactJson(m))));
                    notes.removeFirst();
                    // What is still expected stays in the lists for the next call. An empty
                    // `until` equals no method, so the last call reads on to the end.
                    if (m.value("method") == until)
                        return;
                }
            }
        };

        QByteArray stream;
        for (const QByteArray& item : in) {
            if (item == CloseInput) {
                // The messages before the close have to go out first, or the server would see its
                // input end without them.
                server.sendRaw(stream);
                stream.clear();
                server.closeInput();
            } else if (item == WaitForDiagnostics) {
                server.sendRaw(stream);
                stream.clear();
                take(QStringLiteral("textDocument/publishDiagnostics"));
                // QFAIL inside `take` leaves the lambda and not the test, so each call has to be
                // followed by this question.
                if (QTest::currentTestFailed())
                    return;
            } else if (item == Quiet) {
                server.sendRaw(stream);
                stream.clear();
                const QJsonObject m = server.waitFor(
                    [](const QJsonObject& m) { return m["method"] != QLatin1String("window/logMessage"); }, 1500);
                // Anything but a log message within the 1500 ms is one too many, and is printed.
                QVERIFY2(m.isEmpty(), compactJson(m).constData());
            } else if (item.startsWith("RAW:")) {
                stream += fill(item.mid(4), uri);
            } else {
                // Filled first and measured after, so the length counts the bytes that really go
                // out.
                const QByteArray b = fill(item, uri);
                stream += "Content-Length: " + QByteArray::number(b.size()) + "\r\n\r\n" + b;
            }
        }
        // All at once: what is answered at once comes before what waits
        // for a68g.
        server.sendRaw(stream);
        take(QString());
        if (QTest::currentTestFailed())
            return;
        // For the rest, a server that had died after its last answer would otherwise go unnoticed.
        if (exitStatus >= 0)
            QCOMPARE(server.waitForExit(), exitStatus);
        else
            QVERIFY(server.running());
    }

    // The formatting's edit makes the text a68g's pretty printer makes of
    // it, in the text's own line ends, and writes nothing beside the
    // document; a text already printed so takes no edit.
    void formatting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("printedAlready");
        QTest::newRow("LF") << Features << false;
        QTest::newRow("CR LF") << QByteArray(Features).replace("\n", "\r\n") << false;
        QTest::newRow("no line end at the end") << Clean.chopped(1) << false;
        // The text is empty here because it has to be made by a68g in a folder that formatting()
        // creates.
        QTest::newRow("as printed already") << QByteArray() << true;
    }

    void formatting()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, printedAlready);
        QTemporaryDir dir;
        if (printedAlready)
            text = prettyPrinted(Clean, dir.filePath("first"));  // no comment over lines: a68g indents those again
        const QByteArray expected = prettyPrinted(text, dir.filePath("oracle"));
        // Guards the comparison itself: had a68g written nothing, the test would compare the
        // server with an empty or missing file.
        QVERIFY(!expected.isEmpty() && expected != "<missing>");
        QVERIFY(QDir().mkpath(dir.filePath("doc")));
        const QString path = dir.filePath("doc/prog.a68");
        QVERIFY(writeFile(path, text));
        // The folder holds the document and nothing else, so any file left behind shows against
        // this picture. It is taken before the server starts, which has its working folder one
        // level up.
        const auto before = folderSnapshot(dir.filePath("doc"));

        LspSession server(QStringLiteral(ZORVIK_EXECUTABLE), dir.path(), serverEnvironment());
        server.initialize(capabilities());
        server.notify("textDocument/didOpen",
                      QJsonObject{{"textDocument", QJsonObject{{"uri", QUrl::fromLocalFile(path).toString()},
                                                                {"languageId", "algol68"}, {"version", 1},
                                                                {"text", QString::fromUtf8(text)}}}});
        const QJsonObject answer = server.response(server.request(
            "textDocument/formatting", QJsonObject{{"textDocument", QJsonObject{{"uri", QUrl::fromLocalFile(path).toString()}}},
                                                   {"options", QJsonObject{{"tabSize", 4}, {"insertSpaces", true}}}}));
        QVERIFY2(answer.value("result").isArray(), compactJson(answer).constData());
        const QJsonArray edits = answer.value("result").toArray();
        // With nothing to change, the answer is an empty list, not an edit that replaces the text
        // with itself: a client would mark the document as changed.
        if (printedAlready)
            QCOMPARE(edits.size(), 0);
        else
            QCOMPARE(edits.size(), 1);
        // The edit is judged by the text it makes, not by its range, so the server may replace the
        // whole or a part.
        QCOMPARE(applied(QString::fromUtf8(text), edits).toUtf8(), expected);
        // The check's copy goes beside the document while a68g reads it
        // (so that included files are found), and goes once it is done.
        const bool checked = std::any_of(server.received.begin(), server.received.end(), [](const QJsonObject& m) {
            return m["method"] == QLatin1String("textDocument/publishDiagnostics");
        });
        // The diagnostics may have come while the formatting's answer was awaited and lie in
        // `received` already; if not, they are waited for, as the folder may be compared only when
        // the check is over.
        if (!checked)
            QVERIFY(!server.notification("textDocument/publishDiagnostics").isEmpty());
        QCOMPARE(folderSnapshot(dir.filePath("doc")), before);
    }

    // Over whole programs, and each with its first ; after line 3 taken
    // out: the diagnostics published are those `zorvik --check` prints,
    // the formatting is a68g's, and a declaration the outline names is
    // where its own name's definition goes.
    void corpus_data()
    {
        addCorpusRows();
    }

    void corpus()
    {
        QFETCH(QString, path);
        const QByteArray program = readAll(path);
        QTemporaryDir dir;
        for (const bool broken : {false, true}) {
            QByteArray text = program;
            if (broken) {
                // The three nested searches find the first, second and third line end, and the
                // outermost the first ; behind them: in "a\nb\nc\nd;" the line ends are at 1, 3
                // and 5, and the ; at 7.
                const qsizetype at = text.indexOf(';', text.indexOf('\n', text.indexOf('\n', text.indexOf('\n') + 1) + 1));
                QVERIFY(at > 0);
                text.remove(at, 1);
            }
            const QString file = dir.filePath(broken ? "broken.a68" : "whole.a68");
            QVERIFY(writeFile(file, text));
            QProcess check;
            // Hints are left out so that the output has one line per diagnostic, matching what is
            // gathered from the server below.
            check.start(QStringLiteral(ZORVIK_EXECUTABLE), {"--check", "--no-hints", file});
            QVERIFY(check.waitForFinished(30000));
            QStringList expected = QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            // Cuts the path and the colon behind it: "/t/whole.a68:5:3: error: x" becomes "5:3:
            // error: x".
            for (QString& line : expected)
                line = line.mid(file.size() + 1);  // LINE:COLUMN: SEVERITY: MESSAGE

            const QString uri = QUrl::fromLocalFile(file).toString();
            LspSession server(QStringLiteral(ZORVIK_EXECUTABLE), dir.path(), serverEnvironment());
            server.initialize(capabilities());
            server.notify("textDocument/didOpen",
                          QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"languageId", "algol68"}, {"version", 1},
                                                                    {"text", QString::fromUtf8(text)}}}});
            const QJsonObject published = server.notification("textDocument/publishDiagnostics");
            QStringList got;
            for (const QJsonValue& d : published["params"]["diagnostics"].toArray()) {
                if (d["severity"].toInt() == 4)
                    continue;  // a hint's spot: --check prints it as a note
                const QJsonValue start = d["range"]["start"];
                got << QStringLiteral("%1:%2: %3: %4")
                           .arg(start["line"].toInt() + 1)
                           .arg(start["character"].toInt() + 1)
                           .arg(d["severity"].toInt() == 2 ? "warning" : "error", d["message"].toString());
            }
            // The order counts too: the server must publish the diagnostics as --check prints
            // them.
            QCOMPARE(got, expected);
            if (broken) {
                // The missing ; has to be a mistake in a68g's eyes, or the comparison above would
                // hold for two empty lists and prove nothing. The loop then ends for this text, as
                // a program with errors is refused formatting.
                QVERIFY(!got.isEmpty());
                continue;
            }

            const QJsonObject formatted = server.response(server.request(
                "textDocument/formatting", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}}},
                                                       {"options", QJsonObject{{"tabSize", 4}, {"insertSpaces", true}}}}));
            QCOMPARE(applied(QString::fromUtf8(text), formatted["result"].toArray()).toUtf8(),
                     prettyPrinted(text, dir.filePath("oracle")));

            const QJsonObject symbols = server.response(
                server.request("textDocument/documentSymbol", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}}}}));
            QList<QJsonValue> all;
            // A std::function, since the lambda has to call itself by name; it lays the tree out
            // flat, each symbol before its children.
            std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& list) {
                for (const QJsonValue& s : list) {
                    all << s;
                    walk(s["children"].toArray());
                }
            };
            walk(symbols["result"].toArray());
            for (const QJsonValue& symbol : all) {
                // Asks at the first character of the declared name itself, where the definition
                // must be that same name: outline and definition have to agree on every range.
                const QJsonObject definition = server.response(server.request(
                    "textDocument/definition", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}}},
                                                           {"position", symbol["selectionRange"]["start"]}}));
                QVERIFY2(definition["result"]["range"] == symbol["selectionRange"],
                         (symbol["name"].toString().toUtf8() + ": " + compactJson(definition)).constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLspProtocol)
#include "tst_lsp_protocol.moc"
