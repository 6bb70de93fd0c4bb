// a68g's reports of a learner's slips (a68g 3.1.2), each read together
// with the tokens at the place it points at.
#include "text/learnerhints.h"

#include "text/a68names.h"
#include "text/a68pairs.h"
#include "text/a68prelude.h"
#include "text/a68words.h"
#include "text/analysedtext.h"
#include "text/hinttext.h"
#include "text/namecandidates.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cctype>

namespace {

const QRegularExpression& re(const char* pattern)
{
    return messagePattern(pattern);
}

using a68::Token;
using a68::TokenKind;

bool isOperatorChar(char c)
{
    return c != 0 && QByteArrayView("+-*/=<>!&|%^~?:").contains(c);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The text a68g read and the place one diagnostic points at.
class Reading {
public:
    Reading(const QByteArray& source, const a68::AnalysedText& text, const A68gDiagnostic& d)
        : m_text(text), m_source(source)
    {
        if (d.hasLocation() && d.file.isEmpty() && d.line <= text.lineCount()) {
            m_line = d.line - 1;
            const qsizetype start = text.lineStart(m_line);
            at = qMin(start + d.byteOffset, text.lineEnd(m_line));
        }
    }

    const a68::AnalysedText& text() const { return m_text; }
    const QByteArray& source() const { return m_source; }
    char byte(qsizetype p) const { return p >= 0 && p < m_source.size() ? m_source[p] : 0; }
    QByteArray raw(const Token& t) const { return m_source.mid(t.start, t.length()); }
    // -1 when the diagnostic is not in this text.
    qsizetype at = -1;
    int line() const { return m_line; }

    // The end of the line `lines` lines after the diagnostic's, or the
    // text's: how far a call or declaration is looked for.
    qsizetype linesOn(int line, int lines) const { return m_text.lineStart(qMin(line + lines, m_text.lineCount())); }
    // The program text's tokens of a line (0-based), or of a span.
    std::vector<Token> codeTokens(qsizetype start, qsizetype end) const
    {
        std::vector<Token> out;
        for (const Token& t : m_text.tokens(start, end))
            if (t.isCode())
                out.push_back(t);
        return out;
    }
    std::vector<Token> lineCode(int line) const
    {
        return codeTokens(m_text.lineStart(line), m_text.lineEnd(line));
    }
    // The program text's token holding a position.
    std::optional<Token> tokenAt(qsizetype p) const
    {
        const std::optional<Token> t = m_text.codeTokenAt(p);
        if (t && t->start <= p && p < t->end)
            return t;
        return std::nullopt;
    }
    bool inCode(qsizetype p) const { return m_text.contextAt(p) == a68::Context::Code; }

    TextPlace placeAt(qsizetype position) const
    {
        position = qBound<qsizetype>(0, position, m_source.size());
        const int line = m_text.lineAt(position);
        const qsizetype start = m_text.lineStart(line);
        const QByteArrayView bytes = m_text.lineText(line);
        const qsizetype offset = position - start;
        return {line + 1, characterColumn(bytes, qMin(offset, bytes.size())), int(offset)};
    }

    // `removed` bytes at `position` give way to `inserted`.
    HintFix edit(qsizetype position, qsizetype removed, const QByteArray& inserted, const QString& label) const
    {
        HintFix fix;
        fix.position = position;
        fix.removed = removed;
        fix.inserted = inserted;
        fix.label = label;
        const int line = m_text.lineAt(position);
        fix.line = line + 1;
        fix.lineOffset = int(position - m_text.lineStart(line));
        // The line as the editor holds it, without a CR before its LF.
        fix.lineText = m_text.lineText(line).toByteArray();
        if (fix.lineText.endsWith('\r'))
            fix.lineText.chop(1);
        if (m_text.lineAt(position + removed) != line)
            fix.removedText = m_source.mid(position, removed);
        return fix;
    }

    const a68::NameAnalysis& names() const
    {
        m_text.readNames();
        return m_text.names();
    }

private:
    const a68::AnalysedText& m_text;
    const QByteArray& m_source;
    int m_line = -1;
};

// A name whose value can be worked out without acting or failing: a
// constant or variable, not a procedure that would be called.
bool plainName(const Reading& r, const Token& t)
{
    const QByteArray name = r.text().textOf(t);
    if (const std::optional<a68::Declaration> d = r.names().resolve(name, t.start, false))
        return d->kind != a68::NameKind::Procedure && !d->isProc && !d->mode.contains("PROC");
    const QList<const a68::PreludeEntry*> prelude = a68::preludeLookup(a68::PreludeKind::Identifier, name);
    return !prelude.isEmpty() && std::none_of(prelude.begin(), prelude.end(), [](const a68::PreludeEntry* e) {
        return QByteArrayView(e->mode).contains("PROC");
    });
}

enum class Side { Left, Right };

// Whether the operands of the operator at tokens[op] (to the clause word,
// bracket or separator that bounds them on its line) only compare and
// count names and denotations: then AND and OR, which work out both sides,
// do what C's && and || do, which work out the right one only when needed.
bool plainOperands(const Reading& r, const std::vector<Token>& tokens, int op, int opEnd)
{
    static const QByteArrayList plainSymbols = {"<", "<=", ">", ">=", "=", "/=", "+", "-", "*", "**", "&"};
    static const QByteArrayList plainBold = {"TRUE", "FALSE", "NOT", "AND", "OR", "ABS", "ODD",
                                             "EQ",   "NE",    "LT",  "LE",  "GT", "GE"};
    for (const Side side : {Side::Left, Side::Right}) {
        const int step = side == Side::Left ? -1 : 1;
        int depth = 0;
        bool bounded = false;
        for (int i = side == Side::Left ? op - 1 : opEnd + 1; i >= 0 && i < int(tokens.size()); i += step) {
            const Token& t = tokens[size_t(i)];
            const QByteArray text = r.text().textOf(t);
            const bool opens = side == Side::Left ? t.kind == TokenKind::Open : t.kind == TokenKind::Close;
            const bool closes = side == Side::Left ? t.kind == TokenKind::Close : t.kind == TokenKind::Open;
            if (t.kind == TokenKind::Open || t.kind == TokenKind::Close) {
                if (t.bracket != '(' && t.bracket != ')')
                    return false;
                if (opens && depth == 0) {
                    bounded = true;
                    break;
                }
                // A bracket after a name, inside the operand, is a call.
                if (t.kind == TokenKind::Open && i > 0 &&
                    (tokens[size_t(i - 1)].kind == TokenKind::Identifier || tokens[size_t(i - 1)].kind == TokenKind::Close))
                    return false;
                if (closes) {
                    ++depth;
                    continue;
                }
                --depth;
                continue;
            }
            switch (t.kind) {
            case TokenKind::Identifier:
                if (!plainName(r, t))
                    return false;
                continue;
            case TokenKind::Number:
            case TokenKind::String: continue;
            case TokenKind::OperatorSymbol:
            case TokenKind::Equals:
                if (!plainSymbols.contains(text))
                    return false;
                continue;
            case TokenKind::Bar:
                // The halves of ||.
                if (r.byte(t.start - 1) != '|' && r.byte(t.end) != '|')
                    return false;
                continue;
            case TokenKind::Bold:
                if (plainBold.contains(text))
                    continue;
                if (t.style != a68::Style::Keyword)
                    return false;
                break;
            case TokenKind::Semicolon:
            case TokenKind::Comma:
            case TokenKind::Becomes:
            case TokenKind::Colon: break;
            default: return false;
            }
            bounded = depth == 0;
            break;
        }
        if (!bounded)
            return false;
    }
    return true;
}

// The bytes to put in place of [start, end): the word, with a blank on a
// side where there is none.
QByteArray spaced(const Reading& r, qsizetype start, qsizetype end, const QByteArray& word)
{
    return (isBlank(r.byte(start - 1)) ? QByteArray() : QByteArray(" ")) + word +
           (isBlank(r.byte(end)) ? QByteArray() : QByteArray(" "));
}

// ==, !=, <>: a68g takes them for operators nobody declared; && and ||
// for & and | twice, which it reports at the second & and at the first |.
std::optional<DiagnosticHint> foreignOperator(const Reading& r, const A68gDiagnostic& d)
{
    const QString& m = d.message;
    const QRegularExpressionMatch tag = re("^tag \"([-!&|<>=+*/%^~?]+)\" has not been declared properly").match(m);
    if (tag.hasMatch() && d.severity == A68gSeverity::Error) {
        const QByteArray symbol = tag.captured(1).toLatin1();
        if (r.source().mid(r.at, symbol.size()) != symbol || !r.inCode(r.at))
            return std::nullopt;
        const bool alone = !isOperatorChar(r.byte(r.at + symbol.size())) && !isOperatorChar(r.byte(r.at - 1));
        struct Known {
            const char* symbol;
            const char* replacement;
            const char* text;
        };
        static const Known known[] = {
            {"==", "=", "Algol 68 compares with one =, as in IF x = 1 THEN (:= is what assigns)."},
            {"!=", "/=", "Algol 68 writes \"is not equal to\" as /=, as in IF x /= 1 THEN."},
            {"<>", "/=", "Algol 68 writes \"is not equal to\" as /=, as in IF x /= 1 THEN."},
        };
        for (const Known& k : known)
            if (alone && symbol == k.symbol) {
                DiagnosticHint h = makeHint(HintKind::ForeignOperator, QString::fromLatin1(k.text));
                h.fix = r.edit(r.at, symbol.size(), k.replacement,
                               QStringLiteral("Replace ") + quoted(QString::fromLatin1(k.symbol)) +
                                   QStringLiteral(" with ") + quoted(QString::fromLatin1(k.replacement)));
                return h;
            }
        // Never "declare it first" for what is plainly an operator, but
        // only for one that is none of a68g's.
        static const QByteArrayList syntax = {"=", ":=", "=:", ":=:", ":/=:", "::=", "::", "|", "|:"};
        const std::vector<Token> before = r.codeTokens(r.text().lineStart(qMax(0, r.line() - 1)), r.at);
        const bool declared = !before.empty() && before.back().kind == TokenKind::Bold &&
                              (before.back().word == a68::BoldWord::Op || before.back().word == a68::BoldWord::Prio);
        if (declared || syntax.contains(symbol) || !a68::preludeLookup(a68::PreludeKind::Operator, symbol).isEmpty() ||
            !r.names().operatorsAt(symbol, r.at).isEmpty())
            return std::nullopt;
        return makeHint(HintKind::ForeignOperator,
                    quoted(QString::fromLatin1(symbol)) +
                        QStringLiteral(" is not an operator of Algol 68's or this program's: = and /= compare, <, "
                                       "<=, > and >= order, AND, OR and NOT join truth values."));
    }
    qsizetype start = -1;
    QByteArray word, other;
    if (re("^monadic operator \"&\" ").match(m).hasMatch() && r.byte(r.at) == '&' && r.byte(r.at - 1) == '&' &&
        r.byte(r.at - 2) != '&' && r.byte(r.at + 1) != '&') {
        start = r.at - 1;
        word = "AND";
        other = "ANDTH";
    } else if (d.severity == A68gSeverity::Error && r.byte(r.at) == '|' && r.byte(r.at + 1) == '|' &&
               r.byte(r.at - 1) != '|' && r.byte(r.at + 2) != '|') {
        start = r.at;
        word = "OR";
        other = "OREL";
    }
    if (start < 0 || !r.inCode(start))
        return std::nullopt;
    const QByteArray symbol = r.source().mid(start, 2);
    DiagnosticHint h = makeHint(HintKind::ForeignOperator,
                            QStringLiteral("Algol 68 writes ") + quoted(QString::fromLatin1(symbol)) +
                                QStringLiteral(" as ") + QString::fromLatin1(word) +
                                QStringLiteral(", as in x > 0 ") + QString::fromLatin1(word) +
                                QStringLiteral(" x < 5. It works out both sides; ") + QString::fromLatin1(other) +
                                QStringLiteral(" works out the right one only when it is needed, as ") +
                                QString::fromLatin1(symbol) + QStringLiteral(" does."));
    if (start != r.at)
        h.spot = r.placeAt(start);
    const std::vector<Token> tokens = r.lineCode(r.line());
    int op = -1, opEnd = -1;
    for (int i = 0; i < int(tokens.size()); ++i) {
        if (tokens[size_t(i)].start == start)
            op = i;
        if (tokens[size_t(i)].end == start + 2)
            opEnd = i;
    }
    if (op >= 0 && opEnd >= op && plainOperands(r, tokens, op, opEnd))
        h.fix = r.edit(start, 2, spaced(r, start, start + 2, word),
                       QStringLiteral("Replace ") + quoted(QString::fromLatin1(symbol)) + QStringLiteral(" with ") +
                           QString::fromLatin1(word));
    return h;
}

// The arguments of a call: the tokens from the name on, and each
// argument's first and last token between the brackets.
struct Call {
    std::vector<Token> tokens;
    int open = -1;
    int close = -1;
    std::vector<std::pair<int, int>> arguments;
};

// The call whose name starts at `name`, its bracket right after it.
std::optional<Call> callAt(const Reading& r, qsizetype name)
{
    Call c;
    c.tokens = r.codeTokens(name, r.linesOn(r.text().lineAt(name) + 1, 200));
    if (c.tokens.size() < 3 || c.tokens[0].start != name || c.tokens[0].kind != TokenKind::Identifier ||
        c.tokens[1].kind != TokenKind::Open || c.tokens[1].bracket != '(')
        return std::nullopt;
    c.open = 1;
    int depth = 0;
    int first = -1;
    for (int i = 2; i < int(c.tokens.size()); ++i) {
        const Token& t = c.tokens[size_t(i)];
        if (depth == 0 && (t.kind == TokenKind::Close || t.kind == TokenKind::Comma)) {
            if (first >= 0)
                c.arguments.emplace_back(first, i - 1);
            else if (t.kind == TokenKind::Comma || !c.arguments.empty())
                return std::nullopt;  // an empty argument: not a call to read
            first = -1;
            if (t.kind == TokenKind::Close) {
                if (t.bracket != ')')
                    return std::nullopt;
                c.close = i;
                return c;
            }
            continue;
        }
        if (first < 0)
            first = i;
        if (t.kind == TokenKind::Open)
            ++depth;
        else if (t.kind == TokenKind::Close)
            --depth;
    }
    return std::nullopt;
}

// The mode a68g's message names: up to its ", in ..." or its end.
QByteArray modeOfMessage(const QString& rest)
{
    int depth = 0;
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char(',') && rest.mid(i, 5) == QLatin1String(", in "))
            return rest.left(i).toLatin1();
    }
    return rest.endsWith(QLatin1Char('.')) ? rest.chopped(1).toLatin1() : rest.toLatin1();
}

