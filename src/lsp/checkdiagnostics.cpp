/*
 * Turns the diagnostics held by a DocumentCheck into the JSON a client receives, as published
 * diagnostics and as quick-fix code actions. Both public functions walk the same held list:
 * diagnosticsJson adds a second entry for a hint's spot and a last one for a refusal, while
 * quickFixesJson keeps the items whose fix still matches the text and sorts them by distance from
 * the start of the range. Each held item is written by diagnosticJson, whose data pairs the
 * check's generation with the item's index, and names reads that pair back. The index means
 * nothing without the generation, since each finished check replaces the list.
 */
#include "lsp/checkdiagnostics.h"

#include "lsp/lspjson.h"
#include "lsp/positionencoding.h"
#include "text/diagnosticreport.h"

#include <QJsonObject>
#include <algorithm>
#include <limits>

namespace {

constexpr int SeverityError = 1;
constexpr int SeverityWarning = 2;
constexpr int SeverityHint = 4;

// ASCII only: the bytes of a multi-byte UTF-8 character are no word bytes, so a word ends before
// one and wordAt takes such a character by its sequence length.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// What to underline at a place of a line: the word there, else the
// character; nothing past the line's end.
std::pair<qsizetype, qsizetype> wordAt(QByteArrayView line, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, line.size());
    // Must come before line[at] is read; the range is then empty, at the line's end.
    if (at == line.size())
        return {at, at};
    // The scan only goes forward: in "foo := 1", offset 0 gives {0, 3} and offset 1 gives {1, 3}.
    qsizetype end = at;
    if (isWordByte(line[at])) {
        while (end < line.size() && isWordByte(line[end]))
            ++end;
    } else {
        // At least one byte, whatever length is reported, so that the character gets a range that
        // is not empty.
        end += std::max(1, utf8SequenceLength(line, at));
    }
    return {at, std::min(end, line.size())};
}

// A line from its first non-blank to its end: where a68g marks only the line.
std::pair<qsizetype, qsizetype> wholeLine(QByteArrayView line)
{
    qsizetype start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    // Blanks alone are marked in full rather than as an empty range: "  x" gives {2, 3}, but three
    // spaces give {0, 3}.
    return {start == line.size() ? 0 : start, line.size()};
}

// `line` is 0-based and may be -1 or past the end; the range is then the empty one at the text's
// start. wordAt and wholeLine count from the line's start, so the line's own start is added before
// rangeJson.
QJsonObject placeRange(const LspDocument& document, int line, qsizetype byteOffset, bool exact,
                       PositionEncoding encoding)
{
    if (line < 0 || line >= document.lineCount())
        return rangeJson(document, 0, 0, encoding);
    const QByteArrayView text = document.lineText(line);
    const auto [start, end] = exact ? wordAt(text, byteOffset) : wholeLine(text);
    const qsizetype base = document.lineStart(line);
    return rangeJson(document, base + start, base + end, encoding);
}

QJsonObject diagnosticRange(const LspDocument& document, const HeldDiagnostic& h, PositionEncoding encoding)
{
    // Uses h.line, which follows edits, not the diagnostic's own line, which stays as a68g gave
    // it. A place in an included file has no range in this document, so it falls back to the
    // start.
    if (!h.diagnostic.hasLocation() || !h.diagnostic.file.isEmpty() || h.line < 0)
        return rangeJson(document, 0, 0, encoding);
    return placeRange(document, h.line, h.diagnostic.byteOffset, h.diagnostic.columnExact, encoding);
}

int severity(A68gSeverity s)
{
    return s == A68gSeverity::Warning ? SeverityWarning : SeverityError;
}

// a68g's words; a diagnostic of an included file names that file and line.
QString messageOf(const A68gDiagnostic& d)
{
    if (!d.file.isEmpty() && d.hasLocation())
        return d.file + QLatin1Char(':') + QString::number(d.line) + QLatin1Char(':') + QString::number(d.column) +
               QStringLiteral(": ") + d.message;
    if (!d.file.isEmpty())
        return d.file + QStringLiteral(": ") + d.message;
    return d.message;
}

// Compares the two places as the check gave them, so lines that later edits have moved do not
// change the answer. True also means that the hint and its spot are set and the spot's line is not
// lost, which spotRange relies on.
bool spotDiffers(const HeldDiagnostic& h)
{
    return h.hint && h.hint->spot && h.spotLine >= 0
           && (h.hint->spot->line != h.diagnostic.line || h.hint->spot->byteOffset != h.diagnostic.byteOffset);
}

QJsonObject spotRange(const LspDocument& document, const HeldDiagnostic& h, PositionEncoding encoding)
{
    return placeRange(document, h.spotLine, h.hint->spot->byteOffset, true, encoding);
}

