// a68g's messages read by their words (a68g 3.1.2), the text read by its
// tokens: the kind of fault, where to act and what edit fixes it.
#include "text/diagnostichints.h"

#include "text/a68lexer.h"
#include "text/a68pairs.h"
#include "text/a68prelude.h"
#include "text/a68words.h"
#include "text/analysedtext.h"
#include "text/closerhints.h"
#include "text/hinttext.h"
#include "text/learnerhints.h"
#include "text/separatorhints.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

const QRegularExpression& re(const char* pattern)
{
    return messagePattern(pattern);
}

// "begin", "int": one of the language's own words written in lower case.
bool isLowerCaseBoldWord(QByteArrayView name)
{
    if (name.isEmpty() || !(name[0] >= 'a' && name[0] <= 'z') || name.contains(' '))
        return false;
    const QByteArray upper = name.toByteArray().toUpper();
    const a68::Style style = a68::classifyBoldWord(upper.constData(), int(upper.size())).style;
    return style == a68::Style::Keyword || style == a68::Style::Mode;
}

// One of the words that start or end the clauses and declarations of a
// program written in lower case, which a name of words (number of words,
// time to go) does not hold.
bool isLowerCaseClauseWord(QByteArrayView word)
{
    static const QByteArrayList words = {"begin", "end",  "if",    "then",   "else",  "elif", "fi",   "do",
                                         "od",    "for",  "while", "case",   "esac",  "int",  "real", "bool",
                                         "char",  "string", "proc", "mode",  "struct", "union", "ref", "loc",
                                         "heap",  "void", "skip",  "true",   "false", "nil"};
    return std::any_of(words.begin(), words.end(), [word](const QByteArray& w) { return QByteArrayView(w) == word; });
}

