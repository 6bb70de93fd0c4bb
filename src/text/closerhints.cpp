// Which construct the indentation shows ending without its closer, and
// where the closer goes.
#include "text/closerhints.h"

#include <vector>

namespace {

using S = a68::Structure;

bool opens(const HintText& t, int i, const QByteArray& closer)
{
    if (closer == ")")
        return t.isOpen(i, '(');
    if (!t.is(i, a68::TokenKind::Bold))
        return false;
    const S s = t.token(i).structure;
    return (closer == "FI" && s == S::If) || (closer == "OD" && s == S::Do) || (closer == "ESAC" && s == S::Case) ||
           (closer == "END" && s == S::Begin);
}

bool closes(const HintText& t, int i, const QByteArray& closer)
{
    if (closer == ")")
        return t.isClose(i, ')');
    return t.is(i, a68::TokenKind::Bold) && t.textOf(i) == closer;
}

// A word that goes on with the construct at its own indentation: THEN,
// ELSE, OUT, a bar.
bool continues(const HintText& t, int i, const QByteArray& closer)
{
    if (closer == ")")
        return t.is(i, a68::TokenKind::Bar) || t.is(i, a68::TokenKind::BarColon);
    const S s = t.token(i).structure;
    if (!t.is(i, a68::TokenKind::Bold))
        return false;
    return (closer == "FI" && (s == S::Then || s == S::Elif || s == S::Else)) ||
           (closer == "ESAC" && (s == S::In || s == S::Ouse || s == S::Out)) || (closer == "OD" && s == S::Until);
}

// What ends or goes on with an enclosing construct: a closer can stand
// before it with nothing between.
bool endsEnclosing(const HintText& t, int i)
{
    if (t.is(i, a68::TokenKind::Close) || t.is(i, a68::TokenKind::Bar) || t.is(i, a68::TokenKind::BarColon))
        return true;
    if (!t.is(i, a68::TokenKind::Bold))
        return false;
    switch (t.token(i).structure) {
    case S::End:
    case S::Fi:
    case S::Od:
    case S::Esac:
    case S::Then:
    case S::Elif:
    case S::Else:
    case S::In:
    case S::Ouse:
    case S::Out:
    case S::Until: return true;
    default: return false;
    }
}

// A construct read by its indentation: from its opener's line on, the lines
// indented deeper (or as deep, with a word of its own such as ELSE).
struct Extent {
    int lastLine = 0;   // its last line (1-based)
    int next = -1;      // the first token after it: on a line indented no deeper; size() at the end
    bool closed = false;
};

Extent extentOf(const HintText& t, int x, const QByteArray& closer)
{
    Extent e;
    const int line = t.lineOf(x);
    const int width = t.indentWidth(line);
    int depth = 1;
    const auto scan = [&](int from, int to) {
        for (int i = from; i <= to && !e.closed; ++i) {
            if (opens(t, i, closer))
                ++depth;
            else if (closes(t, i, closer) && --depth == 0)
                e.closed = true;
        }
    };
    scan(x + 1, t.lastTokenOnLine(line));
    e.lastLine = line;
    e.next = t.size();
    for (int k = line + 1; k <= t.lineCount() && !e.closed; ++k) {
        const int first = t.firstTokenOnLine(k);
        if (first < 0)
            continue;
        const int w = t.indentWidth(k);
        // A label may stand out to the left of the clause it is in.
        const bool label = t.is(first, a68::TokenKind::Identifier) && t.is(first + 1, a68::TokenKind::Colon);
        if (w > width || (w == width && continues(t, first, closer)) || label) {
            scan(first, t.lastTokenOnLine(k));
            e.lastLine = k;
            continue;
        }
        // A closer less deep than the opener's line closes an outer one.
        e.next = first;
        e.closed = w == width && closes(t, first, closer);
        break;
    }
    return e;
}

// The last token of a line that is not a ; or a , after it.
int lastUnitToken(const HintText& t, int line)
{
    int i = t.lastTokenOnLine(line);
    while (i >= 0 && t.lineOf(i) == line &&
           (t.is(i, a68::TokenKind::Semicolon) || t.is(i, a68::TokenKind::Comma)))
        --i;
    return i >= 0 && t.lineOf(i) == line ? i : -1;
}

// A bracket's content on its line, from token `from` to `to`: one token
// in brackets or none, and the closers after it, where a ) left out inside goes in
// the same run of closers as at the end. With more inside, a ) left out of
// a bracket within gives the same text, and which is meant is not certain.
bool onlyClosersAfter(const HintText& t, int from, int to)
{
    while (from < to && t.is(from, a68::TokenKind::Open))
        ++from;
    if (from > to || t.is(from, a68::TokenKind::Open) || t.is(from, a68::TokenKind::Close))
        return false;
    for (int i = from + 1; i <= to; ++i)
        if (!t.is(i, a68::TokenKind::Close))
            return false;
    return true;
}

// Why the closer goes where the hint says.
enum class Reason { Indentation, OnItsLine, InBracket };

DiagnosticHint hintAt(const HintText& t, int x, const QByteArray& closer, int spotAfter,
                      Reason reason = Reason::Indentation)
{
    const QString word = quoted(QString::fromUtf8(t.raw(x).toByteArray()));
    const QString partner = quoted(QString::fromUtf8(closer));
    const int line = t.lineOf(spotAfter);
    DiagnosticHint h = makeHint(HintKind::UnclosedOpener,
                                word + QStringLiteral(" on ") + lineWord(t.lineOf(x)) +
                                    QStringLiteral(" is not closed: its ") + partner +
                                    QStringLiteral(" probably belongs after ") +
                                    quoted(QString::fromUtf8(t.raw(spotAfter).toByteArray()).simplified()) +
                                    QStringLiteral(" on ") + lineWord(line) +
                                    (reason == Reason::OnItsLine
                                         ? QStringLiteral(", where what it holds on its line ends (the lines after "
                                                          "it are not indented deeper).")
                                     : reason == Reason::InBracket
                                         ? QStringLiteral(", before the ) of the bracket it stands in.")
                                         : QStringLiteral(", where the indentation shows ") +
                                               (closer == ")" ? QStringLiteral("what it encloses")
                                                              : QStringLiteral("its clause")) +
                                               QStringLiteral(" ends.")));
    h.spot = t.placeAt(t.token(spotAfter).end);
    return h;
}

// The hint for the construct at x, which the indentation shows unclosed.
DiagnosticHint unclosedAt(const HintText& t, int x, const QByteArray& closer, const Extent& e)
{
    const int line = t.lineOf(x);
    // A construct that ends on its own line, with more after its opener.
    const bool sameLine = x < t.lastTokenOnLine(line) && e.lastLine == line;
    if (closer == ")" && sameLine) {
        // A bracket closed on its own line: after what it holds there, before
        // a ; or the words of an enclosing construct.
        // A ) there closes a bracket inside this one, or an enclosing one.
        const auto closesInside = [&](int close) {
            for (int k = x + 1; k < close; ++k)
                if (t.is(k, a68::TokenKind::Open) && t.matching(k) == close)
                    return true;
            return false;
        };
        int last = t.lastTokenOnLine(line);
        while (last > x && (t.is(last, a68::TokenKind::Semicolon) || t.is(last, a68::TokenKind::Comma) ||
                            (endsEnclosing(t, last) && !closesInside(last))))
            --last;
        // Nothing in it: right after it, and nothing is certain.
        if (last <= x)
            return hintAt(t, x, closer, x, Reason::OnItsLine);
        DiagnosticHint h = hintAt(t, x, closer, last, Reason::OnItsLine);
        if (last == x + 1 || onlyClosersAfter(t, x + 1, last))
            h.fix = t.insertion(t.token(last).end, closer, QStringLiteral("Insert \")\" on ") + lineWord(line));
        return h;
    }
    if (closer != ")") {
        // A bracket opened before the construct and closed after it: the
        // closer goes before that ), after the construct's last unit.
        int depth = 0;
        bool semicolon = false;
        const int end = t.lastTokenOnLine(e.lastLine);
        for (int i = x + 1; i <= end; ++i) {
            if (t.is(i, a68::TokenKind::Open))
                ++depth;
            else if (t.is(i, a68::TokenKind::Close) && --depth < 0) {
                DiagnosticHint h = hintAt(t, x, closer, i - 1, Reason::InBracket);
                // With a ; in it the construct may end before the last unit.
                if (!semicolon && i - 1 > x) {
                    const qsizetype at = t.token(i).start;
                    const bool blank = at > 0 && (t.text()[at - 1] == ' ' || t.text()[at - 1] == '\t');
                    h.fix = t.insertion(at, (blank ? QByteArray() : QByteArray(" ")) + closer,
                                        QStringLiteral("Insert ") + quoted(QString::fromUtf8(closer)) +
                                            QStringLiteral(" on ") + lineWord(t.lineOf(i)));
                }
                return h;
            } else if (depth == 0 && t.is(i, a68::TokenKind::Semicolon))
                semicolon = true;
        }
    }
    const int last = lastUnitToken(t, e.lastLine);
    const int spotAfter = last > x || (last == x && closer != ")") ? last : t.lastTokenOnLine(e.lastLine);
    DiagnosticHint h = hintAt(t, qMax(0, x), closer, qMax(x, spotAfter));
    const int lastToken = t.lastTokenOnLine(e.lastLine);
    const bool endsWithSemicolon = t.is(lastToken, a68::TokenKind::Semicolon);
    const QString partner = quoted(QString::fromUtf8(closer));
    if (e.next < t.size() && t.is(e.next, a68::TokenKind::Semicolon) && !endsWithSemicolon) {
        // The ; after the closer is there, on a line of its own.
        h.fix = t.insertion(t.token(e.next).start, closer,
                            QStringLiteral("Insert ") + partner + QStringLiteral(" on ") + lineWord(t.lineOf(e.next)));
    } else if (endsWithSemicolon && e.next < t.size() && !endsEnclosing(t, e.next)) {
        // The ; after the closer is at the end of the construct's last line.
        const qsizetype at = t.token(lastToken).start;
        const bool blank = at > 0 && (t.text()[at - 1] == ' ' || t.text()[at - 1] == '\t');
        h.fix = t.insertion(at, (blank ? QByteArray() : QByteArray(" ")) + closer,
                            QStringLiteral("Insert ") + partner + QStringLiteral(" on ") + lineWord(e.lastLine));
    } else if (!endsWithSemicolon && (e.next >= t.size() || endsEnclosing(t, e.next))) {
        // A line of its own, as deep as the opener's, before what ends the
        // enclosing construct (or at the end of the text).
        if (e.next >= t.size()) {
            const QByteArray& text = t.text();
            const bool ended = text.endsWith('\n') || text.endsWith('\r');
            h.fix = t.insertion(text.size(), (ended ? QByteArray() : t.eol()) + t.indentOf(line) + closer + t.eol(),
                                QStringLiteral("Insert ") + partner + QStringLiteral(" at the end"));
        } else {
            const int nextLine = t.lineOf(e.next);
            h.fix = t.insertion(t.lineStart(nextLine - 1), t.indentOf(line) + closer + t.eol(),
                                QStringLiteral("Insert ") + partner + QStringLiteral(" before ") + lineWord(nextLine));
        }
    }
    return h;
}

}  // namespace

std::optional<DiagnosticHint> closerHint(const HintText& t, int opener, const QByteArray& closer)
{
    if (opener < 0 || opener >= t.size() || !opens(t, opener, closer))
        return std::nullopt;
    // The constructs of this kind from a68g's opener on that end, by their
    // indentation, without their closer: the one there is.
    int found = -1;
    Extent extent;
    for (int x = opener; x < t.size(); ++x) {
        if (!opens(t, x, closer))
            continue;
        // A bracket the brackets' own pairing closes is closed.
        if (closer == ")" && t.matching(x) >= 0)
            continue;
        const Extent e = extentOf(t, x, closer);
        if (e.closed)
            continue;
        if (found >= 0)
            return std::nullopt;
        found = x;
        extent = e;
    }
    if (found < 0)
        return std::nullopt;
    // A bracket with more after it on its line and deeper lines after it
    // may close on its line or after them: which, the text does not say.
    const int line = t.lineOf(found);
    if (closer == ")" && found < t.lastTokenOnLine(line) && extent.lastLine > line)
        return std::nullopt;
    return unclosedAt(t, found, closer, extent);
}
