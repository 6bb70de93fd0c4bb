// Two units side by side, read by their tokens and what encloses them.
#include "text/separatorhints.h"

#include "text/a68prelude.h"

#include <algorithm>

namespace {

bool isCloserWord(const HintText& t, int i)
{
    const QByteArray& w = t.textOf(i);
    return t.classIs(i, TokenClass::Keyword) && (w == "END" || w == "FI" || w == "OD" || w == "ESAC");
}

// A value that cannot be called or sliced: a bracket after it opens a new unit.
bool isPlainValue(const HintText& t, int i)
{
    const QByteArray& w = t.textOf(i);
    return t.is(i, a68::TokenKind::Number) || t.is(i, a68::TokenKind::String) || isCloserWord(t, i) ||
           (t.classIs(i, TokenClass::Keyword) &&
            (w == "SKIP" || w == "TRUE" || w == "FALSE" || w == "NIL" || w == "EMPTY"));
}

// A ) that ends a declarer's list: STRUCT (...), UNION (...), PROC (...).
bool closesDeclarer(const HintText& t, int i)
{
    if (!t.isClose(i, ')'))
        return false;
    int depth = 0;
    for (int k = i; k >= 0; --k) {
        if (t.is(k, a68::TokenKind::Close))
            ++depth;
        else if (t.is(k, a68::TokenKind::Open) && --depth == 0) {
            const QByteArray& before = t.textOf(k - 1);
            return before == "STRUCT" || before == "UNION" || before == "PROC";
        }
    }
    return false;
}

// A declarer after bounds: a mode, a mode of the program's, REF, FLEX, or
// more bounds.
bool startsDeclarer(const HintText& t, int i)
{
    const QByteArray& w = t.textOf(i);
    return t.classIs(i, TokenClass::Mode) || (t.classIs(i, TokenClass::BoldWord) && t.names().declaresMode(w)) ||
           w == "REF" || w == "FLEX" || t.isOpen(i, '[');
}

// Whether token i stands in a loop's header (FOR, FROM, BY, TO, WHILE):
// then TO or DO goes on with that loop.
bool inLoopHeader(const HintText& t, int i)
{
    const int e = t.enclosing(i);
    if (e < 0 || !t.is(e, a68::TokenKind::Bold))
        return false;
    using S = a68::Structure;
    switch (t.token(e).structure) {
    case S::For:
    case S::From:
    case S::By:
    case S::To:
    case S::Downto:
    case S::While: return true;
    default: return false;
    }
}

bool startsDeclarationWord(const QByteArray& w)
{
    return w == "PROC" || w == "MODE" || w == "OP" || w == "PRIO" || w == "LOC" || w == "HEAP" || w == "REF" ||
           w == "FLEX" || w == "STRUCT" || w == "UNION" || w == "LONG" || w == "SHORT";
}

QString where(const HintText& t, int before, int after)
{
    if (t.lineOf(before) != t.lineOf(after) || t.lastOnItsLine(before))
        return QStringLiteral("at the end of ") + lineWord(t.lineOf(before));
    return QStringLiteral("after ") + quoted(QString::fromUtf8(t.raw(before).toByteArray())) + QStringLiteral(" on ") +
           lineWord(t.lineOf(before));
}

}  // namespace

bool isGap(const HintText& t, int i)
{
    if (i <= 0 || i >= t.size())
        return false;
    const int prev = i - 1;
    if (!t.endsUnit(prev))
        return false;
    const bool sameLine = t.lineOf(prev) == t.lineOf(i);
    const QByteArray& next = t.textOf(i);
    bool units = false;
    switch (classOf(t.token(i))) {
    case TokenClass::Identifier:
    case TokenClass::Number:
    case TokenClass::String:
        // Two names on one line are one (a68g drops the blanks), a number
        // and a letter with nothing between may be one malformed word; a
        // declarer's list goes on with its name.
        units = !(sameLine && t.is(prev, a68::TokenKind::Identifier) && t.is(i, a68::TokenKind::Identifier)) &&
                !(sameLine && t.adjacent(prev, i) &&
                  (t.is(prev, a68::TokenKind::Identifier) || t.is(prev, a68::TokenKind::Number))) &&
                !closesDeclarer(t, prev);
        break;
    case TokenClass::Bracket:
        // After a name or a bracket, ( and [ call or slice; on a line of
        // its own, [ ] and a declarer start a declaration.
        units = ((next == "(" || next == "[") && isPlainValue(t, prev)) ||
                (!sameLine && next == "[" && startsDeclarer(t, t.matching(i) + 1));
        break;
    case TokenClass::Mode:
        // On one line, (INT a) INT: is a routine's result and [n] INT a
        // declarer; on a line of its own a mode starts a declaration.
        units = !t.is(prev, a68::TokenKind::Close) || (!sameLine && !t.is(i + 1, a68::TokenKind::Colon));
        break;
    case TokenClass::BoldWord:
        // An operator of the program's stands between two operands.
        units = (!t.is(prev, a68::TokenKind::Close) || (!sameLine && t.is(i + 1, a68::TokenKind::Identifier))) &&
                !t.names().declaresOperator(next) &&
                (t.names().declaresMode(next) || t.is(i + 1, a68::TokenKind::Identifier));
        break;
    case TokenClass::Keyword:
        units = next == "BEGIN" || next == "IF" || next == "CASE" || next == "FOR" || next == "WHILE" ||
                next == "SKIP" || next == "TRUE" || next == "FALSE" || next == "NIL" || next == "EMPTY" ||
                next == "GOTO" || next == "GO" || startsDeclarationWord(next) ||
                // A loop's header words, where no loop's header goes on.
                ((next == "TO" || next == "FROM" || next == "BY") && !inLoopHeader(t, i)) ||
                (next == "DO" && !inLoopHeader(t, i));
        break;
    default: break;
    }
    return units && t.separatorBefore(i) != Separator::None;
}

