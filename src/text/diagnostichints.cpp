// a68g's messages read by their words (a68g 3.1.2), the text read by its
// tokens: the kind of fault, where to act and what edit fixes it.
#include "text/diagnostichints.h"

#include "text/a68lexer.h"
#include "text/a68pairs.h"
#include "text/a68prelude.h"
#include "text/analysedtext.h"
#include "text/learnerhints.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <deque>
#include <optional>


namespace {

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

const QRegularExpression& re(const char* pattern)
{
    // A few patterns, each compiled once for every report.
    static thread_local std::deque<std::pair<const char*, QRegularExpression>> cache;
    for (const auto& [p, r] : cache)
        if (p == pattern)
            return r;
    cache.emplace_back(pattern, QRegularExpression(QString::fromLatin1(pattern)));
    return cache.back().second;
}

// The bracket or clause word a68g's "X-symbol" stands for.
QByteArray symbolText(const QString& symbol)
{
    static const QMap<QString, QByteArray> words{
        {QStringLiteral("close"), ")"},     {QStringLiteral("open"), "("},      {QStringLiteral("bus"), "]"},
        {QStringLiteral("sub"), "["},       {QStringLiteral("end"), "END"},     {QStringLiteral("begin"), "BEGIN"},
        {QStringLiteral("fi"), "FI"},       {QStringLiteral("if"), "IF"},       {QStringLiteral("esac"), "ESAC"},
        {QStringLiteral("case"), "CASE"},   {QStringLiteral("od"), "OD"},       {QStringLiteral("do"), "DO"},
        {QStringLiteral("then"), "THEN"},   {QStringLiteral("else"), "ELSE"},   {QStringLiteral("in"), "IN"},
        {QStringLiteral("out"), "OUT"},     {QStringLiteral("elif"), "ELIF"},   {QStringLiteral("ouse"), "OUSE"},
    };
    return words.value(symbol);
}

// How the hints tell the analysed text's tokens apart: the lexer's kinds,
// bold words by their style, brackets and bars together.
enum class TokenClass {
    Keyword, Mode, PreludeOperator, BoldWord, Identifier, Number, String, Format, Operator, Bracket, Error,
};

TokenClass classOf(const a68::Token& t)
{
    switch (t.kind) {
    case a68::TokenKind::Identifier: return TokenClass::Identifier;
    case a68::TokenKind::Bold:
        return t.style == a68::Style::Keyword   ? TokenClass::Keyword
               : t.style == a68::Style::Mode    ? TokenClass::Mode
               : t.style == a68::Style::PreludeOperator ? TokenClass::PreludeOperator
                                                        : TokenClass::BoldWord;
    case a68::TokenKind::Number: return TokenClass::Number;
    case a68::TokenKind::String: return TokenClass::String;
    case a68::TokenKind::Format: return TokenClass::Format;
    case a68::TokenKind::Error: return TokenClass::Error;
    case a68::TokenKind::Open: case a68::TokenKind::Close: case a68::TokenKind::Bar: case a68::TokenKind::BarColon:
        return TokenClass::Bracket;
    default: return TokenClass::Operator;
    }
}

// What can end a unit, so that a ; may follow it.
bool endsUnit(const a68::Token& t, const QByteArray& text)
{
    switch (classOf(t)) {
    case TokenClass::Identifier:
    case TokenClass::Number:
    case TokenClass::String: return true;
    case TokenClass::Bracket: return text == ")" || text == "]";
    case TokenClass::Keyword:
        return text == "END" || text == "FI" || text == "OD" || text == "ESAC" || text == "SKIP" ||
               text == "TRUE" || text == "FALSE" || text == "NIL" || text == "EMPTY";
    default: return false;
    }
}

// What can start a unit or a declaration, so that a ; may come before it.
bool startsUnit(const a68::Token& t, const QByteArray& text)
{
    switch (classOf(t)) {
    case TokenClass::Identifier:
    case TokenClass::Number:
    case TokenClass::String:
    case TokenClass::Mode:
    case TokenClass::BoldWord: return true;
    case TokenClass::Bracket: return text == "(" || text == "[";
    case TokenClass::Keyword:
        return text == "BEGIN" || text == "IF" || text == "CASE" || text == "FOR" || text == "WHILE" ||
               text == "TO" || text == "DO" || text == "PROC" || text == "MODE" || text == "OP" ||
               text == "REF" || text == "LOC" || text == "HEAP" || text == "SKIP" || text == "FLEX" ||
               text == "STRUCT" || text == "UNION" || text == "PRIO" || text == "TRUE" ||
               text == "FALSE" || text == "NIL" || text == "GOTO" || text == "GO";
    default: return false;
    }
}

}  // namespace

struct DiagnosticHints::Text {
    // Lines by LF, as a68g's diagnostics count them.
    explicit Text(const QByteArray& source) : analysed(source, a68::LineBreaks::LineFeed), source(source)
    {
        eol = source.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        for (const a68::Token& t : analysed.allTokens())
            if (t.kind != a68::TokenKind::Comment && t.kind != a68::TokenKind::Pragmat) {
                tokens.push_back(t);
                texts.push_back(analysed.textOf(t));
            }
    }