// Each word of a name written with blanks or line ends between them.
template <typename F>
void forEachWord(QByteArrayView name, F f)
{
    qsizetype start = -1;
    for (qsizetype k = 0; k <= name.size(); ++k) {
        const bool blank = k == name.size() || name[k] == ' ' || name[k] == '\t' || name[k] == '\n' ||
                           name[k] == '\r' || name[k] == '\f' || name[k] == '\v';
        if (blank && start >= 0) {
            f(name.sliced(start, k - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = k;
        }
    }
}

}  // namespace

struct DiagnosticHints::Text : HintText {
    using HintText::HintText;

    // Whether the program writes the language's own words in lower case
    // (begin, int, od), as names a68g does not know (two of them at least:
    // one may be a slip of a name): then two "names" side by side are no
    // gap a ; closes, and such a word is no name to declare.
    bool lowerCaseBoldWords() const
    {
        if (!lowerCase) {
            // a68g reads "for i to" as one name: each of its words counts.
            QByteArray first;
            lowerCase = false;
            for (int i = 0; i < size() && !*lowerCase; ++i) {
                if (!is(i, a68::TokenKind::Identifier))
                    continue;
                // The words first: most names hold none of them, and the
                // names' lookups would cost a long text a great deal.
                bool clauseWord = false;
                forEachWord(raw(i), [&](QByteArrayView word) { clauseWord = clauseWord || isLowerCaseClauseWord(word); });
                if (!clauseWord || names().declaredAt(token(i).start) || names().resolve(textOf(i), token(i).start, false) ||
                    !a68::preludeLookup(a68::PreludeKind::Identifier, textOf(i)).isEmpty())
                    continue;
                forEachWord(raw(i), [&](QByteArrayView word) {
                    if (!isLowerCaseClauseWord(word) || word == first)
                        return;
                    if (!first.isEmpty())
                        lowerCase = true;
                    first = word.toByteArray();
                });
            }
        }
        return *lowerCase;
    }

private:
    mutable std::optional<bool> lowerCase;
};

namespace {

using Text = DiagnosticHints::Text;

// "a REAL", "an INT".
QString withArticle(const QString& mode)
{
    const bool vowel = !mode.isEmpty() && QStringLiteral("AEIOU").contains(mode[0]);
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + mode;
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
        return k >= 0 && k < int(t.size()) ? t.textOf(k) : QByteArray();
    };
    const auto kind = [&](int k) {
        return k >= 0 && k < int(t.size()) ? classOf(t.token(k)) : TokenClass::Error;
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

// The name as the program writes it: a68g 3.1.2 has been seen to print
// stray bytes inside a name it joined, which are never repeated; where the
// name it printed is not one, the text's own token at its place, or none.
std::optional<QString> writtenName(const Text& t, const QString& printed, qsizetype at)
{
    const bool clean = !printed.isEmpty() && std::all_of(printed.begin(), printed.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char(' ');
    });
    if (clean)
        return printed;
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (i < 0 || t.token(i).start != at ||
        !(t.is(i, a68::TokenKind::Identifier) || t.classIs(i, TokenClass::BoldWord)))
        return std::nullopt;
    return QString::fromUtf8(t.raw(i).toByteArray()).simplified();
}

std::optional<DiagnosticHint> undeclared(const Text& t, const QString& printed, qsizetype at)
{
    const std::optional<QString> written = writtenName(t, printed, at);
    if (!written)
        return std::nullopt;
    const QString& name = *written;
    // The name the text has there is declared where it stands: a68g did not
    // find another (one it joined, or printed otherwise).
    if (written != printed && at >= 0 &&
        t.names().resolve(nameKey(name).toUtf8(), at, !name.isEmpty() && name[0].isUpper()))
        return std::nullopt;
    const bool bold = !name.isEmpty() && name[0].isUpper();
    const BoldUse use = bold ? boldUse(t, at) : BoldUse::Unknown;
    const bool mode = use == BoldUse::Declarer;
    DiagnosticHint h;
    if (mode)
        h = makeHint(HintKind::UndeclaredMode,
                 quoted(name) + QStringLiteral(" is not a mode this program knows: declare it before it is used "
                                                "(MODE ") +
                     name + QStringLiteral(" = ...;) or check its spelling."));
    else if (bold)
        h = makeHint(HintKind::UndeclaredMode,
                 quoted(name) + QStringLiteral(" is not a mode or operator this program knows: check its "
                                                "spelling, or declare it first (MODE ") +
                     name + QStringLiteral(" = ...; or OP ") + name + QStringLiteral(" = ...;)."));
    else
        h = makeHint(HintKind::UndeclaredName,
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
    // A rename that would take a whole word of the name away deletes code
    // (two names run together, "k build up" for "k; build up"): none.
    int shortestWord = int(name.size());
    for (const QString& w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        shortestWord = std::min(shortestWord, int(w.size()));
    const qsizetype shorter = nameKey(name).size() - nameKey(best.name).size();
    // A name of one letter may as well be a slip of another such name,
    // which is never offered: only suggested.
    if (alone && span > 0 && shorter < shortestWord && nameKey(name).size() > 1) {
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

std::optional<DiagnosticHint> cannotCoerce(const Text& t, qsizetype at, const QString& from, const QString& to)
{
    DiagnosticHint h = makeHint(HintKind::CannotCoerce, QStringLiteral("A value of mode ") + from +
                                                           QStringLiteral(" stands where ") + withArticle(to) +
                                                           QStringLiteral(" is needed, and Algol 68 does not change "
                                                                          "one into the other by itself.") +
                                                           coercionAdvice(from, to));
    // a68g points at the name a declaration gives a value it does not fit:
    // the mode it declares is the other half of the mistake.
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (t.is(i, a68::TokenKind::Identifier) && t.token(i).start == at &&
        (t.is(i + 1, a68::TokenKind::Becomes) || t.is(i + 1, a68::TokenKind::Equals)) &&
        (t.classIs(i - 1, TokenClass::Mode) || t.classIs(i - 1, TokenClass::BoldWord)) &&
        QString::fromUtf8(t.textOf(i - 1)) == to) {
        h.text += QStringLiteral(" The declaration gives ") + quoted(QString::fromUtf8(t.raw(i).toByteArray())) +
                  QStringLiteral(" the mode ") + to + QStringLiteral(": if it is to hold ") + withArticle(from) +
                  QStringLiteral(", declare it so.");
        h.spot = t.placeAt(t.token(i - 1).start);
    }
    return h;
}

// a68g's "encountered X in line N but expected Y, check for "A" without
// matching "B"": A is an opener left open, or a closer with no opener.
std::optional<DiagnosticHint> unmatched(const Text& t, const A68gDiagnostic& d, qsizetype at, const QString& word,
                                        const QString& partner, int encounteredLine)
{
    const QByteArray wordBytes = word.toUtf8();
    // In an included file the lines a68g names are not this text's.
    if (at < 0)
        encounteredLine = 0;
    const a68::PairPart part = a68::pairPart(a68::structureOf(wordBytes));
    if (part == a68::PairPart::Opener) {
        int opener = at < 0 ? -1 : t.tokenAt(at);
        if (opener >= 0 && t.textOf(opener) != wordBytes)
            opener = -1;
        if (std::optional<DiagnosticHint> h = closerHint(t, opener, partner.toUtf8()))
            return h;
        // The indentation does not say where: no place of its own, no fix.
        const int openerLine = opener >= 0 ? t.lineOf(opener) : d.line;
        const bool bracket = !word.at(0).isLetter();
        return makeHint(HintKind::UnclosedOpener,
                        quoted(word) + QStringLiteral(" on ") + lineWord(openerLine) +
                            QStringLiteral(" or a construct inside it is not closed: put its ") + quoted(partner) +
                            (bracket ? QStringLiteral(" where what it encloses ends.")
                                     : QStringLiteral(" where its clause ends.")));
    }
    if (part == a68::PairPart::Closer) {
        DiagnosticHint h = makeHint(HintKind::ExtraCloser, QString());
        // The closer a68g met, on the line it names, that closes nothing.
        std::optional<int> extra;
        for (const int i : at < 0 ? std::vector<int>() : t.pairScan().extraClosers)
            if (t.textOf(i) == wordBytes && t.lineOf(i) == encounteredLine)
                extra = int(i);
        if (!extra && at >= 0)
            for (const int i : t.pairScan().extraClosers)
                if (t.textOf(i) == wordBytes && !extra)
                    extra = int(i);
        const int line = extra ? t.lineOf(*extra) : encounteredLine;
        h.text = quoted(word) + QStringLiteral(" on ") + lineWord(line) + QStringLiteral(" closes nothing: ") +
                 QStringLiteral("remove it, or add the ") + quoted(partner) +
                 QStringLiteral(" it is meant to close.");
        if (extra)
            h.spot = t.placeAt(t.token(*extra).start);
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
    const HintText::Pairs& pairs = t.pairScan();
    const QByteArray wordBytes = word.toUtf8();
    const a68::Structure structure = a68::structureOf(wordBytes);
    if (a68::pairPart(structure) == a68::PairPart::Opener) {
        const QString partner = QString::fromLatin1(a68::closingWord(structure));
        // a68g names the opener; the scan finds which one is left open.
        std::optional<int> open;
        for (const std::vector<int>& construct : pairs.unclosed)
            for (const int i : construct)
                if (t.textOf(i) == wordBytes)
                    open = i;
        if (!open)
            return std::nullopt;
        const int named = t.tokenAt(at);
        if (std::optional<DiagnosticHint> h =
                closerHint(t, named >= 0 && t.textOf(named) == wordBytes ? named : *open, partner.toUtf8()))
            return h;
        const a68::Token& o = t.token(*open);
        const int openLine = t.lineOf(*open);
        DiagnosticHint h = makeHint(HintKind::UnclosedOpener,
                                quoted(word) + QStringLiteral(" on ") + lineWord(openLine) +
                                    QStringLiteral(" is not closed: put its ") + quoted(partner) +
                                    QStringLiteral(" where its clause ends."));
        if (t.tokenAt(at) != int(*open))
            h.spot = t.placeAt(o.start);
        return h;
    }
    if (word != QLatin1String("missing or unmatched keyword"))
        return std::nullopt;
    // a68g does not say which: only a closer the scan finds alone is named.
    if (pairs.extraClosers.size() != 1 || !pairs.unclosed.empty())
        return std::nullopt;
    const int closer = pairs.extraClosers.front();
    const a68::Token& c = t.token(closer);
    DiagnosticHint h = makeHint(HintKind::ExtraCloser, quoted(QString::fromUtf8(t.textOf(closer))) + QStringLiteral(" on ") +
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
    for (const a68::Token& k : t.analysed().lineTokens(line - 1))
        if (k.kind == kind)
            runStart = k.start;
    if (runStart < 0)
        return -1;
    const qsizetype end = lineOnly ? t.lineStart(line - 1) + t.lineBytes(line - 1).size() : t.text().size();
    qsizetype covered = runStart;
    for (const a68::Token& k : t.analysed().tokens(runStart, end)) {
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

// The strings a line end cuts off, read line by line: a68g reads a string
// on across line ends and pairs the quotes after the open one wrongly, so
// it reports a quote further on (or a comment, for a # in what it took for
// code); read by lines, the string left open is the one cut off.
std::vector<int> cutOffStrings(const Text& t)
{
    std::vector<int> out;
    for (int i = 0; i < t.size(); ++i)
        if (t.is(i, a68::TokenKind::Error) && t.raw(i).startsWith('"'))
            out.push_back(i);
    return out;
}

// Whether a string stands on the line before the one cut off at `open`:
// then which of them was left open is not certain.
bool stringBefore(const Text& t, int open)
{
    for (int i = t.firstTokenOnLine(t.lineOf(open)); i >= 0 && i < open; ++i)
        if (t.is(i, a68::TokenKind::String))
            return true;
    return false;
}

// The hint at the quote that opens the string a line end cuts off; `own`:
// on a68g's own line.
DiagnosticHint openString(const Text& t, int open, bool own)
{
    const int line = t.lineOf(open);
    const QString where = own ? QStringLiteral("its line") : lineWord(line);
    QString text = stringBefore(t, open)
                       ? QStringLiteral("The quotes on ") + where +
                             QStringLiteral(" do not pair up: a string on it is not closed (this one, or one before "
                                            "it on the line). End it with \" (a \" inside a string is written "
                                            "twice, \"\").")
                       : (own ? QStringLiteral("A string opened with \" is not closed on its line")
                              : QStringLiteral("The string opened with \" on ") + where +
                                    QStringLiteral(" is not closed on that line")) +
                             QStringLiteral(": end it with \" (a \" inside a string is written twice, \"\").");
    if (!own)
        text += QStringLiteral(" a68g reads a string on across line ends, so it reports a quote or a comment further "
                               "on.");
    DiagnosticHint h = makeHint(HintKind::UnterminatedString, text);
    h.spot = t.placeAt(t.token(open).start);
    return h;
}

std::optional<DiagnosticHint> unterminatedString(const Text& t, const A68gDiagnostic& d, qsizetype at)
{
    if (at >= 0) {
        // A string a line end cuts off on a68g's own line, or else the one
        // such string in the text: where there are more, a string of the
        // program may go on across lines, and which is open is not certain.
        const qsizetype open = runToEnd(t, d.line, a68::TokenKind::Error, true);
        const std::vector<int> cut = cutOffStrings(t);
        if (open >= 0 && t.text()[open] == '"' && cut.size() <= 1) {
            DiagnosticHint h = openString(t, t.tokenAt(open), true);
            if (open == at)
                h.spot.reset();
            return h;
        }
        if (cut.size() == 1)
            return openString(t, cut.front(), false);
    }
    return makeHint(HintKind::UnterminatedString,
                    QStringLiteral("A string opened with \" is not closed: end it with \" (a \" inside a string is "
                                   "written twice, \"\"). a68g reads a string on across line ends, so the quote "
                                   "left out may be on an earlier line."));
}

std::optional<DiagnosticHint> unterminatedComment(const Text& t, const A68gDiagnostic& d, qsizetype at,
                                                  bool pragmat)
{
    DiagnosticHint h = makeHint(HintKind::UnterminatedComment,
                            pragmat ? QStringLiteral("A pragmat (PR ... PR) is not closed: close it with the same "
                                                     "word it starts with.")
                                    : QStringLiteral("A comment is not closed: close it with the same symbol it "
                                                     "starts with (# ... #, CO ... CO or COMMENT ... COMMENT)."));
    if (at < 0)
        return h;
    const qsizetype open = runToEnd(t, d.line, pragmat ? a68::TokenKind::Pragmat : a68::TokenKind::Comment, false);
    if (open >= 0 && open != at)
        h.spot = t.placeAt(open);
    // Read by lines no comment is left open but a string is: the # a68g
    // met stands in a string it read on from a line before.
    if (open < 0 && !pragmat)
        if (const std::vector<int> cut = cutOffStrings(t);
            cut.size() == 1 && t.lineOf(cut.front()) <= d.line)
            return openString(t, cut.front(), false);
    return h;
}

std::optional<DiagnosticHint> unworthy(const Text& t, const A68gDiagnostic& d, qsizetype at, const QString& hex)
{
    bool ok = false;
    const int byte = hex.toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    DiagnosticHint h = makeHint(HintKind::UnworthyCharacter, QString());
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
    for (const a68::Token& k : t.analysed().lineTokens(d.line - 1)) {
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
        return makeHint(HintKind::HidesDeclaration,
                    QStringLiteral("This declares ") + quoted(name) +
                        QStringLiteral(" again inside the clause of another one: here the outer one cannot be "
                                       "reached. Give one of them another name."));
    const NameCandidate& outer = earlier.first();
    DiagnosticHint h = makeHint(HintKind::HidesDeclaration,
                            QStringLiteral("This declares ") + quoted(name) +
                                QStringLiteral(" again and hides the one declared on ") + lineWord(outer.line) +
                                QStringLiteral(": inside this clause that one cannot be reached. Give one of them "
                                               "another name."));
    // a68g's place is the hiding declaration, where the note belongs: the
    // text names the line of the one hidden.
    return h;
}

std::optional<DiagnosticHint> uninitialised(const Text& t, qsizetype at, const QString& mode)
{
    DiagnosticHint h = makeHint(HintKind::Uninitialised,
                            QStringLiteral("A variable is used before it was given a value: give it one where it is "
                                           "declared (as in ") +
                                (mode.isEmpty() ? QStringLiteral("INT") : mode) +
                                QStringLiteral(" x := ...) or assign one before this use."));
    const int i = at < 0 ? -1 : t.tokenAt(at);
    if (i < 0 || classOf(t.token(i)) != TokenClass::Identifier)
        return h;
    const QString name = QString::fromUtf8(t.textOf(i));
    const QList<NameCandidate> earlier = t.nameCandidates().declarationsBefore(name, at);
    if (earlier.isEmpty())
        return h;
    h.text = quoted(name) + QStringLiteral(" is used before it was given a value: give it one where it is declared "
                                           "on ") +
             lineWord(earlier.first().line) + QStringLiteral(" (as in ") + (mode.isEmpty() ? QStringLiteral("INT") : mode) +
             QLatin1Char(' ') + name + QStringLiteral(" := ...) or assign one before this use.");
    const int decl = t.tokenOnLine(earlier.first().line, name.toUtf8());
    if (decl >= 0)
        h.spot = t.placeAt(t.token(decl).start);
    return h;
}

// a68g's own aborts that say it ran out of memory; the others get no hint.
// Its parser keeps the whole program in its heap: the IDE's check and runs
// give a68g a heap to fit the text, but the terminal's Run and the pretty
// printer run it as it is.
std::optional<DiagnosticHint> outOfMemory(const QString& m)
{
    if (re("^exiting: .*requesting over 2GB").match(m).hasMatch())
        return makeHint(HintKind::OutOfMemory,
                    QStringLiteral("a68g was asked for more memory than it can take: its heap is at most 2000M (as in "
                                   "PR heap=2000M PR)."));
    if (re("^exiting: .*insufficient memory").match(m).hasMatch())
        return makeHint(HintKind::OutOfMemory,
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
        const bool gapsUnknown = t.lowerCaseBoldWords();
        if (matches("^possibly a missing or erroneous separator nearby"))
            return gapsUnknown ? std::nullopt : std::optional(separatorHint(t, d, at));
        if (matches("^tag \"(.+)\" has not been declared properly")) {
            // Where the program writes its bold words in lower case, a68g
            // misses the declarations they start (mode cell = ...): a bold
            // word it does not find is no slip.
            if (gapsUnknown && (isLowerCaseBoldWord(x.captured(1).toUtf8()) || x.captured(1).at(0).isUpper()))
                return std::nullopt;
            // A mode or operator the program declares, not found where a
            // declaration runs into the one before it.
            const QByteArray word = x.captured(1).toUtf8();
            if (!word.isEmpty() && word[0] >= 'A' && word[0] <= 'Z' &&
                (t.names().declaresMode(word) || t.names().declaresOperator(word)))
                return at < 0 || gapsUnknown ? std::nullopt : gapNear(t, d);
            if (!gapsUnknown)
                if (std::optional<DiagnosticHint> gap = runTogetherHint(t, x.captured(1), at))
                    return gap;
            return undeclared(t, x.captured(1), at);
        }
        // Reports a68g makes of two units side by side, among others: a
        // hint only where the text shows one such gap nearby.
        if (matches("^clause does not yield a value"))
            return at < 0 || gapsUnknown ? std::nullopt : gapNear(t, d, true);
        if (matches("is (not a valid|an invalid) [a-z-]+\\.?$") ||
            matches("^possibly mixed identity(-declaration)? and variable(-declaration)?"))
            return at < 0 || gapsUnknown ? std::nullopt : gapNear(t, d);
        if (matches("^(.+?) cannot be coerced to (.+?) in an? [a-z-]+"))
            return cannotCoerce(t, at, x.captured(1), x.captured(2));
        if (matches("^encountered ([a-z]+)-symbol in (line ([0-9]+)|this line|standard environment) ?but expected "
                    "([a-z]+)-symbol, check for \"([^\"]+)\" without matching \"([^\"]+)\""))
            return unmatched(t, d, at, x.captured(5), x.captured(6),
                             x.captured(2) == QLatin1String("this line") ? d.line : x.captured(3).toInt());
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
            return makeHint(HintKind::HidesPrelude, quoted(x.captured(2)) +
                                                    QStringLiteral(" is also the prelude's name for ") +
                                                    withArticle(x.captured(1)) +
                                                    QStringLiteral("; this declaration hides it in this clause. "
                                                                   "Pick another name unless that is meant."));
        if (matches("^declaration hides a declaration of \"([^\"]+)\" with larger reach"))
            return hides(t, at, x.captured(1));
        if (matches("^tag \"([^\"]+)\" is not used"))
            return makeHint(HintKind::UnusedName,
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
            return makeHint(p.kind, QString::fromUtf8(p.text));
    if (matches("^attempt to use an uninitialised ([A-Z][A-Z ]*[A-Z]) value"))
        return uninitialised(t, at, x.captured(1));
    if (matches("^attempt to use an uninitialised"))
        return uninitialised(t, at, QString());
    if (matches("^error in (INT|REAL|BITS) denotation(, numerical result out of range)?")) {
        const QString mode = x.captured(1);
        if (!x.captured(2).isEmpty())
            return makeHint(HintKind::BadDenotation,
                        QStringLiteral("This number is too large for ") + withArticle(mode) +
                            (mode == QLatin1String("INT") ? QStringLiteral(" (max int is the largest): use a LONG "
                                                                           "INT or a REAL.")
                                                          : QStringLiteral(": use a smaller one or a LONG REAL.")));
        if (mode == QLatin1String("BITS"))
            return makeHint(HintKind::BadDenotation,
                        QStringLiteral("A BITS denotation has a radix of 2, 4, 8 or 16 and only its digits: "
                                       "2r1010, 8r17, 16rff."));
        return makeHint(HintKind::BadDenotation, QStringLiteral("This ") + mode +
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
    if (std::optional<DiagnosticHint> slip = learnerHint(m_text->text(), m_text->analysed(), diagnostic))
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
