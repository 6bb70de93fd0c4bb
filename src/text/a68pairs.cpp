// The pair matcher: runs the analysed text's construct words around the
// caret through a stack of open constructs, and the whole text's through
// the same stack for what is left open.
//
// It reads forward from a window before the caret, so that a closer or a
// middle word finds its opener on the stack; the window starts small and
// grows while the caret's word finds no opener, up to the bound.
#include "text/a68pairs.h"

#include "text/a68words.h"
#include "text/analysedtext.h"

#include <algorithm>
#include <cstdint>

namespace a68 {

namespace {

constexpr qsizetype InitialWindow = 4 * 1024;

enum class Kind : std::uint8_t { Closed, Cond, Case, Loop, Paren, Bracket, Brace, Format, Code };

enum class Role : std::uint8_t { None, Open, Middle, Close, LoopHeader, LoopDo, LoopUntil };

struct TokenRole {
    Role role = Role::None;
    Kind kind = Kind::Closed;
    int rank = 0;  // the order of loop header words: FOR before FROM before BY ...
};

constexpr int DoRank = 6;

TokenRole roleOf(Structure token)
{
    switch (token) {
    case Structure::Begin: return {Role::Open, Kind::Closed};
    case Structure::End: return {Role::Close, Kind::Closed};
    case Structure::If: return {Role::Open, Kind::Cond};
    case Structure::Then:
    case Structure::Elif:
    case Structure::Else: return {Role::Middle, Kind::Cond};
    case Structure::Fi: return {Role::Close, Kind::Cond};
    case Structure::Case: return {Role::Open, Kind::Case};
    case Structure::In:
    case Structure::Ouse:
    case Structure::Out: return {Role::Middle, Kind::Case};
    case Structure::Esac: return {Role::Close, Kind::Case};
    case Structure::For: return {Role::LoopHeader, Kind::Loop, 1};
    case Structure::From: return {Role::LoopHeader, Kind::Loop, 2};
    case Structure::By: return {Role::LoopHeader, Kind::Loop, 3};
    case Structure::To:
    case Structure::Downto: return {Role::LoopHeader, Kind::Loop, 4};
    case Structure::While: return {Role::LoopHeader, Kind::Loop, 5};
    case Structure::Do: return {Role::LoopDo, Kind::Loop, DoRank};
    case Structure::Until: return {Role::LoopUntil, Kind::Loop};
    case Structure::Od: return {Role::Close, Kind::Loop};
    case Structure::Code: return {Role::Open, Kind::Code};
    case Structure::Edoc: return {Role::Close, Kind::Code};
    case Structure::OpenParen: return {Role::Open, Kind::Paren};
    case Structure::Bar:
    case Structure::BarColon: return {Role::Middle, Kind::Paren};
    case Structure::CloseParen: return {Role::Close, Kind::Paren};
    case Structure::OpenBracket: return {Role::Open, Kind::Bracket};
    case Structure::CloseBracket: return {Role::Close, Kind::Bracket};
    case Structure::OpenBrace: return {Role::Open, Kind::Brace};
    case Structure::CloseBrace: return {Role::Close, Kind::Brace};
    case Structure::FormatOpen: return {Role::Open, Kind::Format};
    case Structure::FormatClose: return {Role::Close, Kind::Format};
    case Structure::None: break;
    }
    return {};
}

enum class Outcome {
    Going,      // the caret's construct is still open
    Matched,
    Unmatched,  // the caret's construct was cut off by a closer around it, or the text ended
    Stray,      // the caret's word has no opener in what was read
};

// The stack of open constructs. Following one of them (the one the
// caret's word belongs to), it decides that one's outcome; over a whole
// text it records what is left open and what closes nothing. Words are
// kept only for open constructs, and only the innermost takes new ones, so
// each construct's words lie together at the end of one list.
class Parser {
public:
    explicit Parser(ByteRange caretWord) : m_caretWord(caretWord) {}
    explicit Parser(PairScan& scan) : m_scan(&scan) {}

    Outcome outcome() const { return m_outcome; }
    bool caretSeen() const { return m_caretSeen; }
    const std::vector<ByteRange>& result() const { return m_result; }

