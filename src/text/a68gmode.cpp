// The mode reader: a small recursive descent over bold words, field names
// and brackets. a68g shortens a mode past 80 characters to "..", which reads
// as a plain mode of that name and is never taken for a program's mode.
#include "text/a68gmode.h"

#include <algorithm>

namespace {

// Reads the text of a mode into a tree and writes trees back as text, with a program's own mode
// names in place of modes spelt out in full. Reader builds the tree from one token of lookahead;
// spell does the reverse, and with unions sorted it gives a key under which equal modes meet.
// A68gModeNames reads the declarations, expands the names inside them and keeps the keys of the
// structured ones. Its write functions look a mode up by key, outermost first, and go into the
// parts when no name fits.
struct Token {
    // Other is a single character such as a digit or ':', which only the bounds of a row may hold;
    // anywhere else it ends or fails the mode.
    enum Kind { Word, Name, Open, Close, OpenSquare, CloseSquare, Comma, Other, End };
    Kind kind = End;
    QByteArrayView text;
    qsizetype start = 0;
    qsizetype end = 0;
};

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each choice is made on m_next alone and nothing is put back, so after a failed read the tokens
// before the failure are gone. The text is only viewed, while the modes built from it hold copies
// of their words.
class Reader {
public:
    explicit Reader(QByteArrayView text) : m_text(text) { m_next = scan(0); }

    // On success m_next is the first token after the mode, which is what list() and structure()
    // test next. Prefixes recurse, so "REF [] INT" is a Ref holding a Row holding a Plain. Each
    // level adds one to depth: 64 REFs before INT are read, 65 are not.
    std::optional<A68gMode> mode(int depth = 0)
    {
        // Deeper than any mode a program writes: text that nests without
        // end is no mode.
        if (depth > 64)
            return std::nullopt;
        const Token t = m_next;
        if (t.kind == Token::OpenSquare) {
            advance();
            int commas = 0;
            // Brackets open inside the bounds, so that a comma within a call there adds no
            // dimension: "[1 : f(a, b), 1 : 3] INT" has one comma at level 0 and gives 2
            // dimensions.
            int nested = 0;
            // Bounds, if any, are skipped: only the dimensions count.
            while (m_next.kind != Token::End && !(m_next.kind == Token::CloseSquare && nested == 0)) {
                if (m_next.kind == Token::Comma && nested == 0)
                    ++commas;
                else if (m_next.kind == Token::OpenSquare || m_next.kind == Token::Open)
                    ++nested;
                else if (m_next.kind == Token::CloseSquare || m_next.kind == Token::Close)
                    --nested;
                advance();
            }
            // The loop also stops at the end of the text, where the bracket was never closed.
            if (m_next.kind != Token::CloseSquare)
                return std::nullopt;
            advance();
            return wrap(A68gMode::Kind::Row, depth, commas + 1);
        }
        if (t.kind != Token::Word)
            return std::nullopt;
        if (t.text == "REF")
            return advance(), wrap(A68gMode::Kind::Ref, depth);
        if (t.text == "FLEX")
            return advance(), wrap(A68gMode::Kind::Flex, depth);
        if (t.text == "PROC") {
            advance();
            A68gMode proc;
            proc.kind = A68gMode::Kind::Proc;
            if (m_next.kind == Token::Open) {
                advance();
                if (!list(proc.parts, depth))
                    return std::nullopt;
            }
            std::optional<A68gMode> result = mode(depth + 1);
            if (!result)
                return std::nullopt;
            // The result is the last part, after any parameters, and spell relies on that: "PROC
            // (INT, REAL) BOOL" holds INT, REAL, BOOL, and "PROC VOID" holds VOID alone.
            proc.parts.push_back(std::move(*result));
            return proc;
        }
        if (t.text == "STRUCT")
            return advance(), structure(depth);
        if (t.text == "UNION") {
            advance();
            A68gMode u;
            u.kind = A68gMode::Kind::Union;
            if (m_next.kind != Token::Open)
                return std::nullopt;
            advance();
            if (!list(u.parts, depth))
                return std::nullopt;
            return u;
        }
        A68gMode plain;
        plain.kind = A68gMode::Kind::Plain;
        // m_next is still the token copied into t, so a first LONG is gathered here too. "LONG
        // LONG REAL" becomes one word, and a LONG with no word after it fails below.
        while (m_next.kind == Token::Word && (m_next.text == "LONG" || m_next.text == "SHORT")) {
            plain.word += m_next.text.toByteArray() + ' ';
            advance();
        }
        if (m_next.kind != Token::Word)
            return std::nullopt;
        plain.word += m_next.text.toByteArray();
        // The program's COMPL is a68g's COMPLEX.
        if (plain.word.endsWith("COMPL"))
            plain.word += "EX";
        advance();
        return plain;
    }