    a68::AnalysedText analysed;
    QByteArray source;
    // The tokens the hints read (comments and pragmats left out), and
    // their texts.
    std::vector<a68::Token> tokens;
    std::vector<QByteArray> texts;
    QByteArray eol;
    // Built when a hint first needs them.
    mutable std::optional<NameCandidates> names;
    struct Pairs {
        std::vector<size_t> extraClosers;             // token indexes, closers that close nothing
        std::vector<std::vector<size_t>> unclosed;    // each construct never closed: its words' tokens
    };
    mutable std::optional<Pairs> pairs;

    const QByteArray& text() const { return source; }
    int lineCount() const { return analysed.lineCount(); }
    // The first byte of a line (0-based); lineCount() gives the text's end.
    qsizetype lineStart(int line) const { return analysed.lineStart(qBound(0, line, lineCount())); }
    // The line (0-based) a position is on.
    int lineAt(qsizetype position) const { return analysed.lineAt(position); }

    // A token's line counted from 1, as a68g's diagnostics count lines.
    int lineOf(size_t i) const { return tokens[i].line + 1; }

    const NameCandidates& nameCandidates() const
    {
        if (!names)
            names.emplace(analysed);
        return *names;
    }

    // A line's bytes (0-based line), without its line end.
    QByteArrayView lineBytes(int line) const
    {
        const qsizetype start = lineStart(line);
        qsizetype end = lineStart(line + 1);
        while (end > start && (text()[end - 1] == '\n' || text()[end - 1] == '\r'))
            --end;
        return QByteArrayView(text()).sliced(start, end - start);
    }

    TextPlace placeAt(qsizetype position) const
    {
        position = qBound<qsizetype>(0, position, text().size());
        const int line = lineAt(position);
        const int offset = int(position - lineStart(line));
        const QByteArrayView bytes = lineBytes(line);
        return {line + 1, characterColumn(bytes, qMin<qsizetype>(offset, bytes.size())) +
                              int(qMax<qsizetype>(0, offset - bytes.size())),
                offset};
    }

    // The diagnostic's place as a byte position, or -1 when it is not in
    // this text.
    qsizetype positionOf(const A68gDiagnostic& d) const
    {
        if (!d.hasLocation() || !d.file.isEmpty() || d.line > lineCount())
            return -1;
        const qsizetype start = lineStart(d.line - 1);
        return qMin(start + d.byteOffset, lineStart(d.line));
    }

    // The token that starts at or covers `position`, or -1.
    int tokenAt(qsizetype position) const
    {
        const auto after = std::upper_bound(tokens.begin(), tokens.end(), position,
                                            [](qsizetype p, const a68::Token& t) { return p < t.start; });
        if (after == tokens.begin())
            return -1;
        const int i = int(after - tokens.begin()) - 1;
        return position < tokens[size_t(i)].end ? i : -1;
    }

    // The first token on a line (1-based), or -1.
    int firstTokenOnLine(int line) const
    {
        const auto at = std::lower_bound(tokens.begin(), tokens.end(), line,
                                         [](const a68::Token& t, int l) { return t.line + 1 < l; });
        return at != tokens.end() && at->line + 1 == line ? int(at - tokens.begin()) : -1;
    }

    // The first token on a line (1-based) that is these bytes, blanks inside
    // a name aside (the program may space it otherwise than a68g's message
    // writes it), or -1.
    int tokenOnLine(int line, const QByteArray& bytes) const
    {
        const QByteArray key = a68::withoutBlanks(bytes);
        for (int i = firstTokenOnLine(line); i >= 0 && i < int(tokens.size()) && lineOf(size_t(i)) == line; ++i)
            if (a68::withoutBlanks(texts[size_t(i)]) == key)
                return i;
        return -1;
    }

    bool firstOnItsLine(int i) const { return i == 0 || tokens[size_t(i - 1)].line != tokens[size_t(i)].line; }

    QByteArray indentOf(int line) const
    {
        const QByteArrayView bytes = lineBytes(line - 1);
        qsizetype n = 0;
        while (n < bytes.size() && (bytes[n] == ' ' || bytes[n] == '\t'))
            ++n;
        return bytes.first(n).toByteArray();
    }

    // What the text leaves open, by the pair matcher's rule, as tokens.
    const Pairs& pairScan() const
    {
        if (pairs)
            return *pairs;
        pairs.emplace();
        const a68::PairScan scan = analysed.pairScan();
        const auto index = [&](const a68::ByteRange& r) {
            const int i = tokenAt(r.start);
            return i >= 0 && tokens[size_t(i)].start == r.start ? i : -1;
        };
        for (const a68::ByteRange& r : scan.extraClosers)
            if (const int i = index(r); i >= 0)
                pairs->extraClosers.push_back(size_t(i));
        for (const std::vector<a68::ByteRange>& words : scan.unclosed) {
            std::vector<size_t> construct;
            for (const a68::ByteRange& r : words)
                if (const int i = index(r); i >= 0)
                    construct.push_back(size_t(i));
            if (!construct.empty())
                pairs->unclosed.push_back(std::move(construct));
        }
        return *pairs;
    }

