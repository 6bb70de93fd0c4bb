// The text as the hints read it: tokens, lines, places, constructs, edits.
#include "text/hinttext.h"

#include "text/a68pairs.h"
#include "text/a68prelude.h"

#include <algorithm>
#include <deque>

// Bold words are told apart by style, and a style other than the three tested gives BoldWord.
// Brackets of both directions and bars share one class, so endsUnit and startsUnit look at the
// text to tell ( from ). Kinds without a case here, such as ; and , and :=, come out as Operator.
TokenClass classOf(const a68::Token& t)
{
    switch (t.kind) {
    case a68::TokenKind::Identifier: return TokenClass::Identifier;
    case a68::TokenKind::Bold:
        return t.style == a68::Style::Keyword           ? TokenClass::Keyword
               : t.style == a68::Style::Mode            ? TokenClass::Mode
               : t.style == a68::Style::PreludeOperator ? TokenClass::PreludeOperator
                                                        : TokenClass::BoldWord;
    case a68::TokenKind::Number: return TokenClass::Number;
    case a68::TokenKind::String: return TokenClass::String;
    case a68::TokenKind::Format: return TokenClass::Format;
    case a68::TokenKind::Error: return TokenClass::Error;
    case a68::TokenKind::Open:
    case a68::TokenKind::Close:
    case a68::TokenKind::Bar:
    case a68::TokenKind::BarColon: return TokenClass::Bracket;
    default: return TokenClass::Operator;
    }
}

QString lineWord(int line)
{
    return QStringLiteral("line ") + QString::number(line);
}

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The lookup compares pointers, not text: equal words at another address are compiled again, and a
// buffer refilled with new words would get the old expression back. The references handed out must
// survive later additions, and emplace_back on a deque moves no element, as it could in a vector.
// Each thread has its own cache, so no lock is needed.
const QRegularExpression& messagePattern(const char* pattern)
{
    static thread_local std::deque<std::pair<const char*, QRegularExpression>> cache;
    for (const auto& [p, r] : cache)
        if (p == pattern)
            return r;
    cache.emplace_back(pattern, QRegularExpression(QString::fromLatin1(pattern)));
    return cache.back().second;
}

DiagnosticHint makeHint(HintKind kind, const QString& text)
{
    DiagnosticHint h;
    h.kind = kind;
    h.text = text;
    return h;
}

HintText::HintText(const QByteArray& source) : m_analysed(source, a68::LineBreaks::LineFeed), m_source(source)
{
    // A single CR LF anywhere makes CR LF the line end for the whole text; a text without line
    // ends gets LF.
    m_eol = source.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    m_tokens = m_analysed.allTokens();
    // Indexes in this class count the list after this removal, so i + 1 is the next program token
    // even when a comment stands between. m_texts is filled from the same list and must stay
    // parallel to it.
    m_tokens.erase(std::remove_if(m_tokens.begin(), m_tokens.end(),
                                  [](const a68::Token& t) {
                                      return t.kind == a68::TokenKind::Comment || t.kind == a68::TokenKind::Pragmat;
                                  }),
                   m_tokens.end());
    // A token's text is its bytes, shared with the source (which this
    // object keeps unchanged), unless it is a name written with blanks: a
    // long text has a great many tokens, and a copy each was most of what
    // reading it cost.
    m_texts.reserve(m_tokens.size());
    for (const a68::Token& t : m_tokens) {
        const QByteArrayView bytes = QByteArrayView(m_source).sliced(t.start, t.end - t.start);
        const bool blanks = t.kind == a68::TokenKind::Identifier &&
                            std::any_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t'; });
        // fromRawData keeps a pointer and makes no copy, so changing m_source would leave these
        // texts dangling. They have no null byte at their end: use their size, and do not read
        // them as C strings.
        m_texts.push_back(blanks ? m_analysed.textOf(t) : QByteArray::fromRawData(bytes.data(), bytes.size()));
    }
}

// The result is a reference, so the empty answer needs storage that outlives the call. Callers may
// ask for the token before the first or after the last.
const QByteArray& HintText::textOf(int i) const
{
    static const QByteArray none;
    return i >= 0 && i < size() ? m_texts[size_t(i)] : none;
}

// The view points into m_source and lasts only as long as this object.
QByteArrayView HintText::raw(int i) const
{
    if (i < 0 || i >= size())
        return {};
    return QByteArrayView(m_source).sliced(token(i).start, token(i).length());
}