    // Where the last token read ended.
    qsizetype end() const { return m_last; }

private:
    // The prefix has been consumed by the caller; the mode after it becomes the only part.
    std::optional<A68gMode> wrap(A68gMode::Kind kind, int depth, int dimensions = 0)
    {
        std::optional<A68gMode> sub = mode(depth + 1);
        if (!sub)
            return std::nullopt;
        A68gMode m;
        m.kind = kind;
        m.dimensions = dimensions;
        m.parts.push_back(std::move(*sub));
        return m;
    }

    // Modes separated by commas, up to the closing bracket.
    bool list(std::vector<A68gMode>& into, int depth)
    {
        // The opening bracket is already consumed. An empty list or a comma before the closing
        // bracket fails, because mode() then meets the bracket where it needs a word.
        while (true) {
            std::optional<A68gMode> m = mode(depth + 1);
            if (!m)
                return false;
            into.push_back(std::move(*m));
            if (m_next.kind == Token::Comma) {
                advance();
                continue;
            }
            if (m_next.kind != Token::Close)
                return false;
            advance();
            return true;
        }
    }

    // "(MODE name, name, MODE name)": a name alone has the mode before it.
    std::optional<A68gMode> structure(int depth)
    {
        A68gMode s;
        s.kind = A68gMode::Kind::Struct;
        if (m_next.kind != Token::Open)
            return std::nullopt;
        advance();
        while (true) {
            // "(REAL x, y)" gives the parts REAL, REAL and the fields x, y. A name in first place
            // has no mode to repeat, so it goes to mode() and fails.
            if (m_next.kind == Token::Name && !s.parts.empty()) {
                s.parts.push_back(s.parts.back());
            } else {
                std::optional<A68gMode> m = mode(depth + 1);
                if (!m)
                    return std::nullopt;
                s.parts.push_back(std::move(*m));
            }
            if (m_next.kind != Token::Name)
                return std::nullopt;
            // One part and one field are added per round; spell indexes both lists with the same
            // number, so they must stay equally long.
            s.fields.push_back(m_next.text.toByteArray());
            advance();
            if (m_next.kind == Token::Comma) {
                advance();
                continue;
            }
            if (m_next.kind != Token::Close)
                return std::nullopt;
            advance();
            return s;
        }
    }

    void advance()
    {
        // Saved before the lookahead is replaced. At the end of the text scan returns End again,
        // so further calls change nothing.
        m_last = m_next.end;
        m_next = scan(m_next.end);
    }

    Token scan(qsizetype at) const
    {
        // Only spaces separate tokens; a tab or a line end becomes Other.
        while (at < m_text.size() && m_text[at] == ' ')
            ++at;
        Token t;
        t.start = at;
        if (at >= m_text.size()) {
            t.kind = Token::End;
            t.end = at;
            return t;
        }
        const char c = m_text[at];
        qsizetype end = at + 1;
        if (c == '(')
            t.kind = Token::Open;
        else if (c == ')')
            t.kind = Token::Close;
        else if (c == '[')
            t.kind = Token::OpenSquare;
        else if (c == ']')
            t.kind = Token::CloseSquare;
        else if (c == ',')
            t.kind = Token::Comma;
        else if (isUpper(c) || (c == '.' && at + 1 < m_text.size() && m_text[at + 1] == '.')) {
            t.kind = Token::Word;
            while (end < m_text.size() && (isUpper(m_text[end]) || isDigit(m_text[end]) || m_text[end] == '_' ||
                                           m_text[end] == '.'))
                ++end;
        } else if (isLower(c)) {
            t.kind = Token::Name;
            while (end < m_text.size() && (isLower(m_text[end]) || isDigit(m_text[end]) || m_text[end] == '_'))
                ++end;
        } else {
            t.kind = Token::Other;
        }
        t.end = end;
        t.text = m_text.sliced(at, end - at);
        return t;
    }