QString arguments(int n)
{
    return n == 0 ? QStringLiteral("no arguments")
                  : QString::number(n) + (n == 1 ? QStringLiteral(" argument") : QStringLiteral(" arguments"));
}

// "incorrect number of arguments for PROC (...) ...": how many the
// procedure takes, from its declaration or the prelude, and how many the
// call gives; for print and its kind, whose values go in a row of their
// own, the brackets of that row.
std::optional<DiagnosticHint> argumentCount(const Reading& r, const A68gDiagnostic& d)
{
    const QRegularExpressionMatch x = re("^incorrect number of arguments for (PROC .*)$").match(d.message);
    if (!x.hasMatch())
        return std::nullopt;
    const std::optional<Token> nameToken = r.tokenAt(r.at);
    if (!nameToken || nameToken->kind != TokenKind::Identifier || nameToken->start != r.at)
        return std::nullopt;
    const std::optional<Call> call = callAt(r, nameToken->start);
    if (!call)
        return std::nullopt;
    const QByteArray name = r.text().textOf(*nameToken);
    const QString shown = QString::fromUtf8(r.raw(*nameToken));
    QList<QByteArray> parameters;
    int declaredOn = 0;
    if (const std::optional<a68::Declaration> decl = r.names().resolve(name, nameToken->start, false)) {
        if (!decl->isProc && decl->kind != a68::NameKind::Procedure)
            return std::nullopt;
        parameters = decl->parameters;
        declaredOn = decl->line + 1;
    } else {
        const QList<const a68::PreludeEntry*> prelude = a68::preludeLookup(a68::PreludeKind::Identifier, name);
        if (prelude.size() != 1)
            return std::nullopt;
        const a68::ProcModeParts parts = a68::splitProcMode(prelude.first()->mode);
        if (!parts.isProc)
            return std::nullopt;
        parameters = parts.parameters;
    }
    // a68g's mode and the declaration's agree on the count.
    const QByteArray mode = modeOfMessage(x.captured(1));
    if (!mode.contains("..")) {
        const a68::ProcModeParts said = a68::splitProcMode(mode);
        if (!said.isProc || said.parameters.size() != parameters.size())
            return std::nullopt;
    }
    const int takes = int(parameters.size());
    const int gives = int(call->arguments.size());
    if (takes == gives)
        return std::nullopt;
    const QByteArray last = parameters.isEmpty() ? QByteArray() : parameters.last();
    const bool reads = last.endsWith("SIMPLIN");
    if (declaredOn == 0 && gives > takes && takes >= 1 && (reads || last.endsWith("SIMPLOUT"))) {
        // The values from the row's place on go in brackets of their own.
        const Token& from = call->tokens[size_t(call->arguments[size_t(takes - 1)].first)];
        const Token& to = call->tokens[size_t(call->arguments.back().second)];
        const QByteArray inner = r.source().mid(from.start, to.end - from.start);
        const QByteArray head = r.source().mid(nameToken->start, from.start - nameToken->start);
        QByteArray example = head + "(" + inner + "))";
        if (example.size() > 60 || example.contains('\n'))
            example = r.raw(*nameToken) + " ((...))";
        DiagnosticHint h = makeHint(HintKind::RowOfValues,
                                quoted(shown) + QStringLiteral(" takes ") +
                                    (takes == 1 ? QStringLiteral("one argument, the row of all the ")
                                                : arguments(takes) + QStringLiteral(", the last the row of all the ")) +
                                    (reads ? QStringLiteral("names it reads into") : QStringLiteral("values it writes")) +
                                    QStringLiteral(": put them in brackets of their own, as in ") +
                                    QString::fromUtf8(example) + QLatin1Char('.'));
        h.fix = r.edit(from.start, to.end - from.start, "(" + inner + ")",
                       QStringLiteral("Put the ") + (reads ? QStringLiteral("names") : QStringLiteral("values")) +
                           QStringLiteral(" in brackets of their own"));
        return h;
    }
    QStringList written;
    for (const QByteArray& p : parameters)
        written << QString::fromUtf8(p);
    return makeHint(HintKind::ArgumentCount,
                quoted(shown) + QStringLiteral(" takes ") + arguments(takes) +
                    (takes > 0 ? QStringLiteral(" (") + written.join(QStringLiteral(", ")) + QLatin1Char(')')
                               : QString()) +
                    (declaredOn > 0 ? QStringLiteral(", as declared on ") + lineWord(declaredOn)
                                    : QStringLiteral(" in the prelude")) +
                    QStringLiteral(", and this call gives ") + QString::number(gives) + QLatin1Char('.'));
}