// The range test comes first, so -1 or size() gives false. isOpen and isClose rely on that before
// they read the token's bracket.
bool HintText::is(int i, a68::TokenKind kind) const
{
    return i >= 0 && i < size() && token(i).kind == kind;
}

bool HintText::isOpen(int i, char bracket) const
{
    return is(i, a68::TokenKind::Open) && token(i).bracket == bracket;
}

bool HintText::isClose(int i, char bracket) const
{
    return is(i, a68::TokenKind::Close) && token(i).bracket == bracket;
}

// Compares byte positions, not indexes: a comment between two tokens leaves a gap, so they are not
// adjacent although their indexes follow each other.
bool HintText::adjacent(int i, int j) const
{
    return i >= 0 && j < size() && i < j && token(i).end == token(j).start;
}

qsizetype HintText::lineStart(int line) const
{
    // The clamp makes the line after the last one begin at the text's end, which lineBytes needs
    // to find the end of the last line.
    return m_analysed.lineStart(qBound(0, line, lineCount()));
}

QByteArrayView HintText::lineBytes(int line) const
{
    const qsizetype start = lineStart(line);
    qsizetype end = lineStart(line + 1);
    // Takes off each LF and CR at the end: x CR LF in bytes 0 to 2 shrinks from end 3 to end 1. A
    // line past the last has start equal to end and gives an empty view.
    while (end > start && (m_source[end - 1] == '\n' || m_source[end - 1] == '\r'))
        --end;
    return QByteArrayView(m_source).sliced(start, end - start);
}

TextPlace HintText::placeAt(qsizetype position) const
{
    position = qBound<qsizetype>(0, position, m_source.size());
    const int line = lineAt(position);
    const int offset = int(position - lineStart(line));
    const QByteArrayView bytes = lineBytes(line);
    // The line counts from 1 here, from 0 in lineAt. A position inside the line end adds one
    // column for each byte past the line's text: in ab CR LF the LF has offset 3, so it gets the
    // column of offset 2 plus 1.
    return {line + 1,
            characterColumn(bytes, qMin<qsizetype>(offset, bytes.size())) + int(qMax<qsizetype>(0, offset - bytes.size())),
            offset};
}

qsizetype HintText::positionOf(const A68gDiagnostic& d) const
{
    // d.line counts from 1, so d.line - 1 is its own line below and d.line the next one. An offset
    // longer than the line is held at the next line's start instead of running on into later text.
    if (!d.hasLocation() || !d.file.isEmpty() || d.line > lineCount())
        return -1;
    const qsizetype start = lineStart(d.line - 1);
    return qMin(start + d.byteOffset, lineStart(d.line));
}

int HintText::tokenAt(qsizetype position) const
{
    // Finds the first token that starts after the position; only the one before it can cover the
    // position. With tokens in bytes 0 to 2 and in byte 4, position 3 picks token 0, whose end is
    // 3, and gives -1; position 4 gives token 1.
    const auto after = std::upper_bound(m_tokens.begin(), m_tokens.end(), position,
                                        [](qsizetype p, const a68::Token& t) { return p < t.start; });
    if (after == m_tokens.begin())
        return -1;
    const int i = int(after - m_tokens.begin()) - 1;
    return position < token(i).end ? i : -1;
}

int HintText::firstTokenOnLine(int line) const
{
    // Tokens hold their line from 0 and the argument counts from 1, hence the + 1. The search may
    // land on a later line, so the line is tested again: one with only blanks or comments gives
    // -1.
    const auto at = std::lower_bound(m_tokens.begin(), m_tokens.end(), line,
                                     [](const a68::Token& t, int l) { return t.line + 1 < l; });
    return at != m_tokens.end() && at->line + 1 == line ? int(at - m_tokens.begin()) : -1;
}

int HintText::firstTokenFrom(int line) const
{
    const auto at = std::lower_bound(m_tokens.begin(), m_tokens.end(), line,
                                     [](const a68::Token& t, int l) { return t.line + 1 < l; });
    return int(at - m_tokens.begin());
}

int HintText::lastTokenOnLine(int line) const
{
    int i = firstTokenOnLine(line);
    if (i < 0)
        return -1;
    while (i + 1 < size() && lineOf(i + 1) == line)
        ++i;
    return i;
}

int HintText::tokenOnLine(int line, const QByteArray& bytes) const
{
    // Both sides lose their blanks, so max int finds maxint. A line without tokens starts the loop
    // at -1, which ends it before a token is read.
    const QByteArray key = a68::withoutBlanks(bytes);
    for (int i = firstTokenOnLine(line); i >= 0 && i < size() && lineOf(i) == line; ++i)
        if (a68::withoutBlanks(textOf(i)) == key)
            return i;
    return -1;
}

