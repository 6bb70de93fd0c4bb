// Modes read from tokens by the declarer's grammar, and the few coercions
// an operand undergoes.
#include "text/a68modes.h"

#include "text/a68modesreader.h"
#include "text/a68prelude.h"
#include "text/a68tokens.h"

#include <QByteArrayList>
#include <algorithm>
#include <set>

namespace a68 {

// Stands for a mode that could not be read. Because it is an object and not null, declarer() and
// its callers can look at the result's kind without a null test, and all failures share the one
// instance.
ModePtr unknownMode()
{
    static const ModePtr unknown = std::make_shared<Mode>();
    return unknown;
}

// length counts the size words: 0 for none, 2 for LONG LONG, -1 for SHORT.
ModePtr plainMode(QByteArrayView name, int length)
{
    auto m = std::make_shared<Mode>();
    m->kind = Mode::Kind::Plain;
    m->name = name.toByteArray();
    m->length = length;
    return m;
}

ModePtr refMode(ModePtr of)
{
    auto m = std::make_shared<Mode>();
    m->kind = Mode::Kind::Ref;
    m->of = std::move(of);
    return m;
}

ModePtr rowMode(ModePtr of, int dimensions)
{
    auto m = std::make_shared<Mode>();
    m->kind = Mode::Kind::Row;
    m->of = std::move(of);
    m->dimensions = dimensions;
    return m;
}

ModePtr procMode(std::vector<ModePtr> parameters, ModePtr result)
{
    auto m = std::make_shared<Mode>();
    m->kind = Mode::Kind::Proc;
    m->parameters = std::move(parameters);
    m->result = std::move(result);
    return m;
}

namespace {

// A complex number is built as an ordinary structure, so sameMode() finds COMPL equal to a
// declared STRUCT (REAL re, im). The length goes to both fields: LONG COMPL has two LONG REAL
// parts.
ModePtr complexMode(int length)
{
    auto m = std::make_shared<Mode>();
    m->kind = Mode::Kind::Struct;
    m->fields = {{"re", plainMode("REAL", length)}, {"im", plainMode("REAL", length)}};
    return m;
}

}  // namespace

// Gives null, not unknownMode(), for a word that is not a prelude mode, so the caller can tell the
// two apart and choose its own fallback.
ModePtr preludeMode(QByteArrayView name)
{
    if (name == "STRING") {
        auto m = std::make_shared<Mode>(*rowMode(plainMode("CHAR")));
        m->flexible = true;
        return m;
    }
    if (name == "COMPL" || name == "COMPLEX")
        return complexMode(0);
    // DOUBLE and QUAD become REAL with length 1 and 2, which makes them the same modes as LONG
    // REAL and LONG LONG REAL.
    if (name == "DOUBLE")
        return plainMode("REAL", 1);
    if (name == "QUAD")
        return plainMode("REAL", 2);
    static const char* const plain[] = {"INT",    "REAL", "BOOL",    "CHAR", "BITS", "BYTES", "VOID",
                                        "FORMAT", "FILE", "CHANNEL", "SEMA", "PIPE", "SOUND"};
    for (const char* p : plain)
        if (name == p)
            return plainMode(name);
    return nullptr;
}

// ---- Reading a declarer ----

ModePtr ModeReader::declarer()
{
    int length = 0;
    while (word("LONG") || word("SHORT"))
        length += text(m_at++) == "LONG" ? 1 : -1;
    if (word("REF")) {
        ++m_at;
        return refMode(declarer());
    }
    if (word("FLEX")) {
        ++m_at;
        ModePtr row = declarer();
        if (row->kind == Mode::Kind::Row) {
            // The flag is set on a copy because the row may come from m_indicants: FLEX before a
            // user's mode name must not make the declared mode itself flexible. Before anything
            // but a row, FLEX has no effect.
            auto m = std::make_shared<Mode>(*row);
            m->flexible = true;
            return m;
        }
        return row;
    }
    if (isOpen('[') || (isOpen('(') && boundsAhead())) {
        // The bounds are read in a statement of their own because both calls move m_at, and the
        // evaluation order of arguments in one call is not fixed.
        const int dimensions = bounds();
        return rowMode(declarer(), dimensions);
    }
    if (word("STRUCT") && isOpen('(', m_at + 1)) {
        ++m_at;
        auto m = std::make_shared<Mode>();
        m->kind = Mode::Kind::Struct;
        if (m_placed)
            m->packStart = token(m_at).start;
        ++m_at;
        // Kept across the loop, since a mode holds for the names after it until another is given.
        // In `STRUCT (INT a, b, REAL c)`, b is met as an identifier straight after the comma, so
        // no declarer is read and it takes INT as a does.
        ModePtr fieldMode = unknownMode();
        while (m_at < m_tokens.size() && !isClose(')')) {
            if (token(m_at).kind != TokenKind::Identifier)
                fieldMode = declarer();
            // Neither a name nor a comma here means the pack is malformed, perhaps at a token
            // declarer() did not move past. Leaving through skipTo() gives up the whole structure
            // and guarantees the loop ends.
            if (m_at < m_tokens.size() && token(m_at).kind == TokenKind::Identifier)
                m->fields.push_back({text(m_at++), fieldMode});
            else if (m_at < m_tokens.size() && token(m_at).kind != TokenKind::Comma)
                return skipTo(')');
            if (m_at < m_tokens.size() && token(m_at).kind == TokenKind::Comma)
                ++m_at;
        }
        if (m_placed)
            m->packEnd = m_at < m_tokens.size() ? token(m_at).end : -1;
        // If the tokens ran out before the bracket, this puts m_at beyond the token count, so
        // tests of the position must use `<` or `>=`, not equality with the size.
        ++m_at;
        return m;
    }
    if (word("UNION") && isOpen('(', m_at + 1)) {
        m_at += 2;
        auto m = std::make_shared<Mode>();
        m->kind = Mode::Kind::Union;
        while (m_at < m_tokens.size() && !isClose(')')) {
            // Remembers the position so that a round which consumes nothing, neither a declarer
            // nor a comma, is caught below and ends the loop.
            const size_t before = m_at;
            m->members.push_back(declarer());
            if (m_at < m_tokens.size() && token(m_at).kind == TokenKind::Comma)
                ++m_at;
            if (m_at == before)
                return skipTo(')');
        }
        ++m_at;
        return m;
    }
    if (word("PROC")) {
        ++m_at;
        std::vector<ModePtr> parameters;
        if (isOpen('(')) {
            ++m_at;
            while (m_at < m_tokens.size() && !isClose(')')) {
                const size_t before = m_at;
                parameters.push_back(declarer());
                // A routine's parameters may be named (`PROC (INT a) INT`).
                while (m_at < m_tokens.size() && token(m_at).kind == TokenKind::Identifier)
                    ++m_at;
                if (m_at < m_tokens.size() && token(m_at).kind == TokenKind::Comma)
                    ++m_at;
                if (m_at == before)
                    return skipTo(')');
            }
            ++m_at;
        }
        return procMode(std::move(parameters), declarer());
    }
    if (m_at >= m_tokens.size() || token(m_at).kind != TokenKind::Bold)
        return unknownMode();
    const QByteArray name = text(m_at++);
    // The size words count only before these names and the complex ones; before any other word the
    // length is dropped. This comes before the lookup of user modes.
    if (length != 0 && (name == "INT" || name == "REAL" || name == "BITS" || name == "BYTES"))
        return plainMode(name, length);
    if (length != 0 && (name == "COMPL" || name == "COMPLEX"))
        return complexMode(length);
    // The program's own modes are asked first, so a declaration there hides a prelude mode of the
    // same name.
    if (m_indicants)
        if (ModePtr m = m_indicants(name))
            return m;
    if (ModePtr m = preludeMode(name))
        return m;
    return unknownMode();
}

bool ModeReader::word(const char* w) const
{
    return m_at < m_tokens.size() && m_tokens[m_at].kind == TokenKind::Bold && text(m_at) == w;
}

// An `at` of size_t(-1) means the current position. Any other value lets the caller peek ahead, as
// STRUCT and UNION do for the bracket after them.
bool ModeReader::isOpen(char bracket, size_t at) const
{
    at = at == size_t(-1) ? m_at : at;
    return at < m_tokens.size() && m_tokens[at].kind == TokenKind::Open && m_tokens[at].bracket == bracket;
}

bool ModeReader::isClose(char bracket) const
{
    return m_at < m_tokens.size() && m_tokens[m_at].kind == TokenKind::Close && m_tokens[m_at].bracket == bracket;
}

// Round brackets that hold bounds: a `:` at their own level.
bool ModeReader::boundsAhead() const
{
    int depth = 0;
    for (size_t k = m_at; k < m_tokens.size(); ++k) {
        const Token& t = m_tokens[k];
        if (t.kind == TokenKind::Open)
            ++depth;
        else if (t.kind == TokenKind::Close && --depth == 0)
            return false;
        else if (depth == 1 && t.kind == TokenKind::Colon)
            return true;
    }
    return false;
}

// Past a pack of bounds; its dimensions.
int ModeReader::bounds()
{
    int depth = 0, dimensions = 1;
    for (; m_at < m_tokens.size(); ++m_at) {
        const Token& t = m_tokens[m_at];
        if (t.kind == TokenKind::Open)
            ++depth;
        else if (t.kind == TokenKind::Close && --depth == 0) {
            ++m_at;
            break;
        } else if (depth == 1 && t.kind == TokenKind::Comma)
            ++dimensions;
    }
    return dimensions;
}

// Recovers from a malformed pack. The caller is already inside the opening bracket, so the depth
// starts at 1 and nested packs are stepped over whole. An enclosing declarer can then carry on: a
// REF before the pack becomes a REF to the unknown mode.
ModePtr ModeReader::skipTo(char close)
{
    int depth = 1;
    for (; m_at < m_tokens.size(); ++m_at) {
        if (m_tokens[m_at].kind == TokenKind::Open)
            ++depth;
        else if (m_tokens[m_at].kind == TokenKind::Close && --depth == 0 && m_tokens[m_at].bracket == close) {
            ++m_at;
            break;
        }
    }
    return unknownMode();
}

QByteArray ModeReader::text(size_t k) const
{
    return m_textOf(m_tokens[k]);
}

ModePtr parseMode(QByteArrayView text, const IndicantLookup& indicants)
{
    std::vector<Token> tokens;
    std::vector<std::uint8_t> styles;
    lexTokens(text, 0, 0, TextStartState, tokens, styles);
    // Tokens that are not code must go first, because the reader expects neighbours to be
    // adjacent: a comment between STRUCT and its bracket would defeat the peek at m_at + 1.
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(), [](const Token& t) { return !t.isCode(); }),
                 tokens.end());
    const auto textOf = [text](const Token& t) { return tokenText(t, text.sliced(t.start, t.end - t.start)); };
    return ModeReader(tokens, textOf, indicants, false).declarer();
}