// The index of the token starting at `position`, or -1.
int indexAt(const std::vector<Token>& tokens, qsizetype position)
{
    for (int i = 0; i < int(tokens.size()); ++i)
        if (tokens[size_t(i)].start == position)
            return i;
    return -1;
}

// Where a unit or declaration may start: after these a name stands alone.
bool startsAfter(const std::vector<Token>& tokens, int i, const Reading& r)
{
    if (i < 0)
        return true;
    const Token& t = tokens[size_t(i)];
    if (t.kind == TokenKind::Semicolon || t.kind == TokenKind::Open || t.kind == TokenKind::Comma ||
        t.kind == TokenKind::Colon || t.kind == TokenKind::Becomes)
        return true;
    static const QByteArrayList words = {"BEGIN", "DO", "THEN", "ELSE", "IN", "OUT", "EXIT"};
    return t.kind == TokenKind::Bold && words.contains(r.text().textOf(t));
}

// The edit that makes the identity declaration of `decl` a variable's,
// where its declarer is one standard mode and it declares that name alone
// (INT x = 5; becomes INT x := 5;).
std::optional<HintFix> variableOf(const Reading& r, const a68::Declaration& decl, const QString& name)
{
    const qsizetype from = r.text().lineStart(decl.line);
    const std::vector<Token> tokens = r.codeTokens(from, r.linesOn(decl.line + 1, 100));
    const int n = indexAt(tokens, decl.position);
    if (n < 1 || n + 2 >= int(tokens.size()) || tokens[size_t(n + 1)].kind != TokenKind::Equals)
        return std::nullopt;
    // One mode word, LONG or SHORT before it, and before that a unit's start.
    int m = n - 1;
    if (tokens[size_t(m)].kind != TokenKind::Bold || tokens[size_t(m)].style != a68::Style::Mode)
        return std::nullopt;
    while (m > 0 && tokens[size_t(m - 1)].kind == TokenKind::Bold &&
           (tokens[size_t(m - 1)].word == a68::BoldWord::Long || tokens[size_t(m - 1)].word == a68::BoldWord::Short))
        --m;
    if (!startsAfter(tokens, m - 1, r) || (m > 0 && tokens[size_t(m - 1)].kind == TokenKind::Comma))
        return std::nullopt;
    // The value runs to a ; or the clause's end, not to a , and another name.
    int depth = 0;
    for (int i = n + 2; i < int(tokens.size()); ++i) {
        const Token& t = tokens[size_t(i)];
        if (t.kind == TokenKind::Open)
            ++depth;
        else if (t.kind == TokenKind::Close && depth-- == 0)
            break;
        else if (depth == 0 && t.kind == TokenKind::Comma)
            return std::nullopt;
        else if (depth == 0 && (t.kind == TokenKind::Semicolon ||
                                (t.kind == TokenKind::Bold && a68::pairPart(t.structure) == a68::PairPart::Closer)))
            break;
    }
    const Token& equals = tokens[size_t(n + 1)];
    return r.edit(equals.start, 1, ":=",
                  QStringLiteral("Declare ") + quoted(name) + QStringLiteral(" as a variable (:= on ") +
                      lineWord(decl.line + 1) + QLatin1Char(')'));
}