DiagnosticHint gapHint(const HintText& t, int i, const QString& joined)
{
    const int before = i - 1;
    const Separator separator = t.separatorBefore(i);
    const QString at = where(t, before, i);
    QString text;
    switch (separator) {
    case Separator::Comma:
        text = QStringLiteral("A , is probably missing ") + at + QStringLiteral(": a , goes between the items of a list.");
        break;
    case Separator::Semicolon:
        text = QStringLiteral("A ; is probably missing ") + at +
               QStringLiteral(": put ; between two units or declarations (a , between the items of a list).");
        break;
    default:
        text = QStringLiteral("A ; or , is probably missing ") + at +
               QStringLiteral(": ; goes between two units or declarations, a , between the items of a list.");
    }
    if (!joined.isEmpty()) {
        const bool lineEnd = t.lineOf(before) != t.lineOf(i);
        text += QStringLiteral(" a68g does not part a name at a blank") +
                (lineEnd ? QStringLiteral(" or a line end") : QString()) + QStringLiteral(", so it read ") +
                quoted(QString::fromUtf8(t.raw(before).toByteArray()).simplified()) + QStringLiteral(" and ") +
                quoted(QString::fromUtf8(t.raw(i).toByteArray()).simplified()) + QStringLiteral(" as one name, ") +
                quoted(joined) + QLatin1Char('.');
    }
    DiagnosticHint h = makeHint(HintKind::MissingSeparator, text);
    const qsizetype end = t.token(before).end;
    h.spot = t.placeAt(end);
    if (separator == Separator::Semicolon)
        h.fix = t.insertion(end, ";",
                            QStringLiteral("Insert \";\" ") +
                                (at.startsWith(QLatin1String("at the end")) ? at : QStringLiteral("on ") + lineWord(t.lineOf(before))));
    return h;
}

DiagnosticHint separatorHint(const HintText& t, const A68gDiagnostic& d, qsizetype at)
{
    const int i = at < 0 ? -1 : t.tokenAt(at);
    // a68g points at the unit after the gap, or near it.
    if (isGap(t, i))
        return gapHint(t, i);
    if (at >= 0)
        if (std::optional<DiagnosticHint> near = gapNear(t, d))
            return *near;
    return makeHint(HintKind::MissingSeparator,
                    QStringLiteral("A ; or , is probably missing or wrong near here: ; goes between two units or "
                                   "declarations, a , between the items of a list, and none before END, FI, OD or "
                                   "ESAC."));
}