// ---- Comparing and coercing ----

namespace {

bool same(const ModePtr& a, const ModePtr& b, std::set<std::pair<const Mode*, const Mode*>>& assumed)
{
    // This comes before the pointer test below so that the shared unknown mode does not equal even
    // itself: two unreadable modes are not evidence of a match.
    if (!a || !b || a->isUnknown() || b->isUnknown())
        return false;
    if (a == b)
        return true;
    if (a->kind != b->kind)
        return false;
    // Recursive modes (a STRUCT with a REF to itself): a pair met again is
    // taken as the same.
    if (!assumed.insert({a.get(), b.get()}).second)
        return true;
    switch (a->kind) {
    case Mode::Kind::Unknown: return false;
    case Mode::Kind::Plain: return a->name == b->name && a->length == b->length;
    case Mode::Kind::Ref: return same(a->of, b->of, assumed);
    // Flexibility is left out of the comparison, so FLEX [] INT and [] INT count as the same.
    case Mode::Kind::Row: return a->dimensions == b->dimensions && same(a->of, b->of, assumed);
    case Mode::Kind::Struct:
        // Field names and their order are part of the mode: STRUCT (INT a, b) differs from STRUCT
        // (INT b, a).
        if (a->fields.size() != b->fields.size())
            return false;
        for (size_t f = 0; f < a->fields.size(); ++f)
            if (a->fields[f].name != b->fields[f].name || !same(a->fields[f].mode, b->fields[f].mode, assumed))
                return false;
        return true;
    case Mode::Kind::Union: {
        // The same members in any order.
        if (a->members.size() != b->members.size())
            return false;
        for (const ModePtr& m : a->members) {
            bool found = false;
            for (const ModePtr& n : b->members)
                found = found || same(m, n, assumed);
            if (!found)
                return false;
        }
        return true;
    }
    case Mode::Kind::Proc:
        if (a->parameters.size() != b->parameters.size() || !same(a->result, b->result, assumed))
            return false;
        for (size_t p = 0; p < a->parameters.size(); ++p)
            if (!same(a->parameters[p], b->parameters[p], assumed))
                return false;
        return true;
    }
    return false;
}

// Tests only that there are no parameters, whatever the result: PROC INT passes as well as PROC
// VOID. Such a procedure can be called without arguments, which is what deproceduring does.
bool isVoidProc(const ModePtr& m)
{
    return m && m->kind == Mode::Kind::Proc && m->parameters.empty();
}

}  // namespace