// "possibly mixed identity and variable declaration" where one
// declaration of a standard mode, on a68g's line, gives some names with =
// (constants) and some with := (variables).
std::optional<DiagnosticHint> mixedDeclaration(const Reading& r, const A68gDiagnostic& d)
{
    if (!re("^possibly mixed identity and variable declaration").match(d.message).hasMatch())
        return std::nullopt;
    const std::vector<Token> tokens = r.lineCode(r.line());
    const auto isMode = [](const Token& t) { return t.kind == TokenKind::Bold && t.style == a68::Style::Mode; };
    const auto isSize = [](const Token& t) {
        return t.kind == TokenKind::Bold && (t.word == a68::BoldWord::Long || t.word == a68::BoldWord::Short);
    };
    // The declarer before a68g's place: a mode word (LONG or SHORT before
    // it) at the line's start or after a ;.
    int m = -1;
    for (int i = 0; i < int(tokens.size()) && tokens[size_t(i)].start <= r.at; ++i) {
        if (!isMode(tokens[size_t(i)]))
            continue;
        int first = i;
        while (first > 0 && isSize(tokens[size_t(first - 1)]))
            --first;
        if (first == 0 || tokens[size_t(first - 1)].kind == TokenKind::Semicolon)
            m = i;
    }
    if (m < 0)
        return std::nullopt;
    // Its items: a name, = or :=, a value up to a , at the top.
    struct Item {
        const Token* name;
        const Token* op;
    };
    std::vector<Item> items;
    int i = m + 1;
    while (i < int(tokens.size())) {  // past the line's end after a ,: the list goes on
        if (i + 1 >= int(tokens.size()) || tokens[size_t(i)].kind != TokenKind::Identifier)
            return std::nullopt;
        const Token& op = tokens[size_t(i + 1)];
        if (op.kind != TokenKind::Equals && op.kind != TokenKind::Becomes)
            return std::nullopt;
        items.push_back({&tokens[size_t(i)], &op});
        int depth = 0;
        for (i += 2; i < int(tokens.size()); ++i) {
            const Token& t = tokens[size_t(i)];
            if (t.kind == TokenKind::Open)
                ++depth;
            else if (t.kind == TokenKind::Close && depth-- == 0)
                return std::nullopt;
            else if (depth == 0 && (t.kind == TokenKind::Comma || t.kind == TokenKind::Semicolon))
                break;
        }
        if (i >= int(tokens.size()) || tokens[size_t(i)].kind == TokenKind::Semicolon)
            break;
        ++i;  // past the ,
    }
    // A declaration that goes on past its line is edited only where all of
    // it shows.
    const bool whole = i < int(tokens.size());
    const qsizetype end = whole ? tokens[size_t(i)].start : r.text().lineEnd(r.line());
    if (r.at < tokens[size_t(m)].start || r.at > end)
        return std::nullopt;
    std::vector<const Item*> constants, variables;
    for (const Item& item : items)
        (item.op->kind == TokenKind::Equals ? constants : variables).push_back(&item);
    if (constants.empty() || variables.empty())
        return std::nullopt;
    QStringList names;
    for (const Item* c : constants)
        names << quoted(QString::fromUtf8(r.text().textOf(*c->name)));
    const QString these = names.join(QStringLiteral(", "));
    const bool one = constants.size() == 1;
    DiagnosticHint h = makeHint(
        HintKind::ConstantAssigned,
        these + (one ? QStringLiteral(" is") : QStringLiteral(" are")) + QStringLiteral(" declared with =, ") +
            (one ? QStringLiteral("a constant") : QStringLiteral("constants")) + QStringLiteral(", in one declaration with ") +
            quoted(QString::fromUtf8(r.text().textOf(*variables.front()->name))) +
            QStringLiteral(", declared with := as a variable: a declaration gives all its names with = or all with :=. "
                           "Write := for ") +
            these +
            (one ? QStringLiteral(" if its value may change, or declare it on its own.")
                 : QStringLiteral(" if their values may change, or declare them on their own.")));
    const Token& first = *constants.front()->op;
    const Token& last = *constants.back()->op;
    if (first.start != r.at)
        h.spot = r.placeAt(first.start);
    if (!whole)
        return h;
    QByteArray span = r.source().mid(first.start, last.end - first.start);
    for (auto c = constants.rbegin(); c != constants.rend(); ++c)
        span.replace((*c)->op->start - first.start, 1, ":=");
    h.fix = r.edit(first.start, last.end - first.start, span,
                   QStringLiteral("Declare ") + these + (one ? QStringLiteral(" as a variable") : QStringLiteral(" as variables")) +
                       QStringLiteral(" (:= on ") + lineWord(r.line() + 1) + QLatin1Char(')'));
    return h;
}