    QByteArrayView m_text;
    Token m_next;
    // The end of the last token consumed, not of the lookahead, so what follows the mode is not
    // counted: 7 for "REF INT x".
    qsizetype m_last = 0;
};

QByteArray spell(const A68gMode& m, bool sortUnions)
{
    switch (m.kind) {
    case A68gMode::Kind::Plain: return m.word;
    case A68gMode::Kind::Ref: return "REF " + spell(m.parts[0], sortUnions);
    case A68gMode::Kind::Flex: return "FLEX " + spell(m.parts[0], sortUnions);
    // One dimension gives "[] ", three give "[,,] "; dimensions must be at least 1 here.
    case A68gMode::Kind::Row: return '[' + QByteArray(m.dimensions - 1, ',') + "] " + spell(m.parts[0], sortUnions);
    case A68gMode::Kind::Proc: {
        QByteArray out = "PROC ";
        if (m.parts.size() > 1) {
            out += '(';
            for (size_t i = 0; i + 1 < m.parts.size(); ++i)
                out += (i ? ", " : "") + spell(m.parts[i], sortUnions);
            out += ") ";
        }
        return out + spell(m.parts.back(), sortUnions);
    }
    case A68gMode::Kind::Struct: {
        QByteArray out = "STRUCT (";
        for (size_t i = 0; i < m.parts.size(); ++i)
            out += (i ? ", " : "") + spell(m.parts[i], sortUnions) + ' ' + m.fields[i];
        return out + ')';
    }
    case A68gMode::Kind::Union: {
        std::vector<QByteArray> parts;
        for (const A68gMode& p : m.parts)
            parts.push_back(spell(p, sortUnions));
        // The members are sorted by their spelling, in which inner unions are already sorted, so
        // "UNION (REAL, INT)" and "UNION (INT, REAL)" get the same text.
        if (sortUnions)
            std::sort(parts.begin(), parts.end());
        QByteArray out = "UNION (";
        for (size_t i = 0; i < parts.size(); ++i)
            out += (i ? ", " : "") + parts[i];
        return out + ')';
    }
    }
    return {};
}

// The same mode, written the same way whatever order its unions were
// written in.
QByteArray keyOf(const A68gMode& m) { return spell(m, true); }

// `m` with the names of other modes replaced by what they stand for; a
// name being replaced already, further out, is SELF.
A68gMode resolved(const A68gMode& m, const QHash<QByteArray, A68gMode>& modes, std::vector<QByteArray>& open)
{
    if (m.kind == A68gMode::Kind::Plain) {
        const auto found = modes.constFind(m.word);
        if (found == modes.cend())
            return m;
        // Stops the endless expansion of a recursive mode: within NODE, "STRUCT (INT v, REF NODE
        // next)" becomes "STRUCT (INT v, REF SELF next)". Past 32 open names, a further one is cut
        // off as SELF too.
        if (std::find(open.begin(), open.end(), m.word) != open.end() || open.size() > 32) {
            A68gMode self;
            self.word = "SELF";
            return self;
        }
        open.push_back(m.word);
        A68gMode r = resolved(*found, modes, open);
        // Closed again so that a second use of the name beside this one is expanded as well, not
        // taken for recursion.
        open.pop_back();
        return r;
    }
    A68gMode r = m;
    for (A68gMode& p : r.parts)
        p = resolved(p, modes, open);
    return r;
}

}  // namespace

std::optional<A68gMode> readA68gMode(QByteArrayView text, qsizetype* end)
{
    Reader reader(text);
    std::optional<A68gMode> m = reader.mode();
    // Set only on success. Text after the mode is no failure here; a caller that needs the whole
    // text read compares this with its size.
    if (m && end)
        *end = reader.end();
    return m;
}

QByteArray spellA68gMode(const A68gMode& mode)
{
    return spell(mode, false);
}

A68gModeNames::A68gModeNames(const std::vector<std::pair<QByteArray, QByteArray>>& declarations)
{
    // All definitions are read before any is expanded, since one may name a mode declared after
    // it. Of several readable definitions of a name the first counts.
    QHash<QByteArray, A68gMode> modes;
    for (const auto& [name, definition] : declarations) {
        qsizetype end = 0;
        const std::optional<A68gMode> m = readA68gMode(definition, &end);
        if (m && !modes.contains(name))
            modes.insert(name, *m);
    }
    for (const auto& [name, definition] : declarations) {
        const auto found = modes.constFind(name);
        if (found == modes.cend())
            continue;
        // The name itself starts out open, so its first mention inside its own definition is
        // already SELF.
        std::vector<QByteArray> open{name};
        const A68gMode full = resolved(*found, modes, open);
        // When two names stand for the same mode, the one declared first is kept.
        if (full.isStructured() && !m_names.contains(keyOf(full)))
            m_names.insert(keyOf(full), name);
    }
}

QByteArray A68gModeNames::write(const A68gMode& mode) const
{
    if (mode.isStructured()) {
        // The mode is looked up as it stands, while the stored keys have declared names expanded.
        const auto found = m_names.constFind(keyOf(mode));
        if (found != m_names.cend())
            return *found;
    }
    if (mode.kind == A68gMode::Kind::Plain)
        return mode.word;
    // The parts written with their names, then spelt as a68g spells them.
    A68gMode named = mode;
    // Each part is replaced by a word holding its finished text. If "STRUCT (REAL x, REAL y)" is
    // stored as VEC, "REF STRUCT (REAL x, REAL y)" comes out as "REF VEC".
    for (A68gMode& p : named.parts) {
        A68gMode word;
        word.word = write(p);
        p = std::move(word);
    }
    return spell(named, false);
}

QByteArray A68gModeNames::write(QByteArrayView a68gSpelling) const
{
    const QByteArrayView text = a68gSpelling.trimmed();
    qsizetype end = 0;
    const std::optional<A68gMode> m = readA68gMode(text, &end);
    // "INT x" reads as INT but ends at 3 of 5, so the trimmed text is returned whole and the rest
    // is not lost.
    if (!m || end != text.size())
        return text.toByteArray();
    return write(*m);
}