    // The tokens of a line (1-based) with a kind of this style's, in order.
    std::vector<a68::Token> lexedTokens(int line) const { return analysed.lineTokens(line - 1); }

    HintFix insertion(qsizetype position, const QByteArray& bytes, const QString& label) const
    {
        HintFix fix;
        fix.position = position;
        fix.inserted = bytes;
        fix.label = label;
        fix.line = lineAt(position) + 1;
        fix.lineOffset = int(position - lineStart(fix.line - 1));
        fix.lineText = lineBytes(fix.line - 1).toByteArray();
        return fix;
    }
};

namespace {

using Text = DiagnosticHints::Text;

DiagnosticHint make(HintKind kind, const QString& text)
{
    DiagnosticHint h;
    h.kind = kind;
    h.text = text;
    return h;
}

// "a REAL", "an INT".
QString withArticle(const QString& mode)
{
    const bool vowel = !mode.isEmpty() && QStringLiteral("AEIOU").contains(mode[0]);
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + mode;
}

QString lineWord(int line)
{
    return QStringLiteral("line ") + QString::number(line);
}

std::optional<DiagnosticHint> missingSeparator(const Text& t, qsizetype at)
{
    DiagnosticHint h = make(HintKind::MissingSeparator,
                            QStringLiteral("A ; or , is probably missing or wrong near here: ; goes between two "
                                           "units or declarations, a , between the items of a list, and none "
                                           "before END, FI, OD or ESAC."));
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (i <= 0 || !t.firstOnItsLine(i))
        return h;
    // a68g points at the unit after the gap; the gap is at the end of the
    // code before it, usually the line before.
    // Only where the line before ends a unit: after a ;, an operator or
    // an opener the gap is not there.
    const a68::Token& before = t.tokens[size_t(i - 1)];
    const int beforeLine = t.lineOf(size_t(i - 1));
    if (!endsUnit(before, t.texts[size_t(i - 1)]))
        return h;
    h.spot = t.placeAt(before.end);
    h.text = QStringLiteral("A ; is probably missing at the end of ") + lineWord(beforeLine) +
             QStringLiteral(": put ; between two units or declarations (a , between the items of a list).");
    if (startsUnit(t.tokens[size_t(i)], t.texts[size_t(i)]))
        h.fix = t.insertion(before.end, ";", QStringLiteral("Insert \";\" at the end of ") + lineWord(beforeLine));
    return h;
}

// The bytes of `name` at `position`, blanks inside it included: the span a
// rename replaces, or empty when the text there does not spell it.
qsizetype nameSpan(const Text& t, qsizetype position, const QString& name)
{
    const QByteArray key = nameKey(name).toUtf8();
    const QByteArray& text = t.text();
    qsizetype p = position;
    qsizetype k = 0;
    while (p < text.size() && k < key.size()) {
        if (text[p] == ' ' || text[p] == '\t') {
            if (k == 0)
                return 0;
            ++p;
            continue;
        }
        if (text[p] != key[k])
            return 0;
        ++p;
        ++k;
    }
    if (k < key.size())
        return 0;
    // The name ends here, not in the middle of a longer one.
    if (p < text.size() && (QChar::isLetterOrNumber(uchar(text[p])) || text[p] == '_'))
        return 0;
    return p - position;
}

// How a bold word a68g did not find stands: as a declarer (POINT p;) or
// as an operator (a PLUSS b, SQR a); unknown outside this text.
enum class BoldUse { Declarer, Operator, Unknown };

BoldUse boldUse(const Text& t, qsizetype at)
{
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (i < 0)
        return BoldUse::Unknown;
    const auto text = [&](int k) {
        return k >= 0 && k < int(t.tokens.size()) ? t.texts[size_t(k)] : QByteArray();
    };
    const auto kind = [&](int k) {
        return k >= 0 && k < int(t.tokens.size()) ? classOf(t.tokens[size_t(k)]) : TokenClass::Error;
    };
    const QByteArray before = text(i - 1), after = text(i + 2);
    if (before == "]" || before == "REF" || before == "LOC" || before == "HEAP" || before == "FLEX" ||
        before == "PROC")
        return BoldUse::Declarer;
    if (kind(i + 1) == TokenClass::Identifier &&
        (after == ";" || after == ":=" || after == "=" || after == "," || after.isEmpty()))
        return BoldUse::Declarer;
    return BoldUse::Operator;
}

std::optional<DiagnosticHint> undeclared(const Text& t, const QString& name, qsizetype at)
{
    const bool bold = !name.isEmpty() && name[0].isUpper();
    const BoldUse use = bold ? boldUse(t, at) : BoldUse::Unknown;
    const bool mode = use == BoldUse::Declarer;
    DiagnosticHint h;
    if (mode)
        h = make(HintKind::UndeclaredMode,
                 quoted(name) + QStringLiteral(" is not a mode this program knows: declare it before it is used "
                                                "(MODE ") +
                     name + QStringLiteral(" = ...;) or check its spelling."));
    else if (bold)
        h = make(HintKind::UndeclaredMode,
                 quoted(name) + QStringLiteral(" is not a mode or operator this program knows: check its "
                                                "spelling, or declare it first (MODE ") +
                     name + QStringLiteral(" = ...; or OP ") + name + QStringLiteral(" = ...;)."));
    else
        h = make(HintKind::UndeclaredName,
                 quoted(name) + QStringLiteral(" is not declared where it is used: check its spelling, or "
                                                "declare it first (as in INT ") +
                     name + QStringLiteral(" := 0;)."));
    if (bold && !mode)
        return h;
    // Declared, but in a clause of its own that ends before this place.
    if (at >= 0)
        if (const std::optional<NameCandidate> elsewhere = t.nameCandidates().declaredOutside(name, at)) {
            h.text = quoted(name) + QStringLiteral(" is declared on ") + lineWord(elsewhere->line) +
                     QStringLiteral(", but only inside its own clause (a loop's variable only inside its "
                                    "loop): declare it where it is used here too.");
            return h;
        }
    if (at < 0)
        return h;
    h.suggestions = t.nameCandidates().closestAt(name, at, mode);
    if (h.suggestions.isEmpty())
        return h;
    // A rename is certain enough when one name is closer than every other.
    const NameCandidate& best = h.suggestions.first();
    const int distance = nameDistance(name, best.name);
    const bool alone = std::none_of(h.suggestions.begin() + 1, h.suggestions.end(), [&](const NameCandidate& c) {
        return nameDistance(name, c.name) <= distance;
    });
    const qsizetype span = nameSpan(t, at, name);
    if (alone && span > 0) {
        HintFix fix = t.insertion(at, best.name.toUtf8(), QStringLiteral("Rename to ") + quoted(best.name));
        fix.removed = span;
        h.fix = fix;
    }
    return h;
}

QString coercionAdvice(const QString& from, const QString& to)
{
    const bool toText = to == QLatin1String("[] CHAR") || to == QLatin1String("STRING") ||
                        to == QLatin1String("REF [] CHAR") || to == QLatin1String("REF STRING");
    if (from == QLatin1String("REAL") && to == QLatin1String("INT"))
        return QStringLiteral(" To make an INT of a REAL, round it (ROUND x) or cut it off (ENTIER x).");
    if (from == QLatin1String("INT") && toText)
        return QStringLiteral(" To write an INT as text, use whole(n, 0).");
    if (from == QLatin1String("REAL") && toText)
        return QStringLiteral(" To write a REAL as text, use fixed(x, 0, 2) or float.");
    if ((from == QLatin1String("[] CHAR") || from == QLatin1String("STRING")) &&
        (to == QLatin1String("INT") || to == QLatin1String("REAL")))
        return QStringLiteral(" A string in quotes is text, not a number: write the number without quotes.");
    if (from == QLatin1String("BOOL") && to == QLatin1String("INT"))
        return QStringLiteral(" To make an INT of a BOOL, write (b | 1 | 0).");
    return QString();
}

std::optional<DiagnosticHint> cannotCoerce(const QString& from, const QString& to)
{
    return make(HintKind::CannotCoerce, QStringLiteral("A value of mode ") + from +
                                            QStringLiteral(" stands where ") + withArticle(to) +
                                            QStringLiteral(" is needed, and Algol 68 does not change one into the "
                                                           "other by itself.") +
                                            coercionAdvice(from, to));
}

// a68g's "encountered X in line N but expected Y, check for "A" without
// matching "B"": A is an opener left open, or a closer with no opener.
std::optional<DiagnosticHint> unmatched(const Text& t, const A68gDiagnostic& d, qsizetype at, const QString& word,
                                        const QString& partner, const QString& encountered, int encounteredLine)
{
    const QByteArray wordBytes = word.toUtf8();
    // In an included file the lines a68g names are not this text's.
    if (at < 0)
        encounteredLine = 0;
    const a68::PairPart part = a68::pairPart(a68::structureOf(wordBytes));
    if (part == a68::PairPart::Opener) {
        DiagnosticHint h = make(HintKind::UnclosedOpener, QString());
        int opener = at < 0 ? -1 : t.tokenAt(at);
        if (opener >= 0 && t.texts[size_t(opener)] != wordBytes)
            opener = -1;
        const int openerLine = opener >= 0 ? t.lineOf(size_t(opener)) : d.line;
        const bool bracket = !word.at(0).isLetter();
        h.text = quoted(word) + QStringLiteral(" on ") + lineWord(openerLine) + QStringLiteral(" is not closed: ") +
                 QStringLiteral("put its ") + quoted(partner) +
                 (bracket ? QStringLiteral(" where what it encloses ends") : QStringLiteral(" where its clause ends")) +
                 (encountered.isEmpty() || bracket || encounteredLine < 1 ? QStringLiteral(".")
                                        : QStringLiteral(", before ") + encountered + QStringLiteral(" on ") +
                                              lineWord(encounteredLine) + QStringLiteral("."));
        // The closer goes on a line of its own before the word a68g met,
        // when that word starts its line and no ; is left hanging.
        const QByteArray closer = partner.toUtf8();
        const int met = encountered.isEmpty() || encounteredLine < 1 ? -1
                                                                     : t.tokenOnLine(encounteredLine, encountered.toUtf8());
        if (opener >= 0 && met > 0 && met > opener && t.firstOnItsLine(met) && closer.at(0) >= 'A' &&
            closer.at(0) <= 'Z' && t.texts[size_t(met - 1)] != ";" && t.texts[size_t(met - 1)] != ",") {
            h.fix = t.insertion(t.lineStart(encounteredLine - 1), t.indentOf(openerLine) + closer + t.eol,
                                QStringLiteral("Insert ") + quoted(partner) + QStringLiteral(" before ") +
                                    lineWord(encounteredLine));
        }
        return h;
    }
    if (part == a68::PairPart::Closer) {
        DiagnosticHint h = make(HintKind::ExtraCloser, QString());
        // The closer a68g met, on the line it names, that closes nothing.
        std::optional<int> extra;
        for (const size_t i : at < 0 ? std::vector<size_t>() : t.pairScan().extraClosers)
            if (t.texts[i] == wordBytes && t.lineOf(i) == encounteredLine)
                extra = int(i);
        if (!extra && at >= 0)
            for (const size_t i : t.pairScan().extraClosers)
                if (t.texts[i] == wordBytes && !extra)
                    extra = int(i);
        const int line = extra ? t.lineOf(size_t(*extra)) : encounteredLine;
        h.text = quoted(word) + QStringLiteral(" on ") + lineWord(line) + QStringLiteral(" closes nothing: ") +
                 QStringLiteral("remove it, or add the ") + quoted(partner) +
                 QStringLiteral(" it is meant to close.");
        if (extra)
            h.spot = t.placeAt(t.tokens[size_t(*extra)].start);
        return h;
    }
    return std::nullopt;
}

// "incorrect nesting, check for ...": the pair scan says which.
std::optional<DiagnosticHint> incorrectNesting(const Text& t, qsizetype at, const QString& word)
{
    // The scan is of this text, not of an included file's.
    if (at < 0)
        return std::nullopt;
    const Text::Pairs& pairs = t.pairScan();
    const QByteArray wordBytes = word.toUtf8();
    const a68::Structure structure = a68::structureOf(wordBytes);
    if (a68::pairPart(structure) == a68::PairPart::Opener) {
        const QString partner = QString::fromLatin1(a68::closingWord(structure));
        // a68g names the opener; the scan finds which one is left open.
        std::optional<size_t> open;
        for (const std::vector<size_t>& construct : pairs.unclosed)
            for (const size_t i : construct)
                if (t.texts[i] == wordBytes)
                    open = i;
        if (!open)
            return std::nullopt;
        const a68::Token& o = t.tokens[*open];
        const int openLine = t.lineOf(*open);
        DiagnosticHint h = make(HintKind::UnclosedOpener,
                                quoted(word) + QStringLiteral(" on ") + lineWord(openLine) +
                                    QStringLiteral(" is not closed: put its ") + quoted(partner) +
                                    QStringLiteral(" where its clause ends."));
        if (t.tokenAt(at) != int(*open))
            h.spot = t.placeAt(o.start);
        // At the end of the text, when that opener is the only one left open.
        if (pairs.unclosed.size() == 1 && pairs.extraClosers.empty() && partner.at(0).isLetter() &&
            t.texts.back() != ";") {
            const QByteArray& text = t.text();
            const bool ended = text.endsWith('\n') || text.endsWith('\r');
            h.fix = t.insertion(text.size(), (ended ? QByteArray() : t.eol) + t.indentOf(openLine) +
                                                 partner.toUtf8() + t.eol,
                                QStringLiteral("Insert ") + quoted(partner) + QStringLiteral(" at the end"));
        }
        return h;
    }
    if (word != QLatin1String("missing or unmatched keyword"))
        return std::nullopt;
    // a68g does not say which: only a closer the scan finds alone is named.
    if (pairs.extraClosers.size() != 1 || !pairs.unclosed.empty())
        return std::nullopt;
    const size_t closer = pairs.extraClosers.front();
    const a68::Token& c = t.tokens[closer];
    DiagnosticHint h = make(HintKind::ExtraCloser, quoted(QString::fromUtf8(t.texts[closer])) + QStringLiteral(" on ") +
                                                       lineWord(t.lineOf(closer)) +
                                                       QStringLiteral(" closes nothing: remove it, or add what it "
                                                                      "is meant to close."));
    h.spot = t.placeAt(c.start);
    return h;
}

// The start of the last token of `kind` on a line (1-based) that goes on
// to the end of the text (or of the line, for a string cut off by it),
// with nothing but line ends between it and the tokens of its kind after
// it; or -1.
qsizetype runToEnd(const Text& t, int line, a68::TokenKind kind, bool lineOnly)
{
    qsizetype runStart = -1;
    for (const a68::Token& k : t.lexedTokens(line))
        if (k.kind == kind)
            runStart = k.start;
    if (runStart < 0)
        return -1;
    const qsizetype end = lineOnly ? t.lineStart(line - 1) + t.lineBytes(line - 1).size() : t.text().size();
    qsizetype covered = runStart;
    for (const a68::Token& k : t.analysed.tokens(runStart, end)) {
        if (k.kind != kind)
            return -1;
        for (qsizetype p = covered; p < k.start; ++p)
            if (t.text()[p] != '\n' && t.text()[p] != '\r')
                return -1;
        covered = std::max(covered, k.end);
    }
    for (qsizetype p = covered; p < end; ++p)
        if (t.text()[p] != '\n' && t.text()[p] != '\r')
            return -1;
    return runStart;
}

std::optional<DiagnosticHint> unterminatedString(const Text& t, const A68gDiagnostic& d, qsizetype at)
{
    DiagnosticHint h = make(HintKind::UnterminatedString,
                            QStringLiteral("A string opened with \" is not closed on its line: end it with \" "
                                           "(a \" inside a string is written twice, \"\")."));
    if (at < 0)
        return h;
    // The lexer marks the string that the line end cut off.
    const qsizetype open = runToEnd(t, d.line, a68::TokenKind::Error, true);
    if (open >= 0 && t.text()[open] == '"' && open != at)
        h.spot = t.placeAt(open);
    return h;
}

std::optional<DiagnosticHint> unterminatedComment(const Text& t, const A68gDiagnostic& d, qsizetype at,
                                                  bool pragmat)
{
    DiagnosticHint h = make(HintKind::UnterminatedComment,
                            pragmat ? QStringLiteral("A pragmat (PR ... PR) is not closed: close it with the same "
                                                     "word it starts with.")
                                    : QStringLiteral("A comment is not closed: close it with the same symbol it "
                                                     "starts with (# ... #, CO ... CO or COMMENT ... COMMENT)."));
    if (at < 0)
        return h;
    const qsizetype open = runToEnd(t, d.line, pragmat ? a68::TokenKind::Pragmat : a68::TokenKind::Comment, false);
    if (open >= 0 && open != at)
        h.spot = t.placeAt(open);
    return h;
}

std::optional<DiagnosticHint> unworthy(const Text& t, const A68gDiagnostic& d, qsizetype at, const QString& hex)
{
    bool ok = false;
    const int byte = hex.toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    DiagnosticHint h = make(HintKind::UnworthyCharacter, QString());
    if (byte == 0xef && d.line == 1)
        h.text = QStringLiteral("The file may start with a byte order mark, which a68g does not read: save it as "
                                "UTF-8 without one.");
    else if (byte >= 0x80)
        h.text = QStringLiteral("A letter outside a to z (such as \u00e4 or \u00e9), or another non-ASCII "
                                "character, stands outside a string or comment: names use plain letters and "
                                "digits only.");
    else
        h.text = QStringLiteral("A character Algol 68 does not know stands outside a string or comment: remove it.");
    if (at < 0)
        return h;
    // a68g marks the line's start; the lexer knows the byte.
    for (const a68::Token& k : t.lexedTokens(d.line)) {
        if (k.kind != a68::TokenKind::Error)
            continue;
        qsizetype p = k.start;
        while (p < k.end && uchar(t.text()[p]) != byte)
            ++p;
        if (p < k.end) {
            if (p != at)
                h.spot = t.placeAt(p);
            break;
        }
    }
    return h;
}

std::optional<DiagnosticHint> hides(const Text& t, qsizetype at, const QString& name)
{
    const QList<NameCandidate> earlier =
        at < 0 ? QList<NameCandidate>() : t.nameCandidates().declarationsBefore(name, at);
    if (earlier.isEmpty())
        return make(HintKind::HidesDeclaration,
                    QStringLiteral("This declares ") + quoted(name) +
                        QStringLiteral(" again inside the clause of another one: here the outer one cannot be "
                                       "reached. Give one of them another name."));
    const NameCandidate& outer = earlier.first();
    DiagnosticHint h = make(HintKind::HidesDeclaration,
                            QStringLiteral("This declares ") + quoted(name) +
                                QStringLiteral(" again and hides the one declared on ") + lineWord(outer.line) +
                                QStringLiteral(": inside this clause that one cannot be reached. Give one of them "
                                               "another name."));
    // The outer declaration's own token on its line.
    const int i = t.tokenOnLine(outer.line, name.toUtf8());
    if (i >= 0)
        h.spot = t.placeAt(t.tokens[size_t(i)].start);
    return h;
}

std::optional<DiagnosticHint> uninitialised(const Text& t, qsizetype at, const QString& mode)
{
    DiagnosticHint h = make(HintKind::Uninitialised,
                            QStringLiteral("A variable is used before it was given a value: give it one where it is "
                                           "declared (as in ") +
                                (mode.isEmpty() ? QStringLiteral("INT") : mode) +
                                QStringLiteral(" x := ...) or assign one before this use."));
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (i < 0 || classOf(t.tokens[size_t(i)]) != TokenClass::Identifier)
        return h;
    const QString name = QString::fromUtf8(t.texts[size_t(i)]);
    const QList<NameCandidate> earlier = t.nameCandidates().declarationsBefore(name, at);
    if (earlier.isEmpty())
        return h;
    h.text = quoted(name) + QStringLiteral(" is used before it was given a value: give it one where it is declared "
                                           "on ") +
             lineWord(earlier.first().line) + QStringLiteral(" (as in ") + (mode.isEmpty() ? QStringLiteral("INT") : mode) +
             QLatin1Char(' ') + name + QStringLiteral(" := ...) or assign one before this use.");
    const int decl = t.tokenOnLine(earlier.first().line, name.toUtf8());
    if (decl >= 0)
        h.spot = t.placeAt(t.tokens[size_t(decl)].start);
    return h;
}

// a68g's own aborts that say it ran out of memory; the others get no hint.
// Its parser keeps the whole program in its heap: the IDE's check and runs
// give a68g a heap to fit the text, but the terminal's Run and the pretty
// printer run it as it is.
std::optional<DiagnosticHint> outOfMemory(const QString& m)
{
    if (re("^exiting: .*requesting over 2GB").match(m).hasMatch())
        return make(HintKind::OutOfMemory,
                    QStringLiteral("a68g was asked for more memory than it can take: its heap is at most 2000M (as in "
                                   "PR heap=2000M PR)."));
    if (re("^exiting: .*insufficient memory").match(m).hasMatch())
        return make(HintKind::OutOfMemory,
                    QStringLiteral("a68g ran out of memory while reading the program, which is too long for the "
                                   "heap a68g had. PR heap=2000M PR on the program's first line gives a68g the most "
                                   "it takes; a program that needs more is too long for a68g."));
    return std::nullopt;
}

std::optional<DiagnosticHint> classify(const Text& t, const A68gDiagnostic& d)
{
    // A backtrace's frames only say where the error passed.
    if (d.severity == A68gSeverity::Frame)
        return std::nullopt;
    const QString& m = d.message;
    if (d.severity == A68gSeverity::Fatal)
        return outOfMemory(m);
    const qsizetype at = t.positionOf(d);
    QRegularExpressionMatch x;
    const auto matches = [&](const char* pattern) {
        x = re(pattern).match(m);
        return x.hasMatch();
    };
    const bool runtime = d.severity == A68gSeverity::RuntimeError;
    if (!runtime) {
        if (matches("^possibly a missing or erroneous separator nearby"))
            return missingSeparator(t, at);
        if (matches("^tag \"([^\"]+)\" has not been declared properly"))
            return undeclared(t, x.captured(1), at);
        if (matches("^(.+?) cannot be coerced to (.+?) in an? [a-z-]+"))
            return cannotCoerce(x.captured(1), x.captured(2));
        if (matches("^encountered ([a-z]+)-symbol in line ([0-9]+) but expected ([a-z]+)-symbol, check for "
                    "\"([^\"]+)\" without matching \"([^\"]+)\""))
            return unmatched(t, d, at, x.captured(4), x.captured(5), QString::fromLatin1(symbolText(x.captured(1))),
                             x.captured(2).toInt());
        if (matches("^incorrect nesting, check for \"([^\"]+)\" without matching"))
            return incorrectNesting(t, at, x.captured(1));
        if (matches("^incorrect nesting, check for (missing or unmatched keyword)"))
            return incorrectNesting(t, at, x.captured(1));
        if (matches("^unterminated string"))
            return unterminatedString(t, d, at);
        if (matches("^unterminated comment"))
            return unterminatedComment(t, d, at, false);
        if (matches("^unterminated pragmat"))
            return unterminatedComment(t, d, at, true);
        if (matches("^unworthy character \\\\([0-9a-f]{2})"))
            return unworthy(t, d, at, x.captured(1));
        if (matches("^declaration hides prelude declaration of (.+) \"([^\"]+)\""))
            return make(HintKind::HidesPrelude, quoted(x.captured(2)) +
                                                    QStringLiteral(" is also the prelude's name for ") +
                                                    withArticle(x.captured(1)) +
                                                    QStringLiteral("; this declaration hides it in this clause. "
                                                                   "Pick another name unless that is meant."));
        if (matches("^declaration hides a declaration of \"([^\"]+)\" with larger reach"))
            return hides(t, at, x.captured(1));
        if (matches("^tag \"([^\"]+)\" is not used"))
            return make(HintKind::UnusedName,
                        quoted(x.captured(1)) + QStringLiteral(" is declared but never used: remove it, or use it "
                                                               "(perhaps another name was typed where it was "
                                                               "meant)."));
        return std::nullopt;
    }
    // The runtime errors that need nothing but their words.
    static const struct {
        const char* pattern;
        HintKind kind;
        const char* text;
    } plain[] = {
        {"^attempt at [A-Z ]*division by zero", HintKind::DivisionByZero,
         "The program divided by zero (with /, OVER, MOD or %) as it ran: test the divisor first, as in "
         "IF d /= 0 THEN ... FI."},
        {"^index out of bounds", HintKind::IndexOutOfBounds,
         "A subscript is outside the row's bounds: a row [n] has the indexes 1 to n (LWB a to UPB a), not 0 to "
         "n - 1."},
        {"^stack overflow", HintKind::StackOverflow,
         "The program ran out of stack, most often a procedure that calls itself without end: check that it has a "
         "case that returns without calling itself."},
        {"^end of file reached", HintKind::EndOfInput,
         "The program read past the end of its input: give it all the input it reads, or stop reading when there "
         "is no more."},
        {"^insufficient memory", HintKind::OutOfMemory,
         "The program needed more memory than a68g's heap holds as it ran: a row too large, or a string or list "
         "that keeps growing (a loop that adds to it without end?). If the program needs that much, give a68g a "
         "larger heap with PR heap=1000M PR on its first line (or more, up to 2000M)."},
        {"^time limit exceeded", HintKind::TimeLimit,
         "The program ran out of time, most often a loop that never ends: check that its condition can become "
         "false, or that its counter reaches the end."},
    };
    for (const auto& p : plain)
        if (matches(p.pattern))
            return make(p.kind, QString::fromUtf8(p.text));
    if (matches("^attempt to use an uninitialised ([A-Z][A-Z ]*[A-Z]) value"))
        return uninitialised(t, at, x.captured(1));
    if (matches("^attempt to use an uninitialised"))
        return uninitialised(t, at, QString());
    if (matches("^error in (INT|REAL|BITS) denotation(, numerical result out of range)?")) {
        const QString mode = x.captured(1);
        if (!x.captured(2).isEmpty())
            return make(HintKind::BadDenotation,
                        QStringLiteral("This number is too large for ") + withArticle(mode) +
                            (mode == QLatin1String("INT") ? QStringLiteral(" (max int is the largest): use a LONG "
                                                                           "INT or a REAL.")
                                                          : QStringLiteral(": use a smaller one or a LONG REAL.")));
        if (mode == QLatin1String("BITS"))
            return make(HintKind::BadDenotation,
                        QStringLiteral("A BITS denotation has a radix of 2, 4, 8 or 16 and only its digits: "
                                       "2r1010, 8r17, 16rff."));
        return make(HintKind::BadDenotation, QStringLiteral("This ") + mode +
                                                 QStringLiteral(" denotation is not written as Algol 68 reads "
                                                                "one."));
    }
    return std::nullopt;
}

}  // namespace

