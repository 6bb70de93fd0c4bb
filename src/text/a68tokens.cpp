// Runs of the lexing core's styles made into tokens, cut where the lexer
// reports a construct's word or bracket and where a68g's symbols end.
#include "text/a68tokens.h"

#include "text/a68words.h"

#include <cstring>

namespace a68 {

namespace {

// Turns one line of text into tokens. lexTokens has the lexing core style each byte, then walks
// the line from left to right: a construct's word or bracket that the lexer reported to the Events
// sink goes first, otherwise it takes a run of one style, and symbolAt cuts operator runs further.
// Bold tokens also get their word from boldWordOf. The Events buffers are emptied on each call, so
// lines are linked only by the lexer state the caller passes in and gets back. tokenText later
// gives a token's text from its bytes.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A symbol's first character, and the characters that may follow it in one
// symbol (lexing.md, section 7).
bool opensSymbol(char c)
{
    // strchr also finds the null that ends its string, so a null byte must be ruled out first.
    return c != 0 && std::strchr("%^&+-~!?<>/=*", c) != nullptr;
}

// Fewer characters than open a symbol: in `*-` the minus cannot continue, so the run gives two
// symbols, `*` and `-`.
bool continuesSymbol(char c)
{
    return c != 0 && std::strchr("<>/=*", c) != nullptr;
}

// The comparison is exact, in capitals: `'OP'` loses its quotes and `OP__` its underscores, and
// both then match OP. A word in no table gives None.
BoldWord boldWordOf(QByteArrayView w)
{
    // A quote-stropped word and one with underscores a68g drops.
    if (w.size() > 2 && w.front() == '\'' && w.back() == '\'')
        w = w.sliced(1, w.size() - 2);
    // A word of underscores alone ends up empty here; the test for empty keeps back() off it, and
    // the switch then gives None.
    while (!w.isEmpty() && w.back() == '_')
        w.chop(1);
    struct Known {
        QByteArrayView text;
        BoldWord word;
    };
    // By length, so that most bold words (INT, BEGIN, a user's mode) are
    // told apart by a comparison or two.
    static const Known two[] = {{"OP", BoldWord::Op}, {"OF", BoldWord::Of}, {"GO", BoldWord::Go},
                                {"IS", BoldWord::Is}, {"AT", BoldWord::At}};
    static const Known three[] = {{"REF", BoldWord::Ref}, {"LOC", BoldWord::Loc}, {"NIL", BoldWord::Nil},
                                  {"PAR", BoldWord::Par}};
    static const Known four[] = {{"LONG", BoldWord::Long}, {"FLEX", BoldWord::Flex}, {"PROC", BoldWord::Proc},
                                 {"HEAP", BoldWord::Heap}, {"MODE", BoldWord::Mode}, {"PRIO", BoldWord::Prio},
                                 {"EXIT", BoldWord::Exit}, {"GOTO", BoldWord::Goto}, {"SKIP", BoldWord::Skip},
                                 {"TRUE", BoldWord::True}, {"ISNT", BoldWord::Isnt}};
    static const Known five[] = {{"SHORT", BoldWord::Short}, {"UNION", BoldWord::Union},
                                 {"FALSE", BoldWord::False}, {"EMPTY", BoldWord::Empty}};
    static const Known six[] = {{"STRUCT", BoldWord::Struct}};
    // Each table holds words of one length only, and w has at least two bytes when this runs, so
    // reading w[0] needs no test.
    const auto find = [w](const auto& table) {
        for (const Known& k : table)
            if (k.text[0] == w[0] && k.text == w)
                return k.word;
        return BoldWord::None;
    };
    switch (w.size()) {
    case 2: return find(two);
    case 3: return find(three);
    case 4: return find(four);
    case 5: return find(five);
    case 6: return find(six);
    default: return BoldWord::None;
    }
}

// Offsets are bytes within the line, with the end exclusive.
struct Event {
    Structure structure;
    int start;
    int end;
};

// What the lexer tells beside the styles: the construct words and the
// format depth.
class Events : public StructureSink {
public:
    std::vector<Event> words;
    // The depth holds from the byte `end` on. lexTokens reads these lists with cursors that only
    // move forward, so it relies on their being in text order.
    std::vector<std::pair<int, int>> depths;  // (end, depth)
    std::vector<std::pair<int, int>> pragmatStrings;  // (start, end)
    void token(Structure s, int start, int end) override { words.push_back({s, start, end}); }
    void formatDepth(int end, int depth) override { depths.emplace_back(end, depth); }
    void pragmatString(int start, int end) override { pragmatStrings.emplace_back(start, end); }
};

// The length of the symbol at i of an operator run [i, end) of `s`, and
// its kind.
int symbolAt(const char* s, int i, int end, TokenKind* kind)
{
    const char c = s[i];
    // Looking ahead past the run gives a null that matches nothing, so the tests below need no
    // bounds checks and never join characters beyond the run.
    const auto at = [&](int k) { return k < end ? s[k] : '\0'; };
    *kind = TokenKind::OperatorSymbol;
    if (c == ',') {
        *kind = TokenKind::Comma;
        return 1;
    }
    if (c == ';') {
        *kind = TokenKind::Semicolon;
        return 1;
    }
    // The longer symbols are tried first; otherwise `:=:` would be read as a Becomes and a Colon.
    if (c == ':') {
        if (at(i + 1) == '=' && at(i + 2) == ':')
            return 3;  // :=: (IS)
        if (at(i + 1) == '/' && at(i + 2) == '=' && at(i + 3) == ':')
            return 4;  // :/=: (ISNT)
        if (at(i + 1) == '=') {
            *kind = TokenKind::Becomes;
            return 2;
        }
        if (at(i + 1) == ':')
            return at(i + 2) == '=' ? 3 : 2;  // ::= and ::, which a68g scans
        *kind = TokenKind::Colon;
        return 1;
    }
    if (c == '=' && at(i + 1) != '=' && at(i + 1) != ':') {
        *kind = TokenKind::Equals;
        return 1;
    }
    if (!opensSymbol(c)) {
        *kind = TokenKind::Other;  // @ and the like
        return 1;
    }
    // Example: for `%*:=` neither tail fits at the `*`, so the `*` continues the symbol, and the
    // `:=` after it makes the length 4.
    int j = i + 1;
    // The assigning tails: +:= and +=:.
    if (at(j) == ':' && at(j + 1) == '=')
        return 3;
    if (at(j) == '=' && at(j + 1) == ':')
        return 3;
    // One continuing character at most: `<<=` gives `<<`, and the `=` left over is read as Equals
    // on the next turn.
    if (continuesSymbol(at(j))) {
        ++j;
        if (at(j) == ':' && at(j + 1) == '=')
            j += 2;  // %*:=
        else if (at(j) == '=' && at(j + 1) == ':')
            j += 2;
    }
    return j - i;
}

}  // namespace

LineResult lexTokens(QByteArrayView line, qsizetype base, int lineNumber, int startState, std::vector<Token>& out,
                     std::vector<std::uint8_t>& styles)
{
    // lexLine writes one style for each byte, so the room must be there before the call.
    styles.resize(size_t(line.size()));
    // Kept between calls so that the vectors reuse their memory; the sink only appends, hence the
    // three clears.
    thread_local Events events;
    events.words.clear();
    events.depths.clear();
    events.pragmatStrings.clear();
    const LineResult result = lexLine(line, startState, styles.data(), &events);
    const char* s = line.data();
    const int n = int(line.size());
    const auto styleAt = [&](int i) { return Style(styles[size_t(i)]); };
    // A line can start inside a format text, so the depth comes from the start state and not from
    // zero.
    int depth = formatDepthOf(startState);
    size_t nextDepth = 0;
    size_t nextWord = 0;
    size_t nextPragmatString = 0;
    // `out` may hold tokens of earlier lines; a name must not be joined to one of those.
    const size_t firstOfLine = out.size();
    // Takes offsets in the line and stores positions in the text. Depth changes up to the token's
    // end are used up here, so tokens must be pushed from left to right.
    const auto push = [&](TokenKind kind, int start, int end, Structure structure = Structure::None) {
        Token t;
        t.start = base + start;
        t.end = base + end;
        t.line = lineNumber;
        t.kind = kind;
        t.style = styleAt(start);
        t.structure = structure;
        while (nextDepth < events.depths.size() && events.depths[nextDepth].first <= end)
            depth = events.depths[nextDepth++].second;
        t.formatAfter = depth > 0;
        out.push_back(t);
    };
    for (int i = 0; i < n;) {
        const Style style = styleAt(i);
        // A construct's word or bracket starting here is a token of its own.
        while (nextWord < events.words.size() && events.words[nextWord].start < i)
            ++nextWord;
        if (nextWord < events.words.size() && events.words[nextWord].start == i) {
            const Event& e = events.words[nextWord++];
            TokenKind kind = TokenKind::Other;
            if (style == Style::Format)
                kind = TokenKind::Format;
            else if (style == Style::Bracket)
                kind = s[i] == '(' || s[i] == '[' || s[i] == '{' ? TokenKind::Open
                       : s[i] == ')' || s[i] == ']' || s[i] == '}' ? TokenKind::Close
                       : e.end - e.start == 2                       ? TokenKind::BarColon
                                                                    : TokenKind::Bar;
            else
                kind = TokenKind::Bold;
            // A two-byte bar is `|:`, a one-byte bar is `|`; any style other than Format or
            // Bracket makes the word Bold.
            push(kind, e.start, e.end, e.structure);
            if (kind == TokenKind::Open || kind == TokenKind::Close)
                out.back().bracket = s[i];
            if (kind == TokenKind::Bold)
                out.back().word = boldWordOf(line.sliced(e.start, e.end - e.start));
            i = e.end;
            continue;
        }
        // The run of this style, up to the next construct word.
        const int limit = nextWord < events.words.size() ? events.words[nextWord].start : n;
        // Starting one byte on means each turn of the loop moves forward.
        int j = i + 1;
        switch (style) {
        case Style::Default:
            while (j < limit && styleAt(j) == Style::Default)
                ++j;
            break;
        case Style::Identifier: {
            while (j < limit && styleAt(j) == Style::Identifier)
                ++j;
            // a68g drops blanks inside an identifier: `new line` is one name.
            if (out.size() > firstOfLine && out.back().kind == TokenKind::Identifier) {
                // Example: in `max int` the name token covers 0 to 3 and this run 4 to 7; byte 3
                // is blank, so the token is stretched to 0 to 7.
                bool blanksOnly = true;
                for (qsizetype k = out.back().end - base; k < i && blanksOnly; ++k)
                    blanksOnly = isBlank(s[k]);
                if (blanksOnly) {
                    out.back().end = base + j;
                    break;
                }
            }
            push(TokenKind::Identifier, i, j);
            break;
        }
        case Style::Keyword: case Style::Mode: case Style::PreludeOperator: case Style::BoldWord:
            // A blank ends the word even if it has the word's style, so two words of one style
            // stay two tokens.
            while (j < limit && styleAt(j) == style && s[j] != ' ')
                ++j;
            push(TokenKind::Bold, i, j);
            out.back().word = boldWordOf(line.sliced(i, j - i));
            break;
        case Style::Bracket:
            // A bracket the lexer does not report as a construct's: none
            // that it paints, but kept for safety as one byte.
            push(TokenKind::Other, i, j);
            break;
        case Style::Operator: {
            TokenKind kind;
            // `end` bounds the whole run, but one symbol is taken per turn: `:=-` gives Becomes
            // now and `-` on the next turn.
            int end = i;
            while (end < limit && styleAt(end) == Style::Operator)
                ++end;
            // symbolAt would take one dot at a time, so `..` is made one token here.
            if (s[i] == '.') {
                j = i + (i + 1 < end && s[i + 1] == '.' ? 2 : 1);
                push(TokenKind::Other, i, j);
                break;
            }
            j = i + symbolAt(s, i, end, &kind);
            push(kind, i, j);
            break;
        }
        default: {
            TokenKind kind = style == Style::Number    ? TokenKind::Number
                                   : style == Style::String  ? TokenKind::String
                                   : style == Style::Format  ? TokenKind::Format
                                   : style == Style::Comment ? TokenKind::Comment
                                   : style == Style::Pragmat ? TokenKind::Pragmat
                                                             : TokenKind::Error;
            while (j < limit && styleAt(j) == style)
                ++j;
            if (kind == TokenKind::String) {
                while (nextPragmatString < events.pragmatStrings.size()
                       && events.pragmatStrings[nextPragmatString].first < i)
                    ++nextPragmatString;
                if (nextPragmatString < events.pragmatStrings.size()
                    && events.pragmatStrings[nextPragmatString].first == i) {
                    kind = TokenKind::Pragmat;
                    j = events.pragmatStrings[nextPragmatString].second;
                }
            }
            push(kind, i, j);
            break;
        }
        }
        i = j;
    }
    return result;
}

QByteArray tokenText(const Token& token, QByteArrayView bytes)
{
    if (token.kind != TokenKind::Identifier)
        return bytes.toByteArray();
    QByteArray out;
    // The result is never longer than the bytes: `max int` takes 7 and gives `maxint`, 6.
    out.reserve(bytes.size());
    for (const char c : bytes)
        if (!isBlank(c))
            out += c;
    return out;
}

}  // namespace a68