QByteArray HintText::indentOf(int line) const
{
    const QByteArrayView bytes = lineBytes(line - 1);
    qsizetype n = 0;
    while (n < bytes.size() && (bytes[n] == ' ' || bytes[n] == '\t'))
        ++n;
    return bytes.first(n).toByteArray();
}

int HintText::indentWidth(int line) const
{
    int width = 0;
    // Two blanks and a tab go 1, 2, then (2 / 8 + 1) * 8 = 8. A tab at width 8 moves on to 16.
    for (const char c : indentOf(line))
        width = c == '\t' ? (width / 8 + 1) * 8 : width + 1;
    return width;
}

const NameCandidates& HintText::nameCandidates() const
{
    // Built on the first call and kept in a mutable member, so that a const method can fill it.
    if (!m_names)
        m_names.emplace(m_analysed);
    return *m_names;
}

const a68::NameAnalysis& HintText::names() const
{
    // The names are read on request, so this call has to come before names() is used.
    m_analysed.readNames();
    return m_analysed.names();
}

const HintText::Pairs& HintText::pairScan() const
{
    if (m_pairs)
        return *m_pairs;
    m_pairs.emplace();
    const a68::PairScan scan = m_analysed.pairScan();
    // Turns a byte range into a token index, but only for a token that starts exactly there; other
    // ranges give -1 and the loops below drop them.
    const auto index = [&](const a68::ByteRange& r) {
        const int i = tokenAt(r.start);
        return i >= 0 && token(i).start == r.start ? i : -1;
    };
    for (const a68::ByteRange& r : scan.extraClosers)
        if (const int i = index(r); i >= 0)
            m_pairs->extraClosers.push_back(i);
    for (const std::vector<a68::ByteRange>& words : scan.unclosed) {
        std::vector<int> construct;
        for (const a68::ByteRange& r : words)
            if (const int i = index(r); i >= 0)
                construct.push_back(i);
        // A construct with no word found among the tokens is left out, so each list in unclosed
        // has at least one index.
        if (!construct.empty())
            m_pairs->unclosed.push_back(std::move(construct));
    }
    return *m_pairs;
}

namespace {

// The kinds of bracket share one frame, and closeTo tells them apart by the opener's character.
// Loops share one too, whichever word opens them.
enum class Frame : quint8 { Begin, If, Case, Loop, Bracket, Code };

// Bits in one byte: a bracket with both a ; and a , holds 1 | 2 = 3.
enum Holds : quint8 { HoldsSemicolon = 1, HoldsComma = 2, HoldsBar = 4 };

// UNTIL and OD are left out because they continue or close a loop and do not open one;
// scanConstructs has separate cases for them.
bool isLoopWord(a68::Structure s)
{
    switch (s) {
    case a68::Structure::For:
    case a68::Structure::From:
    case a68::Structure::By:
    case a68::Structure::To:
    case a68::Structure::Downto:
    case a68::Structure::While:
    case a68::Structure::Do: return true;
    default: return false;
    }
}

}  // namespace