    // Takes the next token; returns whether the outcome is decided.
    bool feed(Structure token, ByteRange range)
    {
        const bool atCaret = !m_scan && range == m_caretWord;
        m_caretSeen = m_caretSeen || atCaret;
        const TokenRole role = roleOf(token);
        int joined = -1;  // the entry the token becomes part of
        switch (role.role) {
        case Role::None:
            return false;
        case Role::Open:
            joined = push(role.kind, 0, false);
            break;
        case Role::LoopHeader:
            // A later header word continues the header; an earlier or the
            // same one starts another loop (as in WHILE TO 3 DO ... OD; c DO).
            if (topIs(Kind::Loop) && !m_stack.back().body && role.rank > m_stack.back().rank) {
                m_stack.back().rank = role.rank;
                joined = top();
            } else {
                joined = push(Kind::Loop, role.rank, false);
            }
            break;
        case Role::LoopDo:
            if (topIs(Kind::Loop) && !m_stack.back().body) {
                m_stack.back().rank = DoRank;
                m_stack.back().body = true;
                joined = top();
            } else {
                joined = push(Kind::Loop, DoRank, true);
            }
            break;
        case Role::Middle:
        case Role::LoopUntil:
        case Role::Close:
            joined = find(role.kind, role.role == Role::LoopUntil);
            if (joined < 0) {
                if (atCaret)
                    return decide(Outcome::Stray);
                if (m_scan && role.role == Role::Close)
                    m_scan->extraClosers.push_back(range);
                return false;  // closes nothing that was read
            }
            if (popAbove(joined))
                return true;
            break;
        }
        m_words.push_back(range);
        if (atCaret)
            m_tracked = joined;
        if (role.role == Role::Close) {
            if (!m_scan && joined == m_tracked) {
                m_result.assign(m_words.begin() + qsizetype(m_stack.back().firstWord), m_words.end());
                return decide(Outcome::Matched);
            }
            m_words.resize(m_stack.back().firstWord);
            m_stack.pop_back();
        }
        return false;
    }

    // The text ended: the caret's construct, or every one, is left open.
    void endOfText()
    {
        if (m_scan) {
            leaveOpen(0);
            std::sort(m_scan->unclosed.begin(), m_scan->unclosed.end(),
                      [](const auto& a, const auto& b) { return a.front().start < b.front().start; });
        } else if (m_tracked >= 0 && m_outcome == Outcome::Going) {
            unmatched();
        }
    }

private:
    struct Entry {
        Kind kind;
        int rank;
        bool body;  // a loop past its DO
        size_t firstWord;
    };

    int top() const { return int(m_stack.size()) - 1; }
    bool topIs(Kind kind) const { return !m_stack.empty() && m_stack.back().kind == kind; }

    int push(Kind kind, int rank, bool body)
    {
        m_stack.push_back({kind, rank, body, m_words.size()});
        return top();
    }

    // The innermost open construct of the kind, not looking past a format
    // text: nothing inside one closes what is around it.
    int find(Kind kind, bool pastDo) const
    {
        for (int i = top(); i >= 0; --i) {
            const Entry& e = m_stack[size_t(i)];
            if (e.kind == kind && (!pastDo || e.body))
                return i;
            if (e.kind == Kind::Format)
                return -1;
        }
        return -1;
    }

    // Drops the constructs opened inside entry i and never closed; returns
    // whether that decides the outcome (the caret's was among them).
    bool popAbove(int i)
    {
        if (m_tracked > i) {
            unmatched();
            return true;
        }
        if (i < top())
            leaveOpen(i + 1);
        return false;
    }

    // The constructs from entry `from` up are left open.
    void leaveOpen(int from)
    {
        if (m_scan)
            for (int e = from; e <= top(); ++e) {
                const size_t end = e < top() ? m_stack[size_t(e) + 1].firstWord : m_words.size();
                m_scan->unclosed.emplace_back(m_words.begin() + qsizetype(m_stack[size_t(e)].firstWord),
                                              m_words.begin() + qsizetype(end));
            }
        if (from <= top()) {
            m_words.resize(m_stack[size_t(from)].firstWord);
            m_stack.resize(size_t(from));
        }
    }

    void unmatched()
    {
        m_result.assign(1, m_words[m_stack[size_t(m_tracked)].firstWord]);
        decide(Outcome::Unmatched);
    }

    bool decide(Outcome outcome)
    {
        m_outcome = outcome;
        return true;
    }