// "INT secondary does not yield a name" at x in x := ..., and "dyadic
// operator INT "+:=" INT has not been declared" at its +:=: x is a
// constant, a parameter or a loop's counter.
std::optional<DiagnosticHint> constantAssigned(const Reading& r, const A68gDiagnostic& d)
{
    const std::vector<Token> line = r.lineCode(r.line());
    int name = -1;
    QRegularExpressionMatch x;
    if ((x = re("^([][A-Z ]+) secondary does not yield a name").match(d.message)).hasMatch()) {
        const int i = indexAt(line, r.at);
        if (i >= 0 && i + 1 < int(line.size()) && line[size_t(i + 1)].kind == TokenKind::Becomes)
            name = i;
    } else if ((x = re("^dyadic operator ([][A-Z ]+) \"(\\+|-|\\*|/|%|%\\*):=\" ").match(d.message)).hasMatch()) {
        const int i = indexAt(line, r.at);
        if (i >= 1 && r.text().textOf(line[size_t(i)]).endsWith(":=") && startsAfter(line, i - 2, r))
            name = i - 1;
    }
    if (name < 0 || line[size_t(name)].kind != TokenKind::Identifier)
        return std::nullopt;
    const Token& t = line[size_t(name)];
    const QString shown = QString::fromUtf8(r.raw(t));
    const std::optional<a68::Declaration> decl = r.names().resolve(r.text().textOf(t), t.start, false);
    // The name's mode is what a68g says it is, and no name's (REF).
    const QByteArray mode = x.captured(1).toLatin1();
    if (!decl || decl->mode != mode || mode.startsWith("REF "))
        return std::nullopt;
    switch (decl->kind) {
    case a68::NameKind::Identifier: {
        const QString mode = QString::fromUtf8(decl->mode);
        DiagnosticHint h = makeHint(HintKind::ConstantAssigned,
                                quoted(shown) + QStringLiteral(" is declared on ") + lineWord(decl->line + 1) +
                                    QStringLiteral(" with =, which makes it a constant: its value cannot change. := "
                                                   "declares a variable, whose value can (") +
                                    mode + QLatin1Char(' ') + shown + QStringLiteral(" := ...)."));
        h.spot = r.placeAt(decl->position);
        h.fix = variableOf(r, *decl, shown);
        return h;
    }
    case a68::NameKind::Parameter:
        return makeHint(HintKind::ConstantAssigned,
                    quoted(shown) + QStringLiteral(" is a parameter, and inside its procedure a constant: copy it "
                                                   "into a variable of its own (") +
                        QString::fromUtf8(decl->mode) + QStringLiteral(" copy := ") + shown +
                        QStringLiteral(") and change that."));
    case a68::NameKind::LoopCounter:
        return makeHint(HintKind::ConstantAssigned,
                    quoted(shown) + QStringLiteral(" is the loop's counter: the loop sets it on each round, and it "
                                                   "cannot be assigned to. Count with a variable of your own, or "
                                                   "with WHILE."));
    default: return std::nullopt;
    }
}

// The mode a name has where it is used, dereferenced: its declaration's
// or the prelude's; empty where neither says.
QByteArray valueMode(const Reading& r, const Token& t)
{
    const QByteArray name = r.text().textOf(t);
    QByteArray mode;
    if (const std::optional<a68::Declaration> d = r.names().resolve(name, t.start, false))
        mode = d->mode;
    else if (const QList<const a68::PreludeEntry*> p = a68::preludeLookup(a68::PreludeKind::Identifier, name);
             p.size() == 1)
        mode = p.first()->mode;
    if (mode.startsWith("REF "))
        mode = mode.mid(4);
    return mode;
}

// What ends an operand on its right: a separator, a closer, a clause word,
// or (for +, which goes from left to right) the next +.
bool endsOperand(const Reading& r, const Token& t, bool plus)
{
    static const QByteArrayList words = {"END", "FI", "OD", "ESAC", "THEN", "ELSE", "ELIF", "DO", "IN", "OUT", "OUSE"};
    switch (t.kind) {
    case TokenKind::Semicolon:
    case TokenKind::Comma:
    case TokenKind::Close:
    case TokenKind::Bar: return true;
    case TokenKind::OperatorSymbol: return plus && r.text().textOf(t) == "+";
    case TokenKind::Bold: return words.contains(r.text().textOf(t));
    default: return false;
    }
}

// "dyadic operator [] CHAR "+" REF INT has not been declared" at the +
// (or the number on the left, or STRING +:= INT): a string joined to a
// number. whole (n, 0) writes an INT as a68g's + wants it.
std::optional<DiagnosticHint> stringPlusNumber(const Reading& r, const A68gDiagnostic& d)
{
    static const char* const text = "(?:REF )?(?:\\[\\] CHAR|STRING|CHAR)";
    static const char* const number = "(?:REF )?((?:LONG )*(?:INT|REAL))";
    static const QString right = QStringLiteral("^dyadic operator %1 \"\\+:?=?\" %2 has not been declared")
                                     .arg(QLatin1String(text), QLatin1String(number));
    static const QString left = QStringLiteral("^dyadic operator %2 \"\\+\" %1 has not been declared")
                                    .arg(QLatin1String(text), QLatin1String(number));
    static const QRegularExpression rightPattern(right), leftPattern(left);
    QRegularExpressionMatch x = rightPattern.match(d.message);
    const bool onRight = x.hasMatch();
    if (!onRight && !(x = leftPattern.match(d.message)).hasMatch())
        return std::nullopt;
    const std::vector<Token> tokens =
        r.codeTokens(r.text().lineStart(r.line()), r.text().lineStart(qMin(r.line() + 3, r.text().lineCount())));
    const int op = indexAt(tokens, r.at);
    if (op < 0)
        return std::nullopt;
    const QByteArray symbol = r.text().textOf(tokens[size_t(op)]);
    if (symbol != "+" && !(onRight && symbol == "+:="))
        return std::nullopt;
    // Where the program declares a + of its own, it may be for these.
    if (!r.names().operatorsAt(symbol, r.at).isEmpty())
        return std::nullopt;
    const int n = onRight ? op + 1 : op - 1;
    if (n < 0 || n >= int(tokens.size()))
        return std::nullopt;
    // The string's side shows a string, or what a68g's mode is of.
    const int other = onRight ? op - 1 : op + 1;
    if (other < 0 || other >= int(tokens.size()))
        return std::nullopt;
    const Token& string = tokens[size_t(other)];
    if (string.kind == TokenKind::Identifier) {
        static const QByteArrayList texts = {"STRING", "[] CHAR", "FLEX [] CHAR", "CHAR"};
        if (!texts.contains(valueMode(r, string)))
            return std::nullopt;
    } else if (string.kind != TokenKind::String && string.kind != (onRight ? TokenKind::Close : TokenKind::Open)) {
        return std::nullopt;
    }
    const Token& operand = tokens[size_t(n)];
    const QByteArray mode = x.captured(1).toLatin1();
    const QByteArray operandText = r.text().textOf(operand);
    // The source shows a number there, as a68g says.
    bool single = false;
    const bool isName = d.message.contains(QRegularExpression(onRight ? "\"[^\"]+\" REF " : "operator REF "));
    if (operand.kind == TokenKind::Number) {
        if (isName)
            return std::nullopt;
        single = true;
    }
    else if (operand.kind == TokenKind::Identifier) {
        if (valueMode(r, operand) != mode)
            return std::nullopt;
        single = true;
    } else if (!(onRight && operand.kind == TokenKind::Bold && operand.style == a68::Style::PreludeOperator)) {
        // A number worked out by a prelude operator (ABS, ENTIER, LEN ...).
        return std::nullopt;
    }
    const bool isInt = mode.endsWith("INT");
    const QString shown = single ? QString::fromUtf8(r.raw(operand)) : (isInt ? QStringLiteral("n") : QStringLiteral("x"));
    DiagnosticHint h = makeHint(HintKind::StringPlusNumber,
                            QStringLiteral("+ does not join a string and a number: make the number a string "
                                           "first, with whole (") +
                                (isInt ? shown : QStringLiteral("n")) + QStringLiteral(", 0) for an INT or fixed (") +
                                (isInt ? QStringLiteral("x") : shown) +
                                QStringLiteral(", 0, 2) for a REAL (two places after the point)."));
    if (!single || !isInt || (operand.kind == TokenKind::Number &&
                                      !std::all_of(operandText.begin(), operandText.end(), ::isdigit)))
        return h;
    // Only a name or denotation that is the operand all by itself.
    const bool alone = onRight ? n + 1 < int(tokens.size()) && endsOperand(r, tokens[size_t(n + 1)], symbol == "+")
                               : (startsAfter(tokens, n - 1, r) ||
                                  (n >= 1 && tokens[size_t(n - 1)].kind == TokenKind::Equals));
    if (alone)
        h.fix = r.edit(operand.start, operand.length(), "whole (" + r.raw(operand) + ", 0)",
                       QStringLiteral("Write ") + shown + QStringLiteral(" as whole (") + shown +
                           QStringLiteral(", 0)"));
    return h;
}