// One pass with a stack of open constructs; a closer with no construct of
// its kind open closes nothing, one of an outer construct closes those
// inside it too.
void HintText::scanConstructs() const
{
    // The tokens stay as the constructor left them, so one pass answers later questions too.
    if (m_scanned)
        return;
    m_scanned = true;
    m_enclosing.assign(size_t(size()), -1);
    m_matching.assign(size_t(size()), -1);
    m_holds.assign(size_t(size()), 0);
    // opener stays fixed and is the index under which the match and the held separators are
    // stored. part moves to the latest word or bar, and is what enclosing returns.
    struct Open {
        Frame frame;
        int opener;
        int part;
    };
    std::vector<Open> stack;
    // Searches from the innermost construct outwards. A match is recorded for that opener alone,
    // and resize drops it with everything inside it: in ( BEGIN ) the bracket is matched and BEGIN
    // keeps -1. Without a match the stack stays as it was.
    const auto closeTo = [&](Frame frame, int closer, char bracket) {
        for (size_t k = stack.size(); k-- > 0;) {
            const bool same = stack[k].frame == frame &&
                              (frame != Frame::Bracket || token(stack[k].opener).bracket == bracket);
            if (!same)
                continue;
            m_matching[size_t(stack[k].opener)] = closer;
            stack.resize(k);
            return;
        }
    };
    for (int i = 0; i < size(); ++i) {
        // Set before the token changes the stack, so an opener stands in the construct around it
        // and a closer in the part it ends. IF a THEN b FI gives -1, 0, 0, 2, 2.
        m_enclosing[size_t(i)] = stack.empty() ? -1 : stack.back().part;
        const a68::Token& t = token(i);
        // Only the innermost construct is credited: in (a; [b, c]) the ; counts for ( and the ,
        // for [. A ; in a BEGIN ... END inside a bracket does not count for that bracket. The mark
        // goes to the opener even after a bar has become the part.
        if (!stack.empty() && stack.back().frame == Frame::Bracket) {
            const size_t open = size_t(stack.back().opener);
            if (t.kind == a68::TokenKind::Semicolon)
                m_holds[open] |= HoldsSemicolon;
            else if (t.kind == a68::TokenKind::Comma)
                m_holds[open] |= HoldsComma;
            else if (t.kind == a68::TokenKind::Bar || t.kind == a68::TokenKind::BarColon)
                m_holds[open] |= HoldsBar;
        }
        if (t.kind == a68::TokenKind::Open) {
            stack.push_back({Frame::Bracket, i, i});
            continue;
        }
        if (t.kind == a68::TokenKind::Close) {
            const char open = t.bracket == ')' ? '(' : t.bracket == ']' ? '[' : '{';
            closeTo(Frame::Bracket, i, open);
            continue;
        }
        if ((t.kind == a68::TokenKind::Bar || t.kind == a68::TokenKind::BarColon) && !stack.empty() &&
            stack.back().frame == Frame::Bracket) {
            stack.back().part = i;
            continue;
        }
        if (t.kind != a68::TokenKind::Bold)
            continue;
        using S = a68::Structure;
        const S s = t.structure;
        // Moves the part only if that construct is the innermost: in IF (a THEN b the bracket is
        // still open, so THEN changes nothing and b stands in the bracket.
        const auto partOf = [&](Frame frame) {
            if (!stack.empty() && stack.back().frame == frame)
                stack.back().part = i;
        };
        switch (s) {
        case S::Begin: stack.push_back({Frame::Begin, i, i}); break;
        case S::End: closeTo(Frame::Begin, i, 0); break;
        case S::If: stack.push_back({Frame::If, i, i}); break;
        case S::Then:
        case S::Elif:
        case S::Else: partOf(Frame::If); break;
        case S::Fi: closeTo(Frame::If, i, 0); break;
        case S::Case: stack.push_back({Frame::Case, i, i}); break;
        case S::In:
        case S::Ouse:
        case S::Out: partOf(Frame::Case); break;
        case S::Esac: closeTo(Frame::Case, i, 0); break;
        case S::Until: partOf(Frame::Loop); break;
        case S::Od: closeTo(Frame::Loop, i, 0); break;
        case S::Code: stack.push_back({Frame::Code, i, i}); break;
        case S::Edoc: closeTo(Frame::Code, i, 0); break;
        // In FOR i TO 3 DO WHILE a DO b OD OD, TO and DO move the part of the loop that FOR
        // opened. The WHILE comes after a DO, so it opens a second loop, and that one takes the
        // first OD.
        default:
            if (!isLoopWord(s))
                break;
            // A header word after another of the same loop's header, or its
            // DO, goes on with that loop; any other opens one.
            if (!stack.empty() && stack.back().frame == Frame::Loop &&
                token(stack.back().part).structure != S::Do && token(stack.back().part).structure != S::Until)
                stack.back().part = i;
            else
                stack.push_back({Frame::Loop, i, i});
        }
    }
}

int HintText::enclosing(int i) const
{
    scanConstructs();
    return i >= 0 && i < size() ? m_enclosing[size_t(i)] : -1;
}

bool HintText::holdsAtItsLevel(int open, a68::TokenKind kind) const
{
    scanConstructs();
    if (open < 0 || open >= size())
        return false;
    // Marks are stored at the opener, so a bar's own index finds none. |: is recorded as a bar and
    // must be asked for as Bar; its own kind gives false.
    const quint8 holds = m_holds[size_t(open)];
    switch (kind) {
    case a68::TokenKind::Semicolon: return holds & HoldsSemicolon;
    case a68::TokenKind::Comma: return holds & HoldsComma;
    case a68::TokenKind::Bar: return holds & HoldsBar;
    default: return false;
    }
}