// `item` is an index into check.held() and must be in range.
QJsonObject diagnosticJson(const LspDocument& document, const DocumentCheck& check, int item,
                           const ClientWays& ways)
{
    const HeldDiagnostic& h = check.held()[item];
    QJsonObject o;
    o.insert(QStringLiteral("range"), diagnosticRange(document, h, ways.encoding));
    o.insert(QStringLiteral("severity"), severity(h.diagnostic.severity));
    o.insert(QStringLiteral("source"), QStringLiteral("a68g"));
    QString message = messageOf(h.diagnostic);
    if (h.hint) {
        if (ways.relatedInformation) {
            const QJsonObject where = spotDiffers(h) ? spotRange(document, h, ways.encoding)
                                                     : diagnosticRange(document, h, ways.encoding);
            o.insert(QStringLiteral("relatedInformation"),
                     QJsonArray{QJsonObject{{QStringLiteral("location"), locationJson(document.uri(), where)},
                                            {QStringLiteral("message"), hintLine(*h.hint)}}});
        } else {
            // The hint goes after a68g's words, never before them: names recognises the message by
            // its beginning.
            message += QLatin1Char('\n') + hintLine(*h.hint);
        }
    }
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("data"),
             QJsonObject{{QStringLiteral("check"), check.generation()}, {QStringLiteral("item"), item}});
    return o;
}

// The fix of a held diagnostic as an edit of the text now: none when it
// has none, or the line it edits is no longer as the hint saw it.
std::optional<ByteEdit> fixNow(const LspDocument& document, const HeldDiagnostic& h)
{
    if (!h.hint || !h.hint->fix || h.fixLine < 0 || h.fixLine >= document.lineCount())
        return std::nullopt;
    const HintFix& fix = *h.hint->fix;
    const QByteArrayView line = document.lineText(h.fixLine);
    // The fix's offsets were counted in fix.lineText, so they hit the same bytes only while the
    // line is equal to it.
    if (line != QByteArrayView(fix.lineText))
        return std::nullopt;
    // Only position, removed and inserted are filled in, which is all that quickFixesJson reads.
    ByteEdit edit;
    edit.position = document.lineStart(h.fixLine) + fix.lineOffset;
    edit.removed = fix.removed;
    edit.inserted = fix.inserted;
    // An edit past the line's end is one at the end of the text.
    if (fix.lineOffset > line.size() && edit.position != document.text().size())
        return std::nullopt;
    if (edit.position > document.text().size() || edit.position + edit.removed > document.text().size())
        return std::nullopt;
    return edit;
}

// The fix's words, with the line it names where edits since the check
// have moved that line.
QString fixTitle(const HeldDiagnostic& h)
{
    // Needs a hint with a fix, which an edit from fixNow guarantees.
    const HintFix& fix = *h.hint->fix;
    QString title = fix.label;
    if (h.fixLine + 1 != fix.line) {
        const QString was = QStringLiteral("line ") + QString::number(fix.line);
        const qsizetype at = title.indexOf(was);
        const qsizetype end = at + was.size();
        if (at >= 0 && (end == title.size() || !title[end].isDigit()))
            title.replace(at, was.size(), QStringLiteral("line ") + QString::number(h.fixLine + 1));
    }
    return title;
}

// Whether the client's diagnostic is this held one: by the data we gave
// it, else by its message and line.
bool names(const QJsonObject& given, const LspDocument& document, const DocumentCheck& check, int item,
           const ClientWays& ways)
{
    const QJsonObject data = given.value(QLatin1String("data")).toObject();
    // Once an item is given, the pair alone decides: a diagnostic of an older check is not tried
    // again by its message. The default of -1 equals no index, so a value that is no number fails.
    if (data.contains(QLatin1String("item")))
        return data.value(QLatin1String("check")).toInt(-1) == check.generation()
               && data.value(QLatin1String("item")).toInt(-1) == item;
    const HeldDiagnostic& h = check.held()[item];
    const QJsonObject range = diagnosticRange(document, h, ways.encoding);
    // Only the beginning is compared, as the hint may follow under the message, and only the start
    // of the range, recomputed for the text as it is now.
    return given.value(QLatin1String("message")).toString().startsWith(messageOf(h.diagnostic))
           && given.value(QLatin1String("range")).toObject().value(QLatin1String("start"))
                  == range.value(QLatin1String("start"));
}

}  // namespace

QJsonArray diagnosticsJson(const LspDocument& document, const DocumentCheck& check, const ClientWays& ways)
{
    QJsonArray out;
    for (int i = 0; i < check.held().size(); ++i) {
        const HeldDiagnostic& h = check.held()[i];
        // Skipped items still count in i, so the item number in data is a place in held(), not in
        // the published array.
        if (h.diagnostic.severity == A68gSeverity::Frame)
            continue;
        const QJsonObject d = diagnosticJson(document, check, i, ways);
        out.append(d);
        if (spotDiffers(h)) {
            QJsonObject spot;
            spot.insert(QStringLiteral("range"), spotRange(document, h, ways.encoding));
            spot.insert(QStringLiteral("severity"), SeverityHint);
            spot.insert(QStringLiteral("source"), QStringLiteral("zorvik"));
            spot.insert(QStringLiteral("message"), hintLine(*h.hint));
            // The link back: the spot's diagnostic points at a68g's place, as that one's related
            // information points at the spot.
            if (ways.relatedInformation)
                spot.insert(QStringLiteral("relatedInformation"),
                            QJsonArray{QJsonObject{
                                {QStringLiteral("location"),
                                 locationJson(document.uri(), d.value(QLatin1String("range")).toObject())},
                                {QStringLiteral("message"), messageOf(h.diagnostic)}}});
            out.append(spot);
        }
    }
    // A refusal is no held item, so it carries no data and sits at the text's start.
    if (!check.refusal().isEmpty()) {
        QJsonObject d;
        d.insert(QStringLiteral("range"), rangeJson(document, 0, 0, ways.encoding));
        d.insert(QStringLiteral("severity"), SeverityError);
        d.insert(QStringLiteral("source"), QStringLiteral("a68g"));
        d.insert(QStringLiteral("message"), check.refusal());
        out.append(d);
    }
    return out;
}