// A string in single quotes: a68g reads 'x' as a bold word in quotes,
// and rejects it ("error in quoted bold tag", at the line's start) unless
// it is in capitals (then the word is not declared, at its quote).
std::optional<DiagnosticHint> singleQuotes(const Reading& r, const A68gDiagnostic& d)
{
    const bool scanner = re("^error in quoted bold tag").match(d.message).hasMatch();
    if (!scanner && !(re("^tag \"[A-Z][A-Z0-9_]*\" has not been declared properly").match(d.message).hasMatch() &&
                      r.byte(r.at) == '\''))
        return std::nullopt;
    const qsizetype start = r.text().lineStart(r.line());
    const QByteArrayView line = r.text().lineText(r.line());
    std::vector<qsizetype> quotes;
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == '\'' && r.inCode(start + i))
            quotes.push_back(start + i);
    if (quotes.empty() || (!scanner && std::find(quotes.begin(), quotes.end(), r.at) == quotes.end()))
        return std::nullopt;
    DiagnosticHint h = makeHint(HintKind::SingleQuotes,
                            QStringLiteral("Algol 68 writes a string, and a single character, in double quotes: "
                                           "\"hello\", \"a\". In single quotes it reads a bold word."));
    if (quotes.front() != r.at)
        h.spot = r.placeAt(quotes.front());
    // Each pair of quotes around text with no quote in it, none right after
    // another ('it''s' is not what a68g would take it for).
    if (quotes.size() % 2 != 0)
        return h;
    QByteArray fixed = r.source().mid(quotes.front(), quotes.back() + 1 - quotes.front());
    for (size_t k = 0; k < quotes.size(); k += 2) {
        const QByteArray inside = r.source().mid(quotes[k] + 1, quotes[k + 1] - quotes[k] - 1);
        if (inside.contains('"') || inside.contains('\n') || (k + 2 < quotes.size() && quotes[k + 2] == quotes[k + 1] + 1))
            return h;
        fixed[quotes[k] - quotes.front()] = '"';
        fixed[quotes[k + 1] - quotes.front()] = '"';
    }
    h.fix = r.edit(quotes.front(), fixed.size(), fixed,
                   QStringLiteral("Write the string") + (quotes.size() > 2 ? QStringLiteral("s") : QString()) +
                       QStringLiteral(" in double quotes"));
    return h;
}

// At run time, "error transputting INT value" at a read (or inside the
// brackets of readf): what was typed is not a number.
std::optional<DiagnosticHint> lettersForNumber(const Reading& r, const A68gDiagnostic& d)
{
    const QRegularExpressionMatch x = re("^error transputting ((?:LONG )*(?:INT|REAL)) value").match(d.message);
    if (!x.hasMatch())
        return std::nullopt;
    static const QByteArrayList reads = {"read", "readint", "readreal", "readlongint", "readlongreal", "get",
                                         "readf", "getf"};
    bool atRead = false;
    for (const Token& t : r.lineCode(r.line())) {
        if (t.start > r.at || t.kind != TokenKind::Identifier || !reads.contains(r.text().textOf(t)))
            continue;
        if (t.start == r.at) {
            atRead = true;
            break;
        }
        if (const std::optional<Call> call = callAt(r, t.start))
            if (call->tokens[size_t(call->close)].start > r.at)
                atRead = true;
    }
    if (!atRead)
        return std::nullopt;
    const QString mode = x.captured(1);
    const bool whole = mode.endsWith(QLatin1String("INT"));
    return makeHint(HintKind::LettersForNumber,
                QStringLiteral("The program reads ") +
                    (mode.startsWith(QLatin1Char('I')) ? QStringLiteral("an ") : QStringLiteral("a ")) + mode +
                    QStringLiteral(" here, and what was typed is not one: type ") +
                    (whole ? QStringLiteral("a whole number in digits, such as 42 or -7")
                           : QStringLiteral("a number in digits, such as 3.14 or 42")) +
                    QStringLiteral(", with no letters, and press Enter."));
}

// The words a learner writes in lower case that a68g reads only in
// capitals: the reserved words of the language, its standard modes, and
// the prelude's operators a formula writes as words (not the extensions,
// whose words, such as row, col and new, are names as often).
bool isBoldInLowerCase(QByteArrayView word)
{
    static const QByteArrayList words = {
        "begin", "end", "if", "then", "elif", "else", "fi", "case", "in", "ouse", "out", "esac", "for", "from",
        "by", "to", "while", "do", "od", "go", "goto", "exit", "skip", "nil", "empty", "true", "false", "mode",
        "op", "prio", "proc", "loc", "heap", "flex", "ref", "struct", "union", "long", "short", "is", "isnt",
        "of", "at", "int", "real", "bool", "char", "string", "bits", "bytes", "compl", "void", "sema", "and",
        "or", "not", "mod", "over", "abs", "odd", "entier", "round", "upb", "lwb", "elem", "sign", "xor"};
    return words.contains(word);
}

bool isModeWord(QByteArrayView word)
{
    static const QByteArrayList words = {"int", "real", "bool", "char", "string", "bits", "bytes", "compl", "void",
                                         "sema", "INT", "REAL", "BOOL", "CHAR", "STRING", "BITS", "BYTES", "COMPL",
                                         "VOID", "SEMA"};
    return words.contains(word);
}

// One word of an identifier token as written, blanks apart.
struct Word {
    qsizetype start = 0;
    QByteArray text;
    bool bold = false;      // a bold word of the text itself, not of a name
    bool lowered = false;   // a word a68g reads only in capitals, in lower case
};