DiagnosticHints::DiagnosticHints(const QByteArray& source) : m_text(std::make_unique<Text>(source)) {}

DiagnosticHints::~DiagnosticHints() = default;

std::optional<DiagnosticHint> DiagnosticHints::hintFor(const A68gDiagnostic& diagnostic) const
{
    if (std::optional<DiagnosticHint> slip = learnerHint(m_text->source, m_text->analysed, diagnostic))
        return slip;
    return classify(*m_text, diagnostic);
}

std::optional<DiagnosticHint> hintFor(const A68gDiagnostic& diagnostic, const QByteArray& source)
{
    return DiagnosticHints(source).hintFor(diagnostic);
}

QList<std::optional<DiagnosticHint>> hintsFor(const QList<A68gDiagnostic>& diagnostics, const QByteArray& source)
{
    QList<std::optional<DiagnosticHint>> out;
    if (diagnostics.isEmpty())
        return out;
    const DiagnosticHints hints(source);
    out.reserve(diagnostics.size());
    for (const A68gDiagnostic& d : diagnostics)
        out << hints.hintFor(d);
    return out;
}

TextPlace hintPlace(const A68gDiagnostic& diagnostic, const DiagnosticHint& hint)
{
    return hint.spot ? *hint.spot : TextPlace{diagnostic.line, diagnostic.column, diagnostic.byteOffset};
}

QString hintLine(const DiagnosticHint& hint)
{
    QString line = hint.text;
    if (!hint.suggestions.isEmpty()) {
        QStringList names;
        for (const NameCandidate& c : hint.suggestions)
            names << quoted(c.name) + (c.line > 0 ? QStringLiteral(" (line ") + QString::number(c.line) +
                                                        QLatin1Char(')')
                                                  : QStringLiteral(" (prelude)"));
        line += QStringLiteral(" Did you mean ") + names.join(QStringLiteral(", ")) + QLatin1Char('?');
    }
    return line;
}

QString gnuNote(const QString& file, const A68gDiagnostic& diagnostic, const DiagnosticHint& hint)
{
    const QString name = diagnostic.file.isEmpty() ? file : diagnostic.file;
    const QString tail = QStringLiteral(": note: ") + hintLine(hint);
    if (!diagnostic.hasLocation())
        return name + tail;
    const TextPlace place = hintPlace(diagnostic, hint);
    return name + QLatin1Char(':') + QString::number(place.line) + QLatin1Char(':') + QString::number(place.column) +
           tail;
}
