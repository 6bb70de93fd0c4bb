// The pair matcher: lexes the lines around the caret with the lexing core
// and runs their structural tokens through a stack of open constructs.
//
// It reads forward from a window before the caret, so that a closer or a
// middle word finds its opener on the stack; the window starts small and
// grows while the caret's word finds no opener, up to the bound.
#include "text/a68pairs.h"

#include "text/a68lexer.h"

#include <algorithm>
#include <cstdint>

namespace a68 {

namespace {

constexpr qsizetype InitialWindow = 4 * 1024;
// Bytes of the caret's line lexed past the caret to find the word there:
// longer than any construct word, so a cut never makes one.
constexpr qsizetype CaretLookahead = 256;

enum class Kind : std::uint8_t { Closed, Cond, Case, Loop, Paren, Bracket, Brace, Format, Code };

enum class Role : std::uint8_t { None, Open, Middle, Close, LoopHeader, LoopDo, LoopUntil };

struct TokenRole {
    Role role = Role::None;
    Kind kind = Kind::Closed;
    int rank = 0;  // the order of loop header words: FOR before FROM before BY ...
};

constexpr int DoRank = 6;

TokenRole roleOf(Token token)
{
    switch (token) {
    case Token::Begin: return {Role::Open, Kind::Closed};
    case Token::End: return {Role::Close, Kind::Closed};
    case Token::If: return {Role::Open, Kind::Cond};
    case Token::Then:
    case Token::Elif:
    case Token::Else: return {Role::Middle, Kind::Cond};
    case Token::Fi: return {Role::Close, Kind::Cond};
    case Token::Case: return {Role::Open, Kind::Case};
    case Token::In:
    case Token::Ouse:
    case Token::Out: return {Role::Middle, Kind::Case};
    case Token::Esac: return {Role::Close, Kind::Case};
    case Token::For: return {Role::LoopHeader, Kind::Loop, 1};
    case Token::From: return {Role::LoopHeader, Kind::Loop, 2};
    case Token::By: return {Role::LoopHeader, Kind::Loop, 3};
    case Token::To:
    case Token::Downto: return {Role::LoopHeader, Kind::Loop, 4};
    case Token::While: return {Role::LoopHeader, Kind::Loop, 5};
    case Token::Do: return {Role::LoopDo, Kind::Loop, DoRank};
    case Token::Until: return {Role::LoopUntil, Kind::Loop};
    case Token::Od: return {Role::Close, Kind::Loop};
    case Token::Code: return {Role::Open, Kind::Code};
    case Token::Edoc: return {Role::Close, Kind::Code};
    case Token::OpenParen: return {Role::Open, Kind::Paren};
    case Token::Bar:
    case Token::BarColon: return {Role::Middle, Kind::Paren};
    case Token::CloseParen: return {Role::Close, Kind::Paren};
    case Token::OpenBracket: return {Role::Open, Kind::Bracket};
    case Token::CloseBracket: return {Role::Close, Kind::Bracket};
    case Token::OpenBrace: return {Role::Open, Kind::Brace};
    case Token::CloseBrace: return {Role::Close, Kind::Brace};
    case Token::FormatOpen: return {Role::Open, Kind::Format};
    case Token::FormatClose: return {Role::Close, Kind::Format};
    case Token::None: break;
    }
    return {};
}

struct LineToken {
    Token token;
    int start;
    int end;
};

class Collector : public TokenSink {
public:
    std::vector<LineToken> tokens;
    void token(Token token, int start, int end) override { tokens.push_back({token, start, end}); }
};

enum class Outcome {
    Going,      // the caret's construct is still open
    Matched,
    Unmatched,  // the caret's construct was cut off by a closer around it, or the text ended
    Stray,      // the caret's word has no opener in what was read
};

// The stack of open constructs, following one of them: the one the caret's
// word belongs to. Words are kept only for open constructs, and only the
// innermost takes new ones, so each construct's words lie together at the
// end of one list.
class Parser {
public:
    explicit Parser(ByteRange caretWord) : m_caretWord(caretWord) {}

    Outcome outcome() const { return m_outcome; }
    bool caretSeen() const { return m_caretSeen; }
    const std::vector<ByteRange>& result() const { return m_result; }

    // Takes the next token; returns whether the outcome is decided.
    bool feed(Token token, ByteRange range)
    {
        const bool atCaret = range == m_caretWord;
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
            if (joined == m_tracked) {
                m_result.assign(m_words.begin() + qsizetype(m_stack.back().firstWord), m_words.end());
                return decide(Outcome::Matched);
            }
            m_words.resize(m_stack.back().firstWord);
            m_stack.pop_back();
        }
        return false;
    }