// The program text's words in order: each bold word, and each word of
// each name split at its blanks, with what else stands between them as
// an empty word. A name of the prelude written with blanks (read int,
// max int) stays whole.
std::vector<Word> wordsOf(const Reading& r, const std::vector<Token>& tokens)
{
    std::vector<Word> out;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Bold) {
            out.push_back({t.start, r.text().textOf(t), true, false});
            continue;
        }
        if (t.kind != TokenKind::Identifier) {
            out.push_back({t.start, t.kind == TokenKind::Comma ? QByteArray(",") : QByteArray(), false, false});
            continue;
        }
        // A name the program declares, as a whole, stays whole.
        const QByteArray whole = r.text().textOf(t);
        if (r.names().resolve(whole, t.start, false) || r.names().declaredAt(t.start)) {
            out.push_back({t.start, whole, false, false});
            continue;
        }
        std::vector<Word> words;
        const QByteArray raw = r.raw(t);
        for (qsizetype i = 0; i < raw.size();) {
            while (i < raw.size() && QChar::isSpace(uchar(raw[i])))
                ++i;
            qsizetype j = i;
            while (j < raw.size() && !QChar::isSpace(uchar(raw[j])))
                ++j;
            if (j > i)
                words.push_back({t.start + i, raw.mid(i, j - i), false, false});
            i = j;
        }
        for (size_t i = 0; i < words.size(); ++i) {
            // The longest run from here that is a prelude name.
            size_t end = i;
            QByteArray joined;
            for (size_t j = i; j < words.size(); ++j) {
                joined += words[j].text;
                if (j > i && !a68::preludeLookup(a68::PreludeKind::Identifier, joined).isEmpty())
                    end = j;
            }
            if (end > i) {
                for (size_t j = i; j <= end; ++j)
                    out.push_back(words[j]);
                i = end;
                continue;
            }
            words[i].lowered = isBoldInLowerCase(words[i].text);
            out.push_back(words[i]);
        }
    }
    // A word right after a mode or FOR, or after PROC, is a name the
    // program declares: it stays as it is everywhere.
    // So is one that ends its name before :=, = or a label's :, or stands
    // alone between , and ) (a parameter), where no clause word stands.
    static const QByteArrayList values = {"skip", "nil", "empty", "true", "false"};
    QSet<QByteArray> own;
    for (size_t i = 1; i < out.size(); ++i) {
        if (!out[i].lowered)
            continue;
        const QByteArray& before = out[i - 1].text;
        // After a bold word of the program's own, too (REF BRANCH at).
        const bool ownBold = out[i - 1].bold && !isBoldInLowerCase(before.toLower());
        if (isModeWord(before) || ownBold || before == "for" || before == "FOR" || before == "proc" ||
            before == "PROC")
            own.insert(out[i].text);
        if (values.contains(out[i].text) || isModeWord(out[i].text))
            continue;
        const qsizetype end = out[i].start + out[i].text.size();
        const auto next = std::lower_bound(tokens.begin(), tokens.end(), end,
                                           [](const Token& t, qsizetype p) { return t.start < p; });
        if (next == tokens.end() || (next != tokens.begin() && std::prev(next)->end > end))
            continue;  // not the last word of its name
        const bool declares = next->kind == TokenKind::Becomes || next->kind == TokenKind::Equals ||
                              next->kind == TokenKind::Colon;
        const bool parameter = before == "," && next->kind == TokenKind::Close;
        if (declares || parameter)
            own.insert(out[i].text);
    }
    for (Word& w : out)
        if (own.contains(w.text))
            w.lowered = false;
    return out;
}

// Whether a text reads as a whole program to the analysis of names: every
// construct closed, every name declared by it or by the prelude, every
// bold word known.
bool readsWhole(const QByteArray& text)
{
    const a68::AnalysedText analysed(text, a68::LineBreaks::LineFeed);
    const a68::PairScan pairs = analysed.pairScan();
    if (!pairs.unclosed.empty() || !pairs.extraClosers.empty())
        return false;
    analysed.readNames();
    const a68::NameAnalysis& names = analysed.names();
    const a68::NameTable table = names.table();
    std::vector<Token> tokens;
    for (const Token& t : analysed.allTokens()) {
        if (t.kind == TokenKind::Error)
            return false;
        if (t.isCode())
            tokens.push_back(t);
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const QByteArray name = analysed.textOf(t);
        if (t.kind == TokenKind::Bold && t.style == a68::Style::BoldWord && !names.declaresMode(name) &&
            !names.declaresOperator(name))
            return false;
        if (t.kind != TokenKind::Identifier || names.resolve(name, t.start, false) ||
            !a68::preludeLookup(a68::PreludeKind::Identifier, name).isEmpty() || names.declaredAt(t.start))
            continue;
        // A field, selected with OF.
        const bool field = i + 1 < tokens.size() && tokens[i + 1].word == a68::BoldWord::Of &&
                           std::any_of(table.fields.begin(), table.fields.end(),
                                       [&](const a68::Declaration& f) { return f.name == name; });
        if (!field)
            return false;
    }
    return true;
}

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where `word` stands as a whole word in source[0, end), or -1; from `from`.
qsizetype wordIn(const QByteArray& source, const QByteArray& word, qsizetype end, qsizetype from = 0)
{
    for (qsizetype p = source.indexOf(word, from); p >= 0 && p + word.size() <= end;
         p = source.indexOf(word, p + 1))
        if ((p == 0 || !isWordByte(source[p - 1])) &&
            (p + word.size() >= source.size() || !isWordByte(source[p + word.size()])))
            return p;
    return -1;
}

// What the text shows at all of bold words in lower case, for a report of
// this kind, read from its bytes: most such reports are of other slips,
// and this is cheaper than reading the whole text's words.
bool mayShowLowerCase(const Reading& r, const std::optional<Token>& at, const QString& plainTag,
                      const QByteArray& expected, const QByteArrayList& partners)
{
    if (at && at->kind == TokenKind::Identifier) {
        const QByteArray raw = r.raw(*at);
        for (const QByteArray& w : raw.simplified().split(' '))
            if (isBoldInLowerCase(w))
                return true;
    }
    // An undeclared x after int x.
    const QByteArray name = plainTag.toLatin1();
    for (qsizetype p = name.isEmpty() ? -1 : wordIn(r.source(), name, r.at); p >= 0;
         p = wordIn(r.source(), name, r.at, p + 1)) {
        qsizetype q = p;
        while (q > 0 && isBlank(r.source()[q - 1]))
            --q;
        qsizetype b = q;
        while (b > 0 && isWordByte(r.source()[b - 1]))
            --b;
        if (q < p && isModeWord(r.source().mid(b, q - b)))
            return true;
    }
    if (!expected.isEmpty() && wordIn(r.source(), expected, r.at) >= 0)
        return true;
    for (const QByteArray& w : partners)
        if (wordIn(r.source(), w, r.source().size()) >= 0)
            return true;
    return false;
}

// Whether the program writes any of the language's reserved words in
// capitals, as a68g reads them.
bool boldKeywordIn(const Reading& r)
{
    // Line by line, so that a program's first BEGIN ends the search: every
    // report of a long text asks.
    const auto keyword = [](const Token& t) { return t.kind == TokenKind::Bold && t.style == a68::Style::Keyword; };
    for (int line = 0; line < r.text().lineCount(); ++line) {
        const std::vector<Token> tokens = r.lineCode(line);
        if (std::any_of(tokens.begin(), tokens.end(), keyword))
            return true;
    }
    return false;
}