// Each comparison starts with an empty set, so pairs assumed equal in one never affect another.
bool sameMode(const ModePtr& a, const ModePtr& b)
{
    std::set<std::pair<const Mode*, const Mode*>> assumed;
    return same(a, b, assumed);
}

namespace {

// The mode after one step of dereferencing or deproceduring, or none.
ModePtr firmStep(const ModePtr& m)
{
    if (m->kind == Mode::Kind::Ref)
        return m->of;
    if (isVoidProc(m))
        return m->result;
    return nullptr;
}

}  // namespace

// Strips references and parameterless procedures until neither is left: PROC REF INT goes to REF
// INT, then to INT. Null gives the unknown mode.
ModePtr weakest(const ModePtr& mode)
{
    ModePtr m = mode;
    // The bound is needed because a recursive mode may lead back to itself through REF or PROC,
    // and the chain would then have no end.
    for (int guard = 0; m && guard < 32; ++guard) {
        ModePtr next = firmStep(m);
        if (!next)
            break;
        m = std::move(next);
    }
    return m ? m : unknownMode();
}

// Tries `from` itself before any step, so an exact match needs no coercion. REF INT fits UNION
// (INT, REAL): it matches no member as it stands, but after one step INT does. There is no
// widening, so INT does not fit REAL.
bool firmlyFits(const ModePtr& from, const ModePtr& to)
{
    if (!from || !to || from->isUnknown() || to->isUnknown())
        return false;
    // Each step of dereferencing or deproceduring, then uniting.
    ModePtr m = from;
    for (int guard = 0; m && guard < 32; ++guard) {
        if (sameMode(m, to))
            return true;
        if (to->kind == Mode::Kind::Union)
            for (const ModePtr& member : to->members)
                if (sameMode(m, member))
                    return true;
        m = firmStep(m);
    }
    return false;
}