    // The text ended with the caret's construct open.
    void endOfText()
    {
        if (m_tracked >= 0 && m_outcome == Outcome::Going)
            unmatched();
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
        if (i < top()) {
            m_words.resize(m_stack[size_t(i) + 1].firstWord);
            m_stack.resize(size_t(i) + 1);
        }
        return false;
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
    bool m_caretSeen = false;
    int m_tracked = -1;  // the stack entry of the caret's construct, once read
    Outcome m_outcome = Outcome::Going;
    std::vector<Entry> m_stack;
    std::vector<ByteRange> m_words;
    std::vector<ByteRange> m_result;
};

// The structural token at the caret, or right before it.
std::optional<ByteRange> tokenAtCaret(const SourceLines& lines, int line, int state, qsizetype caret,
                                      Collector& collector, std::vector<std::uint8_t>& styles)
{
    const qsizetype start = lines.lineStart(line);
    const QByteArrayView text = lines.lineText(line, caret - start + CaretLookahead);
    styles.resize(size_t(text.size()));
    collector.tokens.clear();
    lexLine(text, state, styles.data(), &collector);
    std::optional<ByteRange> before;
    for (const LineToken& t : collector.tokens) {
        const ByteRange r{start + t.start, start + t.end};
        if (r.start <= caret && caret < r.end)
            return r;
        if (r.end == caret)
            before = r;
    }
    return before;
}

// Reads from startLine on until the outcome is decided, the text ends, or
// the bound (limit, a byte position) is reached.
Outcome parse(const SourceLines& lines, int startLine, int state, qsizetype limit, Parser& parser,
              Collector& collector, std::vector<std::uint8_t>& styles)
{
    const int lineCount = lines.lineCount();
    for (int line = startLine; line < lineCount; ++line) {
        const qsizetype start = lines.lineStart(line);
        if (start >= limit)
            return Outcome::Going;
        const qsizetype length = lines.lineStart(line + 1) - start;
        const qsizetype cut = std::min(length, limit - start);
        const QByteArrayView text = lines.lineText(line, cut);
        styles.resize(size_t(text.size()));
        collector.tokens.clear();
        state = lexLine(text, state, styles.data(), &collector).endState;
        for (const LineToken& t : collector.tokens) {
            // A word the bound cuts through is not read.
            if (cut < length && t.end >= cut)
                return Outcome::Going;
            if (parser.feed(t.token, {start + t.start, start + t.end}))
                return parser.outcome();
        }
        if (cut < length)
            return Outcome::Going;
    }
    parser.endOfText();
    return parser.outcome();
}

}  // namespace

PairResult matchPairs(const SourceLines& lines, qsizetype caret, const PairOptions& options)
{
    PairResult result;
    const int lineCount = lines.lineCount();
    if (lineCount <= 0)
        return result;
    const qsizetype maxDistance = std::max<qsizetype>(options.maxDistance, 1);
    caret = std::clamp<qsizetype>(caret, 0, lines.lineStart(lineCount));
    const int caretLine = lines.lineAt(caret);
    const std::optional<int> caretState = lines.stateAt(caretLine);
    // The state inside a line is known only from its start.
    if (!caretState || caret - lines.lineStart(caretLine) > maxDistance) {
        result.status = PairStatus::NotFound;
        return result;
    }
    Collector collector;
    std::vector<std::uint8_t> styles;
    const std::optional<ByteRange> word = tokenAtCaret(lines, caretLine, *caretState, caret, collector, styles);
    if (!word)
        return result;
    result.caretWord = *word;
    result.status = PairStatus::NotFound;

    for (qsizetype window = std::min(InitialWindow, maxDistance);; window = std::min(window * 4, maxDistance)) {
        int startLine = lines.lineAt(std::max<qsizetype>(0, caret - window));
        if (lines.lineStart(startLine) < caret - maxDistance)
            ++startLine;
        const std::optional<int> startState = lines.stateAt(startLine);
        if (!startState)
            return result;
        Parser parser(result.caretWord);
        const Outcome outcome = parse(lines, startLine, *startState, caret + maxDistance, parser, collector, styles);
        if (!parser.caretSeen())
            return result;  // the stored states disagree with the text
        switch (outcome) {
        case Outcome::Stray:
            if (lines.lineStart(startLine) == 0) {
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
            const auto at = std::find(result.words.begin(), result.words.end(), result.caretWord);
            if (at == result.words.begin())
                result.jumpTarget = result.words.back().start;
            else if (at + 1 == result.words.end())
                result.jumpTarget = result.words.front().start;
            else if (at != result.words.end())
                result.jumpTarget = (at + 1)->start;
            return result;
        }
        }
    }
}

}  // namespace a68
