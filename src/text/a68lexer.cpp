// The line lexer: a state machine over the bytes of one line, with the state
// packed into an int between lines.
#include "text/a68lexer.h"

#include "text/a68words.h"

#include <cstring>

namespace a68 {

namespace {

enum Mode : int {
    ModeCode,       // program text, or a format text when the depth is odd
    ModeTextStart,  // the first line, before anything is read
    ModeCommentCo,
    ModeCommentWord,
    ModeCommentHash,
    ModePragmatPr,
    ModePragmatWord,
    ModeString,     // a string continued from the line before by a `\`
    ModeCount
};

// The last thing read that changes how the next one is read; blanks,
// comments and pragmats leave it alone.
enum Prev : int {
    PrevNone,
    PrevGo,        // GO: a following TO belongs to it
    PrevCodeItem,  // the format item n, f, g or h: a following ( opens code
};

// Format texts nest through the code of their n(...) items: depth 1 is a
// format text, 2 the code inside one of its items, 3 a format text inside
// that code, and so on. Deeper nesting is not followed.
constexpr int MaxDepth = 6;
constexpr int Sections = MaxDepth / 2;
// Brackets open inside the code of a format item, counted up to this many.
constexpr int MaxParens = 15;
constexpr int LoopHeaderBit = 9 + 4 * Sections;

// The state int: bits 0-3 the mode, 4-5 the prev, 6-8 the depth, then four
// bits for the open brackets of each code section, innermost last, then one
// bit for a loop header read up to its DO. Fields that do not apply are
// zero, so equal states are equal ints.
struct State {
    int mode = ModeCode;
    int prev = PrevNone;
    int depth = 0;
    int parens[Sections] = {0, 0, 0};
    // FOR, FROM, BY, TO, DOWNTO or WHILE has opened a loop whose DO is still
    // to come: the loop's fold region starts at that word, not at the DO.
    bool loopHeader = false;

    static State decode(int value)
    {
        State s;
        s.mode = value & 15;
        if (s.mode >= ModeCount)
            s.mode = ModeCode;
        s.prev = (value >> 4) & 3;
        s.depth = (value >> 6) & 7;
        if (s.depth > MaxDepth)
            s.depth = MaxDepth;
        for (int k = 0; k < Sections; ++k) {
            const bool open = s.depth >= 2 * (k + 1);
            const int n = (value >> (9 + 4 * k)) & 15;
            s.parens[k] = open ? (n == 0 ? 1 : n) : 0;
        }
        s.loopHeader = (value >> LoopHeaderBit) & 1;
        const bool inFormat = s.depth % 2 == 1;
        if (s.mode == ModeString || s.prev > PrevCodeItem || (s.prev == PrevGo && inFormat)
            || (s.prev == PrevCodeItem && !inFormat))
            s.prev = PrevNone;
        if (s.mode == ModeTextStart)
            s = State{ModeTextStart};
        return s;
    }