QByteArray modeText(const ModePtr& mode)
{
    if (!mode || mode->isUnknown())
        return "?";
    switch (mode->kind) {
    case Mode::Kind::Unknown: return "?";
    case Mode::Kind::Plain: {
        QByteArray out;
        // At most one of the two loops runs, depending on the sign: 2 writes LONG twice, -1 writes
        // SHORT once.
        for (int l = 0; l < mode->length; ++l)
            out += "LONG ";
        for (int l = 0; l > mode->length; --l)
            out += "SHORT ";
        return out + mode->name;
    }
    case Mode::Kind::Ref: return "REF " + modeText(mode->of);
    case Mode::Kind::Row:
        // One comma fewer than the dimensions, so two give `[,]`. The bounds themselves are not
        // kept in the mode and cannot be shown.
        return (mode->flexible ? "FLEX [" : "[") + QByteArray(mode->dimensions - 1, ',') + "] " + modeText(mode->of);
    case Mode::Kind::Struct: {
        QByteArrayList fields;
        // Every field is written with its own mode, so STRUCT (INT a, b) reads back as STRUCT (INT
        // a, INT b).
        for (const Mode::Field& f : mode->fields)
            fields << modeText(f.mode) + ' ' + f.name;
        return "STRUCT (" + fields.join(", ") + ")";
    }
    case Mode::Kind::Union: {
        QByteArrayList members;
        for (const ModePtr& m : mode->members)
            members << modeText(m);
        return "UNION (" + members.join(", ") + ")";
    }
    case Mode::Kind::Proc: {
        QByteArrayList parameters;
        for (const ModePtr& m : mode->parameters)
            parameters << modeText(m);
        // Without parameters the brackets are left out too, giving `PROC VOID` rather than `PROC
        // () VOID`.
        return "PROC " + (parameters.isEmpty() ? QByteArray() : "(" + parameters.join(", ") + ") ")
               + modeText(mode->result);
    }
    }
    return "?";
}

}  // namespace a68