    ByteRange m_caretWord;
    PairScan* m_scan = nullptr;
    bool m_caretSeen = false;
    int m_tracked = -1;  // the stack entry of the caret's construct, once read
    Outcome m_outcome = Outcome::Going;
    std::vector<Entry> m_stack;
    std::vector<ByteRange> m_words;
    std::vector<ByteRange> m_result;
};

// The construct word at the caret, or right before it.
std::optional<ByteRange> wordAtCaret(const AnalysedText& text, qsizetype caret)
{
    const int line = text.lineAt(caret);
    std::optional<ByteRange> before;
    for (const Token& t : text.tokens(std::max(text.lineStart(line), caret - 1), caret + 1)) {
        if (t.structure == Structure::None || t.line != line)
            continue;
        const ByteRange r{t.start, t.end};
        if (r.start <= caret && caret < r.end)
            return r;
        if (r.end == caret)
            before = r;
    }
    return before;
}

// Reads from `start` on until the outcome is decided, the text ends, or
// the bound (limit, a byte position) is reached.
Outcome parse(const AnalysedText& text, qsizetype start, qsizetype limit, Parser& parser)
{
    // A piece at a time, so that the window is lexed as far as it is read.
    constexpr qsizetype Step = 16 * 1024;
    const qsizetype size = text.size();
    for (qsizetype from = start; from < std::min(limit, size); from += Step) {
        const qsizetype to = std::min({from + Step, limit, size});
        for (const Token& t : text.tokens(from, to)) {
            if (t.start < from)
                continue;  // read with the step before
            // A word the bound cuts through is not read.
            if (t.end > limit)
                return Outcome::Going;
            if (t.structure != Structure::None && parser.feed(t.structure, {t.start, t.end}))
                return parser.outcome();
        }
    }
    if (limit < size)
        return Outcome::Going;
    parser.endOfText();
    return parser.outcome();
}

}  // namespace

PairResult matchPairs(const AnalysedText& text, qsizetype caret, const PairOptions& options)
{
    PairResult result;
    const qsizetype size = text.size();
    const qsizetype maxDistance = std::max<qsizetype>(options.maxDistance, 1);
    caret = std::clamp<qsizetype>(caret, 0, size);
    const int caretLine = text.lineAt(caret);
    // The state inside a line is known only from its start; and lexing as
    // far as the caret reads no more than it may.
    const qsizetype lexedEnd = text.lexedEnd();
    if (caret - text.lineStart(caretLine) > maxDistance
        || text.lineStart(caretLine + 1) > lexedEnd + options.lexAhead) {
        result.status = size == 0 ? PairStatus::NoWord : PairStatus::NotFound;
        return result;
    }
    const std::optional<ByteRange> word = wordAtCaret(text, caret);
    if (!word)
        return result;
    result.caretWord = *word;
    result.status = PairStatus::NotFound;
    // Beyond what may be lexed, nothing is read.
    const qsizetype limit = std::min(caret + maxDistance, std::max(lexedEnd, text.lexedEnd()) + options.lexAhead);

    for (qsizetype window = std::min(InitialWindow, maxDistance);; window = std::min(window * 4, maxDistance)) {
        int startLine = text.lineAt(std::max<qsizetype>(0, caret - window));
        if (text.lineStart(startLine) < caret - maxDistance)
            ++startLine;
        Parser parser(result.caretWord);
        const Outcome outcome = parse(text, text.lineStart(startLine), limit, parser);
        if (!parser.caretSeen())
            return result;
        switch (outcome) {
        case Outcome::Stray:
            if (startLine == 0) {
                result.status = PairStatus::Unmatched;
                result.words = {result.caretWord};
                return result;
            }
            if (window < maxDistance)
                continue;
            return result;
        case Outcome::Going:
            return result;
        case Outcome::Unmatched:
            result.status = PairStatus::Unmatched;
            result.words = parser.result();
            return result;
        case Outcome::Matched: {
            result.status = PairStatus::Matched;
            result.words = parser.result();
            // The caret's word is among them; where it were not, no jump.
            const auto at = std::find(result.words.begin(), result.words.end(), result.caretWord);
            if (at != result.words.end()) {
                if (at == result.words.begin())
                    result.jumpTarget = result.words.back().start;
                else if (at + 1 == result.words.end())
                    result.jumpTarget = result.words.front().start;
                else
                    result.jumpTarget = (at + 1)->start;
            }
            return result;
        }
        }
    }
}

PairPart pairPart(Structure s)
{
    switch (roleOf(s).role) {
    case Role::Open: case Role::LoopHeader: case Role::LoopDo: return PairPart::Opener;
    case Role::Middle: case Role::LoopUntil: return PairPart::Middle;
    case Role::Close: return PairPart::Closer;
    case Role::None: break;
    }
    return PairPart::None;
}

Structure structureOf(QByteArrayView word)
{
    if (word.size() == 1 || word == "|:") {
        switch (word[0]) {
        case '(': return Structure::OpenParen;
        case ')': return Structure::CloseParen;
        case '[': return Structure::OpenBracket;
        case ']': return Structure::CloseBracket;
        case '{': return Structure::OpenBrace;
        case '}': return Structure::CloseBrace;
        case '|': return word.size() == 2 ? Structure::BarColon : Structure::Bar;
        default: break;
        }
    }
    return classifyBoldWord(word.data(), int(word.size())).token;
}

QByteArray closingWord(Structure s)
{
    const TokenRole r = roleOf(s);
    if (r.role == Role::None)
        return {};
    switch (r.kind) {
    case Kind::Closed: return "END";
    case Kind::Cond: return "FI";
    case Kind::Case: return "ESAC";
    case Kind::Loop: return "OD";
    case Kind::Paren: return ")";
    case Kind::Bracket: return "]";
    case Kind::Brace: return "}";
    case Kind::Format: return "$";
    case Kind::Code: return "EDOC";
    }
    return {};
}

PairScan scanPairs(const AnalysedText& text)
{
    PairScan scan;
    Parser parser(scan);
    parse(text, 0, text.size(), parser);
    return scan;
}

}  // namespace a68