    int encode() const
    {
        int value = mode | (prev << 4) | (depth << 6);
        for (int k = 0; k < Sections; ++k)
            value |= parens[k] << (9 + 4 * k);
        return value | (int(loopHeader) << LoopHeaderBit);
    }
};

enum CharClass : std::uint8_t {
    CBlank, CUpper, CLower, CDigit, CQuote, CApostrophe, CHash, CDollar,
    COpen, CClose, CBar, COperator, CDot, CBackslash, COther
};

struct ClassTable {
    CharClass of[256];
    constexpr ClassTable() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = COther;
        for (char c : {' ', '\t', '\f', '\v', '\r', '\n'})
            of[std::uint8_t(c)] = CBlank;
        for (int c = 'A'; c <= 'Z'; ++c)
            of[c] = CUpper;
        for (int c = 'a'; c <= 'z'; ++c)
            of[c] = CLower;
        for (int c = '0'; c <= '9'; ++c)
            of[c] = CDigit;
        for (char c : {'%', '^', '&', '+', '-', '~', '!', '?', '<', '>', '/', '=', '*', ':', ',', ';', '@'})
            of[std::uint8_t(c)] = COperator;
        for (char c : {'(', '[', '{'})
            of[std::uint8_t(c)] = COpen;
        for (char c : {')', ']', '}'})
            of[std::uint8_t(c)] = CClose;
        of[std::uint8_t('"')] = CQuote;
        of[std::uint8_t('\'')] = CApostrophe;
        of[std::uint8_t('#')] = CHash;
        of[std::uint8_t('$')] = CDollar;
        of[std::uint8_t('|')] = CBar;
        of[std::uint8_t('.')] = CDot;
        of[std::uint8_t('\\')] = CBackslash;
    }
};
constexpr ClassTable Classes;

inline bool isUpper(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }
inline bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
inline bool isLower(std::uint8_t c) { return c >= 'a' && c <= 'z'; }
inline bool isHexDigit(std::uint8_t c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
inline bool isTagChar(std::uint8_t c) { return isLower(c) || isDigit(c) || c == '_'; }
inline bool isBoldChar(std::uint8_t c) { return isUpper(c) || c == '_'; }

bool isComment(int mode)
{
    return mode == ModeCommentCo || mode == ModeCommentWord || mode == ModeCommentHash;
}

Structure openToken(std::uint8_t c)
{
    return c == '(' ? Structure::OpenParen : c == '[' ? Structure::OpenBracket : Structure::OpenBrace;
}

Structure closeToken(std::uint8_t c)
{
    return c == ')' ? Structure::CloseParen : c == ']' ? Structure::CloseBracket : Structure::CloseBrace;
}

class Lexer {
public:
    Lexer(QByteArrayView line, std::uint8_t* styles, StructureSink* sink, State& state)
        : m_s(reinterpret_cast<const std::uint8_t*>(line.data())), m_length(int(line.size())), m_styles(styles),
          m_sink(sink), m_state(state)
    {
        m_end = m_length;
        if (m_end > 0 && m_s[m_end - 1] == '\n')
            --m_end;
        if (m_end > 0 && m_s[m_end - 1] == '\r')
            --m_end;
        m_joined = m_end > 0 && m_s[m_end - 1] == '\\';
    }

    // Lexes the line from m_state, leaving m_state as it is at the line's end.
    LineResult run()
    {
        m_commentGoesOn = isComment(m_state.mode);
        m_closedCommentHere = false;
        int i = 0;
        if (m_state.mode == ModeTextStart) {
            m_state.mode = ModeCode;
            // a68g skips a first line that starts with #!.
            if (m_end >= 2 && m_s[0] == '#' && m_s[1] == '!') {
                paint(0, m_end, Style::Comment);
                i = m_end;
            }
        }
        while (i < m_end) {
            switch (m_state.mode) {
            case ModeCommentCo:
                i = closeComment(i, "CO", 2);
                break;
            case ModeCommentWord:
                i = closeComment(i, "COMMENT", 7);
                break;
            case ModeCommentHash:
                i = closeComment(i, "#", 1);
                break;
            case ModePragmatPr:
                i = closePragmat(i, "PR", 2);
                break;
            case ModePragmatWord:
                i = closePragmat(i, "PRAGMAT", 7);
                break;
            case ModeString:
                i = stringBody(i, i);
                break;
            default:
                i = (m_state.depth & 1) ? formatToken(i) : codeToken(i);
                break;
            }
        }
        paint(m_end, m_length, Style::Default);
        // A string reaches past the line end only through a `\` join; an
        // empty line has none.
        if (m_state.mode == ModeString && !m_joined)
            m_state.mode = ModeCode;
        if (isComment(m_state.mode) && !m_commentGoesOn)
            ++m_fold;
        LineResult result;
        result.foldCloses = -m_foldMin;
        result.foldOpens = m_fold - m_foldMin;
        result.foldClosesAfter = m_closedCommentHere ? 1 : 0;
        return result;
    }

private:
    void paint(int from, int to, Style style)
    {
        if (to > from)
            std::memset(m_styles + from, int(style), size_t(to - from));
    }

    void report(Structure token, int start, int end)
    {
        if (m_sink)
            m_sink->token(token, start, end);
    }

    void reportDepth(int end)
    {
        if (m_sink)
            m_sink->formatDepth(end, m_state.depth);
    }

    void closeFold()
    {
        if (--m_fold < m_foldMin)
            m_foldMin = m_fold;
    }

    int blanks(int i) const
    {
        while (i < m_end && Classes.of[m_s[i]] == CBlank)
            ++i;
        return i;
    }

    int digits(int i) const
    {
        while (i < m_end && isDigit(m_s[i]))
            ++i;
        return i;
    }

    int hexDigits(int i) const
    {
        while (i < m_end && isHexDigit(m_s[i]))
            ++i;
        return i;
    }

    // The first occurrence of word[0, length) in [from, to), or -1.
    int find(int from, const char* word, int length, int to) const
    {
        const int last = to - length;  // the last place it can start
        while (from <= last) {
            const void* hit = std::memchr(m_s + from, word[0], size_t(last - from + 1));
            if (!hit)
                return -1;
            const int at = int(static_cast<const std::uint8_t*>(hit) - m_s);
            if (std::memcmp(m_s + at + 1, word + 1, size_t(length - 1)) == 0)
                return at;
            from = at + 1;
        }
        return -1;
    }

    // a68g ends a comment or pragmat at the first occurrence of its closing
    // letters, even inside a longer word (DISCO ends a CO comment), but its
    // first pass wants them to end a capital run: COUNT ends the comment for
    // one pass and not for the other, which a68g reports as an error.
    int closerEnd(int at, int length)
    {
        int end = at + length;
        if (length > 1) {
            int j = end;
            while (j < m_end && isBoldChar(m_s[j]))
                ++j;
            if (j > end) {
                paint(at, j, Style::Error);
                end = j;
            }
        }
        return end;
    }

    int closeComment(int i, const char* closer, int length)
    {
        const int at = find(i, closer, length, m_end);
        if (at < 0) {
            paint(i, m_end, Style::Comment);
            return m_end;
        }
        paint(i, at + length, Style::Comment);
        m_state.mode = ModeCode;
        if (m_commentGoesOn) {
            // The closing line still belongs to the comment's region.
            m_closedCommentHere = true;
            m_commentGoesOn = false;
        }
        return closerEnd(at, length);
    }

    // a68g ends a pragmat at the first occurrence of its closing letters
    // (PR quiet REPR PR ends inside REPR), but inside a string only where
    // they stand as a word of their own: PR echo "a PROC" PR echoes the
    // text, while "a PR b" ends the pragmat. The closing letters must not
    // touch a capital there; a digit or an underscore does not protect them.
    // Comment symbols mean nothing in a pragmat.
    int closePragmat(int i, const char* closer, int length)
    {
        for (;;) {
            const int at = find(i, closer, length, m_end);
            const int bodyEnd = at < 0 ? m_end : at;
            const void* quote = std::memchr(m_s + i, '"', size_t(bodyEnd - i));
            if (!quote) {
                paint(i, bodyEnd, Style::Pragmat);
                if (at < 0)
                    return m_end;
                return endPragmat(at, length);
            }
            const int open = int(static_cast<const std::uint8_t*>(quote) - m_s);
            paint(i, open, Style::Pragmat);
            const int close = stringEnd(open + 1);
            const int word = closerInString(open + 1, close < 0 ? m_end : close, closer, length);
            if (word >= 0) {
                paint(open, word, Style::String);
                if (m_sink)
                    m_sink->pragmatString(open, word);
                return endPragmat(word, length);
            }
            if (close < 0) {
                // a68g: string exceeds end of line. The pragmat goes on.
                paint(open, m_end, Style::Error);
                return m_end;
            }
            paint(open, close + 1, Style::String);
            if (m_sink)
                m_sink->pragmatString(open, close + 1);
            i = close + 1;
        }
    }

    int endPragmat(int at, int length)
    {
        paint(at, at + length, Style::Pragmat);
        m_state.mode = ModeCode;
        return closerEnd(at, length);
    }

    // The closing quote of a string whose text starts at i, or -1 when the
    // line ends first; a doubled quote stands for a quote.
    int stringEnd(int i) const
    {
        while (i < m_end) {
            const void* hit = std::memchr(m_s + i, '"', size_t(m_end - i));
            if (!hit)
                return -1;
            const int q = int(static_cast<const std::uint8_t*>(hit) - m_s);
            if (q + 1 < m_end && m_s[q + 1] == '"') {
                i = q + 2;
                continue;
            }
            return q;
        }
        return -1;
    }

    // A pragmat's closing letters in [from, to) with no capital on either
    // side, or -1.
    int closerInString(int from, int to, const char* closer, int length) const
    {
        for (int at = find(from, closer, length, to); at >= 0; at = find(at + 1, closer, length, to)) {
            const bool capitalBefore = at > 0 && isUpper(m_s[at - 1]);
            const bool capitalAfter = at + length < m_end && isUpper(m_s[at + length]);
            if (!capitalBefore && !capitalAfter)
                return at;
        }
        return -1;
    }

    // The rest of a string from i; its part on this line started at start.
    // A doubled quote stands for a quote. A string cut off by the line end
    // goes on only when the line ends in `\`, which a68g joins to the next.
    int stringBody(int i, int start)
    {
        m_state.mode = ModeString;
        const int q = stringEnd(i);
        if (q >= 0) {
            paint(start, q + 1, Style::String);
            m_state.mode = ModeCode;
            return q + 1;
        }
        if (m_joined) {
            paint(start, m_end, Style::String);
            return m_end;
        }
        paint(start, m_end, Style::Error);
        m_state.mode = ModeCode;
        return m_end;
    }

    int openComment(int start, int end, int mode)
    {
        paint(start, end, mode == ModePragmatPr || mode == ModePragmatWord ? Style::Pragmat : Style::Comment);
        m_state.mode = mode;
        return end;
    }

    // A bold word spans [start, end); its letters without the trailing
    // underscores are [word, word + length).
    int boldWord(int start, int end, int word, int length)
    {
        const BoldWordInfo info = classifyBoldWord(reinterpret_cast<const char*>(m_s) + word, length);
        switch (info.role) {
        case BoldRole::CommentCo:
            return openComment(start, end, ModeCommentCo);
        case BoldRole::CommentWord:
            return openComment(start, end, ModeCommentWord);
        case BoldRole::PragmatPr:
            return openComment(start, end, ModePragmatPr);
        case BoldRole::PragmatWord:
            return openComment(start, end, ModePragmatWord);
        default:
            break;
        }
        if (m_state.depth & 1) {
            paint(start, end, Style::Format);
            m_state.prev = PrevNone;
            return end;
        }
        paint(start, end, info.style);
        if (info.token != Structure::None && m_state.depth == 0
            && !(info.token == Structure::To && m_state.prev == PrevGo)) {
            report(info.token, start, end);
            switch (info.token) {
            case Structure::Begin:
            case Structure::If:
            case Structure::Case:
                ++m_fold;
                break;
            case Structure::For:
            case Structure::From:
            case Structure::By:
            case Structure::To:
            case Structure::Downto:
            case Structure::While:
                // The later words of a header stay in the region its first
                // one opened.
                if (!m_state.loopHeader)
                    ++m_fold;
                m_state.loopHeader = true;
                break;
            case Structure::Do:
                if (!m_state.loopHeader)
                    ++m_fold;
                m_state.loopHeader = false;
                break;
            case Structure::End:
            case Structure::Fi:
            case Structure::Esac:
            case Structure::Od:
                closeFold();
                break;
            default:
                break;
            }
        }
        m_state.prev = info.role == BoldRole::Go ? PrevGo : PrevNone;
        return end;
    }

    int capitalRun(int i)
    {
        int j = i + 1;
        while (j < m_end && isBoldChar(m_s[j]))
            ++j;
        int length = j - i;
        while (m_s[i + length - 1] == '_')
            --length;
        return boldWord(i, j, i, length);
    }

    // 'WORD': capitals, digits and underscores between apostrophes. An
    // apostrophe that starts nothing of the kind is an error to a68g.
    int quotedWord(int i)
    {
        int j = i + 1;
        while (j < m_end && (isBoldChar(m_s[j]) || isDigit(m_s[j])))
            ++j;
        if (j > i + 1 && j < m_end && m_s[j] == '\'') {
            int length = j - i - 1;
            while (length > 0 && m_s[i + length] == '_')
                --length;
            return boldWord(i, j + 1, i + 1, length);
        }
        m_state.prev = PrevNone;
        paint(i, j, Style::Error);
        return j;
    }

    // A tag: a lower-case letter, then letters, digits and underscores.
    // a68g drops blanks inside a tag, so `x 1` is the tag x1.
    int identifier(int i)
    {
        int j = i + 1;
        for (;;) {
            while (j < m_end && isTagChar(m_s[j]))
                ++j;
            paint(i, j, Style::Identifier);
            const int k = blanks(j);
            if (k == j || k >= m_end || !(isLower(m_s[k]) || isDigit(m_s[k])))
                return j;
            paint(j, k, Style::Default);
            i = k;
            j = k + 1;
        }
    }

    // e or E at k, then an optional sign, then a digit: where the digits
    // start, or -1. Blanks may stand between the parts.
    int exponentDigits(int k) const
    {
        int m = blanks(k + 1);
        if (m < m_end && (m_s[m] == '+' || m_s[m] == '-'))
            m = blanks(m + 1);
        return m < m_end && isDigit(m_s[m]) ? m : -1;
    }

    // An INT, REAL or BITS denotation from a digit, or from a point before a
    // digit. a68g allows blanks anywhere inside one (`1 000`, `1.5 e 3`,
    // `2r1010 1010`), so each part is looked for past blanks.
    int number(int i)
    {
        enum Part { Whole, Fraction, Exponent, Bits } part = Whole;
        int end = i;
        if (m_s[end] == '.') {
            ++end;
            part = Fraction;
        }
        end = digits(end);
        while (end < m_end) {
            const int k = blanks(end);
            if (k >= m_end)
                break;
            const std::uint8_t c = m_s[k];
            if (part == Bits) {
                if (!isHexDigit(c))
                    break;
                end = hexDigits(k);
            } else if (isDigit(c)) {
                end = digits(k);
            } else if (part == Whole && c == '.') {
                const int m = blanks(k + 1);
                if (m < m_end && isDigit(m_s[m])) {
                    end = digits(m);
                    part = Fraction;
                } else if (m < m_end && (m_s[m] == 'e' || m_s[m] == 'E') && exponentDigits(m) >= 0) {
                    end = digits(exponentDigits(m));
                    part = Exponent;
                } else {
                    break;
                }
            } else if ((part == Whole || part == Fraction) && (c == 'e' || c == 'E') && exponentDigits(k) >= 0) {
                end = digits(exponentDigits(k));
                part = Exponent;
            } else if (part == Whole && c == 'r' && blanks(k + 1) < m_end && isHexDigit(m_s[blanks(k + 1)])) {
                end = hexDigits(blanks(k + 1));
                part = Bits;
            } else {
                break;
            }
        }
        paint(i, end, Style::Number);
        return end;
    }

    int sectionIndex() const { return m_state.depth / 2 - 1; }

    // `|` or `|:`, in program text or in a format.
    int bar(int i, Style style)
    {
        if (i + 1 < m_end && m_s[i + 1] == ':') {
            paint(i, i + 2, style);
            report(Structure::BarColon, i, i + 2);
            return i + 2;
        }
        paint(i, i + 1, style);
        report(Structure::Bar, i, i + 1);
        return i + 1;
    }

    // A `\` that ends the line joins it to the next one; elsewhere it is
    // no symbol.
    int backslash(int i)
    {
        paint(i, i + 1, i == m_end - 1 ? Style::Default : Style::Error);
        return i + 1;
    }

    int codeToken(int i)
    {
        const std::uint8_t c = m_s[i];
        const CharClass cls = Classes.of[c];
        if (cls == CBlank) {
            const int j = blanks(i + 1);
            paint(i, j, Style::Default);
            return j;
        }
        if (cls == CUpper)
            return capitalRun(i);
        if (cls == CApostrophe)
            return quotedWord(i);
        if (cls == CHash)
            return openComment(i, i + 1, ModeCommentHash);
        m_state.prev = PrevNone;
        switch (cls) {
        case CLower:
            return identifier(i);
        case CDigit:
            return number(i);
        case CDot:
            if (i + 1 < m_end && isDigit(m_s[i + 1]))
                return number(i);
            if (i + 1 < m_end && m_s[i + 1] == '.') {
                // The bounds symbol `..`: its second point starts no number.
                paint(i, i + 2, Style::Operator);
                return i + 2;
            }
            paint(i, i + 1, Style::Operator);
            return i + 1;
        case CQuote:
            return stringBody(i + 1, i);
        case CDollar:
            if (m_state.depth == MaxDepth) {
                paint(i, i + 1, Style::Error);
                return i + 1;
            }
            ++m_state.depth;
            paint(i, i + 1, Style::Format);
            report(Structure::FormatOpen, i, i + 1);
            reportDepth(i + 1);
            return i + 1;
        case COpen:
            paint(i, i + 1, Style::Bracket);
            report(openToken(c), i, i + 1);
            if (m_state.depth > 0 && m_state.parens[sectionIndex()] < MaxParens)
                ++m_state.parens[sectionIndex()];
            return i + 1;
        case CClose:
            report(closeToken(c), i, i + 1);
            if (m_state.depth > 0) {
                int& open = m_state.parens[sectionIndex()];
                if (open == 1) {
                    // The bracket that ends the code of a format item.
                    open = 0;
                    --m_state.depth;
                    paint(i, i + 1, Style::Format);
                    reportDepth(i + 1);
                    return i + 1;
                }
                --open;
            }
            paint(i, i + 1, Style::Bracket);
            return i + 1;
        case CBar:
            return bar(i, Style::Bracket);
        case COperator: {
            int j = i + 1;
            while (j < m_end && Classes.of[m_s[j]] == COperator)
                ++j;
            paint(i, j, Style::Operator);
            return j;
        }
        case CBackslash:
            return backslash(i);
        default:
            paint(i, i + 1, Style::Error);
            return i + 1;
        }
    }

    // Inside a format text, lower-case letters are format items and digits
    // replicators; a bracket after n, f, g or h opens program text, which
    // lasts to its partner.
    int formatToken(int i)
    {
        const std::uint8_t c = m_s[i];
        const CharClass cls = Classes.of[c];
        if (cls == CBlank) {
            const int j = blanks(i + 1);
            paint(i, j, Style::Format);
            return j;
        }
        if (cls == CUpper)
            return capitalRun(i);
        if (cls == CApostrophe)
            return quotedWord(i);
        if (cls == CHash)
            return openComment(i, i + 1, ModeCommentHash);
        const bool codeItem = m_state.prev == PrevCodeItem;
        m_state.prev = PrevNone;
        switch (cls) {
        case CLower:
            if (c == 'n' || c == 'f' || c == 'g' || c == 'h')
                m_state.prev = PrevCodeItem;
            paint(i, i + 1, Style::Format);
            return i + 1;
        case CQuote:
            return stringBody(i + 1, i);
        case CDollar:
            --m_state.depth;
            paint(i, i + 1, Style::Format);
            report(Structure::FormatClose, i, i + 1);
            reportDepth(i + 1);
            return i + 1;
        case COpen:
            paint(i, i + 1, Style::Format);
            report(openToken(c), i, i + 1);
            if (c == '(' && codeItem && m_state.depth < MaxDepth) {
                ++m_state.depth;
                m_state.parens[sectionIndex()] = 1;
                reportDepth(i + 1);
            }
            return i + 1;
        case CClose:
            paint(i, i + 1, Style::Format);
            report(closeToken(c), i, i + 1);
            return i + 1;
        case CBar:
            return bar(i, Style::Format);
        case CBackslash:
            return backslash(i);
        case COther:
            paint(i, i + 1, Style::Error);
            return i + 1;
        default:
            paint(i, i + 1, Style::Format);
            return i + 1;
        }
    }

    const std::uint8_t* m_s;
    int m_length;
    int m_end = 0;  // where the line end starts
    bool m_joined = false;
    std::uint8_t* m_styles;
    StructureSink* m_sink;
    State& m_state;
    // Whether the comment the line started in is still open.
    bool m_commentGoesOn = false;
    bool m_closedCommentHere = false;  // a comment from the lines before ended in this line
    int m_fold = 0;     // fold regions opened minus closed so far in the line
    int m_foldMin = 0;  // the lowest m_fold has been
};

}  // namespace

LineResult lexLine(QByteArrayView line, int startState, std::uint8_t* styles, StructureSink* tokens)
{
    State state = State::decode(startState);
    LineResult result = Lexer(line, styles, tokens, state).run();
    result.endState = state.encode();
    return result;
}

void lexText(QByteArrayView text, std::uint8_t* styles)
{
    State state = State::decode(TextStartState);
    const qsizetype n = text.size();
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end < n)
            end += text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1;
        Lexer(text.sliced(start, end - start), styles + start, nullptr, state).run();
        start = end;
    }
}

int formatDepthOf(int state)
{
    return State::decode(state).depth;
}

Context contextOf(int state)
{
    const State s = State::decode(state);
    switch (s.mode) {
    case ModeCommentCo:
    case ModeCommentWord:
    case ModeCommentHash:
        return Context::Comment;
    case ModePragmatPr:
    case ModePragmatWord:
        return Context::Pragmat;
    case ModeString:
        return Context::String;
    default:
        return s.depth > 0 ? Context::Format : Context::Code;
    }
}

}  // namespace a68