std::optional<DiagnosticHint> runTogetherHint(const HintText& t, const QString& name, qsizetype at)
{
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (!t.is(i, a68::TokenKind::Identifier))
        return std::nullopt;
    // a68g has been seen to print stray bytes inside a name it joined: then
    // only its ends are read, a name here and one on a line after it.
    const bool clean = std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() || c == QLatin1Char('_') ||
               c == QLatin1Char(' ');
    });
    if (!clean) {
        const QString compact = QString(name).remove(QLatin1Char(' '));
        // (Its end has been seen garbled too.)
        if (t.is(i + 1, a68::TokenKind::Identifier) && t.lineOf(i + 1) > t.lineOf(i) && isGap(t, i + 1) &&
            compact.size() > t.textOf(i).size() && compact.startsWith(QString::fromUtf8(t.textOf(i))))
            return gapHint(t, i + 1, QString::fromUtf8(t.textOf(i) + t.textOf(i + 1)));
        return std::nullopt;
    }
    QByteArray key;
    for (const QChar c : name)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() || c == QLatin1Char('_'))
            key += char(c.unicode());
    // Names on lines after one another.
    QByteArray joined = t.textOf(i);
    int k = i;
    while (joined.size() < key.size() && t.is(k + 1, a68::TokenKind::Identifier) && key.startsWith(joined)) {
        ++k;
        joined += t.textOf(k);
    }
    if (k > i && joined == key && isGap(t, i + 1)) {
        QString shown;
        for (int p = i; p <= k; ++p)
            shown += QString::fromUtf8(t.textOf(p));
        return gapHint(t, i + 1, shown);
    }
    if (k > i || t.textOf(i) != key)
        return std::nullopt;
    // Two names on one line with a blank between, each of them visible
    // here, where no name is one slip away.
    const QByteArrayView raw = t.raw(i);
    const auto known = [&](QByteArrayView part) {
        const QByteArray partKey = a68::withoutBlanks(part);
        return !partKey.isEmpty() && (t.names().resolve(partKey, at, false) ||
                                      !a68::preludeLookup(a68::PreludeKind::Identifier, partKey).isEmpty());
    };
    qsizetype split = -1;
    for (qsizetype p = 1; p + 1 < raw.size(); ++p) {
        if (!(raw[p] == ' ' || raw[p] == '\t') || raw[p - 1] == ' ' || raw[p - 1] == '\t')
            continue;
        qsizetype next = p;
        while (next < raw.size() && (raw[next] == ' ' || raw[next] == '\t'))
            ++next;
        if (known(raw.first(p)) && known(raw.sliced(next))) {
            if (split >= 0)
                return std::nullopt;
            split = p;
        }
    }
    if (split < 0)
        return std::nullopt;
    qsizetype next = split;
    while (next < raw.size() && (raw[next] == ' ' || raw[next] == '\t'))
        ++next;
    const QString first = QString::fromUtf8(raw.first(split).toByteArray());
    const QString second = QString::fromUtf8(raw.sliced(next).toByteArray());
    // A name one slip away is as likely, unless it is one of the two.
    const QList<NameCandidate> near = t.nameCandidates().closestAt(QString::fromUtf8(key), at, false, 1);
    if (!near.isEmpty() && nameDistance(QString::fromUtf8(key), near.first().name) <= 1 &&
        nameKey(near.first().name) != nameKey(first) && nameKey(near.first().name) != nameKey(second))
        return std::nullopt;
    const Separator separator = t.separatorBefore(i);
    const qsizetype end = t.token(i).start + split;
    DiagnosticHint h = makeHint(
        HintKind::MissingSeparator,
        (separator == Separator::Comma ? QStringLiteral("A , is probably missing after ")
                                       : QStringLiteral("A ; is probably missing after ")) +
            quoted(first) + QStringLiteral(" on ") + lineWord(t.lineOf(i)) +
            QStringLiteral(": a68g does not part a name at a blank, so it read ") + quoted(first) +
            QStringLiteral(" and ") + quoted(second) + QStringLiteral(" as one name, ") + quoted(first + QLatin1Char(' ') + second) +
            QLatin1Char('.'));
    h.spot = t.placeAt(end);
    if (separator == Separator::Semicolon)
        h.fix = t.insertion(end, ";", QStringLiteral("Insert \";\" on ") + lineWord(t.lineOf(i)));
    return h;
}

std::optional<DiagnosticHint> gapNear(const HintText& t, const A68gDiagnostic& d, bool throughClause)
{
    // From the first token of the line before (the gap may end a line
    // after blank ones) to the end of a68g's line, or of the lines after it
    // indented deeper.
    const int first = qMax(1, t.firstTokenFrom(qMax(1, d.line - 1)));
    int lastLine = d.line;
    if (throughClause && t.firstTokenOnLine(d.line) >= 0) {
        const int width = t.indentWidth(d.line);
        for (int k = d.line + 1; k <= t.lineCount(); ++k) {
            if (t.firstTokenOnLine(k) < 0)
                continue;
            if (t.indentWidth(k) <= width)
                break;
            lastLine = k;
        }
    }
    int last = t.lastTokenOnLine(lastLine);
    if (last < 0)
        return std::nullopt;
    // The gap at the end of the last line: before the next line's first token.
    if (last + 1 < t.size())
        ++last;
    int found = -1;
    for (int i = first; i <= last; ++i)
        if (isGap(t, i)) {
            if (found >= 0)
                return std::nullopt;
            found = i;
        }
    if (found < 0)
        return std::nullopt;
    return gapHint(t, found);
}