// Word constructs are answered too: IF gives its FI, and the first word of a loop gives its OD. A
// closer's own index gives -1.
int HintText::matching(int i) const
{
    scanConstructs();
    return i >= 0 && i < size() ? m_matching[size_t(i)] : -1;
}

Separator HintText::separatorBefore(int i) const
{
    const int e = enclosing(i);
    if (e < 0)
        return Separator::Semicolon;
    const a68::Token& t = token(e);
    if (t.kind == a68::TokenKind::Open) {
        // The marks cover the whole bracket, after token i as well as before it. A ; outweighs a ,
        // so (a; b, c) gives Semicolon.
        if (t.bracket != '(' || holdsAtItsLevel(e, a68::TokenKind::Bar))
            return Separator::Unknown;
        if (holdsAtItsLevel(e, a68::TokenKind::Semicolon))
            return Separator::Semicolon;
        return holdsAtItsLevel(e, a68::TokenKind::Comma) ? Separator::Comma : Separator::Unknown;
    }
    using S = a68::Structure;
    switch (t.structure) {
    case S::Begin:
    case S::If:
    case S::Then:
    case S::Elif:
    case S::Else:
    case S::Case:
    case S::Ouse:
    case S::Out:
    case S::While:
    case S::Do:
    case S::Until: return Separator::Semicolon;
    // The units after IN are a list to choose from, parted by commas, while the parts above hold
    // serial clauses.
    case S::In: return Separator::Comma;
    case S::For:
    case S::From:
    case S::By:
    case S::To:
    case S::Downto: return Separator::None;
    default: return Separator::Unknown;
    }
}

bool HintText::endsUnit(int i) const
{
    if (i < 0 || i >= size())
        return false;
    const QByteArray& text = textOf(i);
    switch (classOf(token(i))) {
    case TokenClass::Identifier:
    case TokenClass::Number:
    case TokenClass::String: return true;
    case TokenClass::Bracket: return text == ")" || text == "]";
    // The class covers the reserved words as a whole, so those that can stand last in a unit are
    // picked by text. OD is among them because a loop is itself a unit.
    case TokenClass::Keyword:
        return text == "END" || text == "FI" || text == "OD" || text == "ESAC" || text == "SKIP" || text == "TRUE" ||
               text == "FALSE" || text == "NIL" || text == "EMPTY";
    default: return false;
    }
}

bool HintText::startsUnit(int i) const
{
    if (i < 0 || i >= size())
        return false;
    // A mode word counts because it can begin a declaration, as in INT x. A bold word of the
    // program may name a mode or an operator; its class does not say which, so either gives true.
    const QByteArray& text = textOf(i);
    switch (classOf(token(i))) {
    case TokenClass::Identifier:
    case TokenClass::Number:
    case TokenClass::String:
    case TokenClass::Mode:
    case TokenClass::BoldWord: return true;
    case TokenClass::Bracket: return text == "(" || text == "[";
    case TokenClass::Keyword:
        return text == "BEGIN" || text == "IF" || text == "CASE" || text == "FOR" || text == "WHILE" || text == "TO" ||
               text == "DO" || text == "PROC" || text == "MODE" || text == "OP" || text == "REF" || text == "LOC" ||
               text == "HEAP" || text == "SKIP" || text == "FLEX" || text == "STRUCT" || text == "UNION" ||
               text == "PRIO" || text == "TRUE" || text == "FALSE" || text == "NIL" || text == "GOTO" || text == "GO" ||
               text == "LONG" || text == "SHORT" || text == "EMPTY";
    default: return false;
    }
}

HintFix HintText::edit(qsizetype position, qsizetype removed, const QByteArray& bytes, const QString& label) const
{
    HintFix fix;
    fix.position = position;
    fix.removed = removed;
    fix.inserted = bytes;
    fix.label = label;
    fix.line = lineAt(position) + 1;
    fix.lineOffset = int(position - lineStart(fix.line - 1));
    // The lines the edit covers, as the hint saw them.
    const int last = lineAt(position + removed);
    // The text kept runs from the start of the first line touched to the end of the last, without
    // its line end. In ab LF cd LF, removing 3 bytes at position 1 ends on the second line, so
    // bytes 0 to 4 are kept: ab LF cd.
    const qsizetype start = lineStart(fix.line - 1);
    const QByteArrayView lastLine = lineBytes(last);
    const qsizetype end = lineStart(last) + lastLine.size();
    fix.lineText = m_source.mid(start, qMax<qsizetype>(0, end - start));
    return fix;
}