// Bold words in lower case (begin int x := 5; ... end): a68g reads them as
// parts of names, and says so wherever the name goes wrong: an undeclared
// tag "int x", a missing separator at "then" or "end", a "THEN" expected
// where then stands in lower case.
std::optional<DiagnosticHint> lowerCaseBoldWords(const Reading& r, const A68gDiagnostic& d)
{
    const std::optional<Token> at = r.tokenAt(r.at);
    const bool named = re("^tag \"[^\"]*\" has not been declared properly").match(d.message).hasMatch() ||
                       re("^possibly a missing or erroneous separator nearby").match(d.message).hasMatch();
    const QRegularExpressionMatch expected = re("^\"([A-Z]+)\" expected in ").match(d.message);
    // A closer or opener a68g finds without its partner, which stands in
    // lower case (FOR i TO 3 do ... OD, BEGIN ... end).
    const QRegularExpressionMatch unmatched =
        re("check for \"([A-Z]+)\" without matching \"([A-Z]+)\"|check for (missing or unmatched keyword)")
            .match(d.message);
    const bool keyed = (named && at && at->kind == TokenKind::Identifier) || expected.hasMatch() || unmatched.hasMatch();
    // A program that writes none of the language's words in capitals gives
    // a68g reports of every kind, each a consequence of that: whichever
    // comes, the words to write in capitals are what to mend first.
    const bool anyReport = d.severity == A68gSeverity::Error && d.file.isEmpty() && !boldKeywordIn(r);
    if (!keyed && !anyReport)
        return std::nullopt;
    static const QByteArrayList clauseWords = {"begin", "end", "if", "then", "elif", "else", "fi", "case", "in",
                                               "ouse", "out", "esac", "for", "while", "do", "od"};
    const QRegularExpressionMatch plain = re("^tag \"([a-z][a-z0-9]*)\" has not been declared properly").match(d.message);
    const QByteArray partner = unmatched.captured(2).toLower().toLatin1();
    if (!anyReport && !mayShowLowerCase(r, named ? at : std::nullopt, plain.captured(1),
                                        expected.captured(1).toLower().toLatin1(),
                                        !unmatched.hasMatch() ? QByteArrayList()
                                        : partner.isEmpty()   ? clauseWords
                                                              : QByteArrayList{partner}))
        return std::nullopt;
    const std::vector<Token> all = r.codeTokens(0, r.source().size());
    const std::vector<Word> words = wordsOf(r, all);
    // The word that shows the slip: in the name a68g points at, or, for a
    // clause word a68g expected, that word in lower case before it.
    const Word* shown = nullptr;
    if (named && at && at->kind == TokenKind::Identifier) {
        for (const Word& w : words)
            if (w.lowered && w.start >= at->start && w.start < at->end) {
                shown = &w;
                break;
            }
        // A name one slip from one the program or prelude has is that name
        // misspelt (max in for max int), not a bold word in lower case.
        const QRegularExpressionMatch tag = re("^tag \"([^\"]*)\"").match(d.message);
        if (shown && tag.hasMatch()) {
            const QString name = tag.captured(1);
            const QStringList parts = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const NameCandidate& c : NameCandidates(r.text()).closestAt(name, r.at, false))
                if (nameDistance(name, c.name) <= 1 && !parts.contains(nameKey(c.name)))
                    return std::nullopt;
        }
    } else if (expected.hasMatch()) {
        const QByteArray word = expected.captured(1).toLower().toLatin1();
        const int from = d.relatedLines.isEmpty() || d.relatedLines.first() > d.line ? d.line
                                                                                       : d.relatedLines.first();
        const qsizetype start = r.text().lineStart(qMax(0, from - 1));
        for (const Word& w : words)
            if (w.lowered && w.text == word && w.start >= start && w.start < r.at)
                shown = &w;
    }
    if (!shown && unmatched.hasMatch()) {
        for (const Word& w : words)
            if (w.lowered && (partner.isEmpty() ? clauseWords.contains(w.text) : w.text == partner)) {
                shown = &w;
                break;
            }
    }
    // An undeclared x whose declaration is written int x, before it: the
    // declaration's mode is the word to write in capitals.
    QString declared;
    if (!shown && plain.hasMatch() && at && r.text().textOf(*at) == plain.captured(1).toLatin1()) {
        const QByteArray name = plain.captured(1).toLatin1();
        for (size_t i = 0; i + 1 < words.size() && words[i + 1].start < r.at; ++i)
            if (words[i].lowered && isModeWord(words[i].text) && words[i + 1].text == name &&
                r.text().lineAt(words[i].start) == r.text().lineAt(words[i + 1].start)) {
                shown = &words[i];
                declared = quoted(QString::fromLatin1(name)) + QStringLiteral(" is declared on ") +
                           lineWord(r.text().lineAt(shown->start) + 1) + QStringLiteral(" as ") +
                           quoted(QString::fromLatin1(shown->text + " " + name)) +
                           QStringLiteral(", one name to a68g: ");
            }
    }
    // Otherwise, in a program with none of them in capitals, the first of
    // them, where two different words show the slip: the rest follow.
    if (!shown && anyReport) {
        const auto first = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.lowered; });
        const bool another = first != words.end() && std::any_of(first, words.end(), [&](const Word& w) {
                                 return w.lowered && w.text != first->text;
                             });
        if (another)
            shown = &*first;
    }
    if (!shown)
        return std::nullopt;
    DiagnosticHint h = makeHint(HintKind::LowerCaseBoldWords,
                            declared +
                                QStringLiteral("a68g reads the language's own words in capitals (BEGIN, INT, IF, OD), "
                                               "and names such as print in lower case: ") +
                                quoted(QString::fromLatin1(shown->text)) +
                                (declared.isEmpty() ? QStringLiteral(" here") : QStringLiteral(" there")) +
                                QStringLiteral(" is read as part of a name. Write it as ") +
                                QString::fromLatin1(shown->text.toUpper()) + QLatin1Char('.'));
    if (shown->start != r.at)
        h.spot = r.placeAt(shown->start);
    // Every such word in capitals, the program's own names, strings and
    // comments as they are; offered where the result reads as a whole
    // program.
    qsizetype first = -1, last = -1;
    for (const Word& w : words)
        if (w.lowered) {
            if (first < 0)
                first = w.start;
            last = w.start + w.text.size();
        }
    QByteArray span = r.source().mid(first, last - first);
    for (const Word& w : words)
        if (w.lowered)
            span.replace(w.start - first, w.text.size(), w.text.toUpper());
    QByteArray fixed = r.source();
    fixed.replace(first, last - first, span);
    if (readsWhole(fixed))
        h.fix = r.edit(first, last - first, span, QStringLiteral("Write Algol 68's own words in capitals"));
    return h;
}

}  // namespace

std::optional<DiagnosticHint> learnerHint(const QByteArray& source, const a68::AnalysedText& text,
                                          const A68gDiagnostic& diagnostic)
{
    if (diagnostic.severity == A68gSeverity::Fatal || diagnostic.severity == A68gSeverity::Frame ||
        diagnostic.severity == A68gSeverity::Note || diagnostic.severity == A68gSeverity::Warning)
        return std::nullopt;
    if (text.size() != source.size())
        return std::nullopt;
    const Reading r(source, text, diagnostic);
    if (r.at < 0)
        return std::nullopt;
    if (diagnostic.severity != A68gSeverity::RuntimeError)
        for (const auto hint :
             {lowerCaseBoldWords, foreignOperator, argumentCount, constantAssigned, mixedDeclaration, stringPlusNumber,
              singleQuotes})
            if (std::optional<DiagnosticHint> h = hint(r, diagnostic))
                return h;
    if (diagnostic.severity == A68gSeverity::RuntimeError)
        return lettersForNumber(r, diagnostic);
    return std::nullopt;
}