QJsonArray quickFixesJson(const LspDocument& document, const DocumentCheck& check, const LspRange& range,
                          const QJsonObject& context, const ClientWays& ways)
{
    // The answers below are code action objects, so a client that takes no literals gets none.
    if (!ways.codeActionLiterals)
        return {};
    const QJsonValue only = context.value(QLatin1String("only"));
    // Without an `only` array nothing is filtered; an empty array matches no kind and gives no
    // fixes. The dot in the prefix admits sub-kinds but not other words that begin with
    // "quickfix".
    if (only.isArray()) {
        const QJsonArray kinds = only.toArray();
        const bool wanted = std::any_of(kinds.begin(), kinds.end(), [](const QJsonValue& k) {
            const QString kind = k.toString();
            return kind.isEmpty() || kind == QLatin1String("quickfix") || kind.startsWith(QLatin1String("quickfix."));
        });
        if (!wanted)
            return {};
    }
    const QJsonArray given = context.value(QLatin1String("diagnostics")).toArray();
    // The ends may come in either order.
    const qint64 first = std::min(range.start.line, range.end.line);
    const qint64 last = std::max(range.start.line, range.end.line);
    const qsizetype caret = document.offsetAt(range.start, ways.encoding);

    struct Offer {
        qsizetype distance;
        int item;
        ByteEdit edit;
    };
    std::vector<Offer> offers;
    for (int i = 0; i < check.held().size(); ++i) {
        const HeldDiagnostic& h = check.held()[i];
        // Comes first: a result means that the hint and its fix exist, so they are dereferenced
        // freely below.
        const std::optional<ByteEdit> edit = fixNow(document, h);
        if (!edit)
            continue;
        // The places on the lines asked about, the nearest to the start of
        // the range first.
        std::optional<qsizetype> distance;
        const auto consider = [&](int line, qsizetype byteOffset) {
            if (line < first || line > last || line >= document.lineCount())
                return;
            // Capped at the line's end, so that the place cannot spill into the next line. With
            // the caret at 40 and places at 52 and 37, the distances are 12 and 3, and 3 is kept.
            const qsizetype at = document.lineStart(line) + std::min<qsizetype>(byteOffset, document.lineText(line).size());
            const qsizetype d = std::abs(at - caret);
            distance = distance ? std::min(*distance, d) : d;
        };
        consider(h.line, h.diagnostic.byteOffset);
        if (h.hint->spot)
            consider(h.spotLine, h.hint->spot->byteOffset);
        consider(h.fixLine, h.hint->fix->lineOffset);
        if (!distance) {
            const bool named = std::any_of(given.begin(), given.end(), [&](const QJsonValue& g) {
                return names(g.toObject(), document, check, i, ways);
            });
            if (!named)
                continue;
            // Named by the client but on none of the lines asked about: sorts after the fixes that
            // are near.
            distance = std::numeric_limits<qsizetype>::max();
        }
        offers.push_back({*distance, i, *edit});
    }
    // Stable, so that equal distances keep the order of the check.
    std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.distance < b.distance; });

    QJsonArray out;
    for (const Offer& offer : offers) {
        const HeldDiagnostic& h = check.held()[offer.item];
        const QJsonObject edit{
            {QStringLiteral("range"),
             rangeJson(document, offer.edit.position, offer.edit.position + offer.edit.removed, ways.encoding)},
            {QStringLiteral("newText"), QString::fromUtf8(offer.edit.inserted)}};
        QJsonObject action;
        action.insert(QStringLiteral("title"), fixTitle(h));
        action.insert(QStringLiteral("kind"), QStringLiteral("quickfix"));
        // Without a line here the diagnostic would only point at the text's start, so the action
        // goes without it.
        if (h.line >= 0)
            action.insert(QStringLiteral("diagnostics"), QJsonArray{diagnosticJson(document, check, offer.item, ways)});
        // Read before the append, so it is true for the first and nearest action alone.
        action.insert(QStringLiteral("isPreferred"), out.isEmpty());
        action.insert(QStringLiteral("edit"),
                      QJsonObject{{QStringLiteral("changes"),
                                   QJsonObject{{document.uri(), QJsonArray{edit}}}}});
        out.append(action);
    }
    return out;
}
