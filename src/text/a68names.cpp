// The name analysis: one pass over the analysed text's tokens with a stack
// of open constructs that opens and closes ranges and records declarations
// where a unit starts. The pass is cut at the pieces of the analysed text:
// its state where each piece starts is kept, so that after an edit the
// pass goes again from the piece before the edit, and stops at the first
// piece after it whose start state comes out as it was.
#include "text/a68names.h"

#include "text/a68prelude.h"
#include "text/analysedtext.h"
#include "text/nameparse.h"
#include "text/textchunk.h"

#include <QElapsedTimer>
#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

namespace a68 {

namespace {

bool isBoldKind(NameKind k)
{
    return k == NameKind::Mode || k == NameKind::Operator || k == NameKind::Priority;
}

// A defining operator written with its `=` (`OP +=(INT a, b)`): a68g reads
// the symbol without the `=`, then the `=`.
bool endsInEquals(const Token& t, QByteArrayView bytes)
{
    return t.kind == TokenKind::OperatorSymbol && bytes.size() > 1 && bytes.back() == '=';
}

}  // namespace

// The program text's tokens from a place on, across the pieces, each with
// its bytes (a copy of its piece's text, so that the views stay valid
// whatever the source does).
class TokenReader {
public:
    TokenReader(const AnalysedText& text, qsizetype from) : m_text(text), m_from(from)
    {
        m_next = text.chunkAt(from);
    }

    // The i-th token from where reading started, or nullptr past the
    // text's end. A token used counts toward how far the reading looked.
    const Token* get(qsizetype i, bool use = true)
    {
        if (i < m_base)
            return nullptr;  // let go of: nothing looks that far back
        while (i - m_base >= qsizetype(m_tokens.size()))
            if (!load()) {
                // Looked to the text's end: an edit anywhere on may give it more.
                if (use)
                    m_reach = m_text.size();
                return nullptr;
            }
        const Token& t = m_tokens[size_t(i - m_base)];
        if (use)
            m_reach = std::max(m_reach, t.end);
        return &t;
    }
    QByteArrayView bytes(qsizetype i)
    {
        const Token* t = get(i);
        return t ? QByteArrayView(m_bytes[size_t(i - m_base)], t->end - t->start) : QByteArrayView();
    }
    qsizetype reach() const { return m_reach; }
    void resetReach(qsizetype to) { m_reach = to; }
    // The tokens well before i are not asked for again (the parser looks
    // back a token or two at the most).
    void dropBefore(qsizetype i)
    {
        const qsizetype n = i - KeptBehind - m_base;
        if (n < 4096)
            return;
        m_tokens.erase(m_tokens.begin(), m_tokens.begin() + n);
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + n);
        m_base += n;
        while (m_copies.size() > 1 && m_copyFirst[1] <= m_base) {
            m_copies.pop_front();
            m_copyFirst.pop_front();
        }
    }

private:
    static constexpr qsizetype KeptBehind = 64;

    bool load()
    {
        if (m_next >= m_text.chunkCount())
            return false;
        const int k = m_next++;
        const qsizetype start = m_text.chunkStart(k);
        const std::vector<StoredToken>& tokens = m_text.chunkTokens(k);
        m_copies.push_back(m_text.bytes(start, m_text.chunk(k).length).toByteArray());
        m_copyFirst.push_back(m_base + qsizetype(m_tokens.size()));
        const char* base = m_copies.back().constData();
        for (const StoredToken& s : tokens) {
            if (s.kind >= TokenKind::Format || start + s.start < m_from)
                continue;
            m_tokens.push_back(m_text.tokenOf(k, s));
            m_bytes.push_back(base + s.start);
        }
        return true;
    }

    const AnalysedText& m_text;
    qsizetype m_from;
    int m_next = 0;
    qsizetype m_base = 0;  // the number of m_tokens[0]
    std::vector<Token> m_tokens;
    std::vector<const char*> m_bytes;
    std::deque<QByteArray> m_copies;
    std::deque<qsizetype> m_copyFirst;
    qsizetype m_reach = 0;
};

// One pass over the tokens; see the file's comment in a68names.h.
class NameParser {
public:
    NameParser(const NameAnalysis& analysis, TokenReader& reader) : m(analysis), r(reader) {}

    void load(const ParseState& state, qsizetype base);
    ParseState save(qsizetype base) const;
    // Whether a piece may end before the next token: nothing half read
    // waits for what comes after it.
    bool quiet() const { return pendingRoutine < 0; }
    // The next token, without reading it, or nullptr at the text's end.
    const Token* next() { return r.get(i, false); }
    // Where the last token read ends (or reading started).
    qsizetype consumedEnd()
    {
        const Token* t = i > 0 ? r.get(i - 1, false) : nullptr;
        return t ? t->end : m_readFrom;
    }
    void readingFrom(qsizetype position) { m_readFrom = position; }
    // Reads on from the next token.
    void step();
    // The text's end.
    void finish(qsizetype end);
    // Where what the pass finds goes: a piece's names, positions from base.
    void target(PieceNames* out, qsizetype base)
    {
        m_out = out;
        m_outBase = base;
    }
    void startText();

    std::vector<OpenConstruct> frames;
    std::vector<RangeId> openRanges;
    bool unitStart = true;
    qsizetype i = 0;

private:
    TokenKind kind(qsizetype k)
    {
        const Token* t = r.get(k);
        return t ? t->kind : TokenKind::Other;
    }
    bool exists(qsizetype k) { return r.get(k) != nullptr; }
    const Token& tok(qsizetype k) { return *r.get(k); }
    QByteArrayView word(qsizetype k) { return r.bytes(k); }
    bool isBold(qsizetype k, BoldWord w)
    {
        const Token* t = r.get(k);
        return t && t->kind == TokenKind::Bold && t->word == w;
    }
    bool isOpen(qsizetype k, char b)
    {
        const Token* t = r.get(k);
        return t && t->kind == TokenKind::Open && t->bracket == b;
    }
    bool isClose(qsizetype k, char b)
    {
        const Token* t = r.get(k);
        return t && t->kind == TokenKind::Close && t->bracket == b;
    }
    Structure structure(qsizetype k)
    {
        const Token* t = r.get(k);
        return t ? t->structure : Structure::None;
    }
    bool isModeIndicant(qsizetype k);
    bool isOperatorWord(qsizetype k);

    void openRange(qsizetype start);
    void closeRangesTo(int depth, qsizetype end);
    void push(Frame kind, qsizetype start, bool withRange);
    void closeFrame(size_t frame, qsizetype end);
    // Ends the routine texts whose body the token at k ends.
    void endRoutines(qsizetype k);
    int findFrame(Frame kind) const;
    void partSwitch(Frame kind, qsizetype k, bool nests);
    void loopWord(Structure w, qsizetype k);

    qsizetype skipBalanced(qsizetype k);
    qsizetype declarer(qsizetype k);
    bool isBounds(qsizetype k, qsizetype* after);
    void boundsClauses(qsizetype from, qsizetype to);
    QByteArray modeText(qsizetype from, qsizetype to);
    void recordFields(qsizetype from, qsizetype to);
    bool routineHeader(qsizetype k, qsizetype* next);
    bool conformitySpecifier(qsizetype k, qsizetype* next);
    StoredDeclaration& declare(NameKind kind, qsizetype token, const QByteArray& mode, qsizetype modeAt = -1);
    StoredDeclaration& stored(int d) { return m_out->declarations[size_t(d)]; }
    QByteArray nameText(qsizetype k);
    qsizetype declaration(qsizetype k);
    qsizetype declareList(qsizetype k, NameKind kind, const QByteArray& mode, qsizetype modeAt);
    qsizetype operatorDefinition(qsizetype k, NameKind kind);

    const NameAnalysis& m;
    TokenReader& r;
    PieceNames* m_out = nullptr;
    qsizetype m_outBase = 0;
    qsizetype m_readFrom = 0;
    int pendingRoutine = -1;  // the declaration (in m_out) the next routine text belongs to
};

void NameParser::startText()
{
    frames.clear();
    openRanges.assign(1, 0);  // the whole text's range
    m_out->events.push_back({0, 0, 1});
    OpenConstruct f;
    f.rangeDepth = f.keepDepth = 1;
    frames.push_back(f);
    unitStart = true;
    i = 0;
}

void NameParser::load(const ParseState& state, qsizetype base)
{
    frames = state.frames;
    for (OpenConstruct& f : frames)
        f.listModeStart = f.listModeStart == NoPlace ? -1 : f.listModeStart + base;
    openRanges = state.openRanges;
    unitStart = state.unitStart;
    pendingRoutine = -1;
    i = 0;
}

ParseState NameParser::save(qsizetype base) const
{
    ParseState s;
    s.frames = frames;
    for (OpenConstruct& f : s.frames)
        f.listModeStart = f.listModeStart < 0 ? NoPlace : f.listModeStart - base;
    s.openRanges = openRanges;
    s.unitStart = unitStart;
    return s;
}

bool NameParser::isOperatorWord(qsizetype k)
{
    const Token* t = r.get(k);
    if (!t || t->kind != TokenKind::Bold)
        return false;
    const QByteArrayView w = word(k);
    if (m.declaresOperator(w))
        return true;
    return t->style == Style::PreludeOperator && !m.declaresMode(w);
}

bool NameParser::isModeIndicant(qsizetype k)
{
    const Token* t = r.get(k);
    if (!t || t->kind != TokenKind::Bold)
        return false;
    switch (t->style) {
    case Style::Mode: return true;
    case Style::BoldWord: return !m.declaresOperator(word(k));
    case Style::PreludeOperator: return m.declaresMode(word(k)) && !m.declaresOperator(word(k));
    default: return false;
    }
}

void NameParser::openRange(qsizetype start)
{
    const RangeId id = m.m_nextRange++;
    m_out->events.push_back({int(start - m_outBase), id, 1});
    openRanges.push_back(id);
}

void NameParser::closeRangesTo(int depth, qsizetype end)
{
    while (int(openRanges.size()) > depth && openRanges.size() > 1) {
        m_out->events.push_back({int(end - m_outBase), openRanges.back(), 0});
        openRanges.pop_back();
    }
}

void NameParser::push(Frame kind, qsizetype start, bool withRange)
{
    OpenConstruct f;
    f.kind = kind;
    f.rangeDepth = f.keepDepth = int(openRanges.size());
    if (withRange) {
        openRange(start);
        f.keepDepth = int(openRanges.size());
    }
    frames.push_back(f);
}

void NameParser::closeFrame(size_t frame, qsizetype end)
{
    closeRangesTo(frames[frame].rangeDepth, end);
    frames.resize(frame);
}

void NameParser::endRoutines(qsizetype k)
{
    const Token* t = r.get(k, false);
    const qsizetype at = t ? t->start : m.m_text.size();
    while (frames.size() > 1 && frames.back().kind == Frame::Routine)
        closeFrame(frames.size() - 1, at);
}

int NameParser::findFrame(Frame kind) const
{
    for (int f = int(frames.size()) - 1; f >= 0; --f)
        if (frames[size_t(f)].kind == kind)
            return f;
    return -1;
}

// THEN, ELSE, IN, OUT, | and the like start a new part of the clause on
// top; ELIF, OUSE, |: and WHILE start one that the parts after it are
// inside of.
void NameParser::partSwitch(Frame kind, qsizetype k, bool nests)
{
    if (frames.empty() || frames.back().kind != kind)
        return;
    OpenConstruct& f = frames.back();
    closeRangesTo(f.keepDepth, tok(k).start);
    openRange(tok(k).end);
    if (nests)
        f.keepDepth = int(openRanges.size());
}

// A bracket's contents from the open bracket at k: where they end, or -1
// where a serial clause's ; or a construct word says they are no
// declarer's (a bracket inside may hold a serial clause: `[(INT i = 1; i)]`).
qsizetype NameParser::skipBalanced(qsizetype k)
{
    int depth = 0;
    for (; exists(k); ++k) {
        const TokenKind kk = kind(k);
        if (kk == TokenKind::Open)
            ++depth;
        else if (kk == TokenKind::Close && --depth == 0)
            return k + 1;
        else if ((kk == TokenKind::Semicolon && depth <= 1) || (kk == TokenKind::Bold && structure(k) != Structure::None
                                                                && depth <= 1))
            return -1;  // not a declarer's brackets: give up early
    }
    return -1;
}

// Bounds written in round brackets, `(1 : 3) INT f`: a bracket holding a
// `:` at its own level, and a declarer after it.
bool NameParser::isBounds(qsizetype k, qsizetype* after)
{
    if (!isOpen(k, '('))
        return false;
    int depth = 0;
    bool colon = false;
    for (qsizetype j = k; exists(j); ++j) {
        const TokenKind kk = kind(j);
        if (kk == TokenKind::Open)
            ++depth;
        else if (kk == TokenKind::Close && --depth == 0) {
            *after = j + 1;
            return colon;
        } else if (depth == 1 && kk == TokenKind::Colon)
            colon = true;
        else if (kk == TokenKind::Semicolon || (kk == TokenKind::Bold && structure(j) != Structure::None))
            return false;
    }
    return false;
}

// The clauses inside the bounds of a declarer [from, to), as in
// `[(INT n = 3; n)] INT a`: read as any others, so that what they declare
// is in ranges of their own.
void NameParser::boundsClauses(qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k < to && exists(k);) {
        qsizetype close = -1;
        if (isOpen(k, '['))
            close = skipBalanced(k);
        else if (!isBounds(k, &close)) {
            const bool pack = isBold(k, BoldWord::Struct) || isBold(k, BoldWord::Union) || isBold(k, BoldWord::Proc);
            k = pack && isOpen(k + 1, '(') ? skipBalanced(k + 1) : k + 1;
            if (k < 0)
                return;
            continue;
        }
        if (close < 0)
            return;
        bool clause = false;
        for (qsizetype q = k + 1; q + 1 < close && !clause; ++q)
            clause = kind(q) == TokenKind::Open;
        if (clause) {
            const qsizetype saved = i;
            const bool savedStart = unitStart;
            const int savedRoutine = pendingRoutine;
            i = k;
            unitStart = false;
            pendingRoutine = -1;
            while (i < close && exists(i))
                step();
            i = saved;
            unitStart = savedStart;
            pendingRoutine = savedRoutine;
        }
        k = close;
    }
}

// The end of a declarer starting at k, or -1.
qsizetype NameParser::declarer(qsizetype k)
{
    while (isBold(k, BoldWord::Long) || isBold(k, BoldWord::Short))
        ++k;
    if (isBold(k, BoldWord::Ref) || isBold(k, BoldWord::Flex))
        return declarer(k + 1);
    if (isOpen(k, '[')) {
        const qsizetype after = skipBalanced(k);
        return after < 0 ? -1 : declarer(after);
    }
    qsizetype after = -1;
    if (isBounds(k, &after)) {
        const qsizetype end = declarer(after);
        return end;
    }
    if (isBold(k, BoldWord::Struct) || isBold(k, BoldWord::Union))
        return isOpen(k + 1, '(') ? skipBalanced(k + 1) : -1;
    if (isBold(k, BoldWord::Proc)) {
        qsizetype j = k + 1;
        if (isOpen(j, '(')) {
            j = skipBalanced(j);
            if (j < 0)
                return -1;
        }
        return declarer(j);
    }
    return isModeIndicant(k) ? k + 1 : -1;
}

QByteArray NameParser::modeText(qsizetype from, qsizetype to)
{
    recordFields(from, to);
    QByteArray out;
    int bounds = 0;  // inside the brackets of bounds, which the mode leaves out
    for (qsizetype k = from; k < to && exists(k); ++k) {
        const TokenKind kk = kind(k);
        const bool boundsOpen = isOpen(k, '[') || (bounds == 0 && isOpen(k, '(') && !isBold(k - 1, BoldWord::Struct)
                                                   && !isBold(k - 1, BoldWord::Union) && !isBold(k - 1, BoldWord::Proc)
                                                   && !(k > from && kind(k - 1) == TokenKind::Close && bounds > 0));
        if (bounds > 0) {
            if (kk == TokenKind::Open)
                ++bounds;
            else if (kk == TokenKind::Close && --bounds == 0)
                out += ']';
            else if (bounds == 1 && kk == TokenKind::Comma)
                out += ',';
            continue;
        }
        if (boundsOpen && k == from) {
            // Round bounds at the declarer's start read as square ones.
            qsizetype after = -1;
            if (isBounds(k, &after) || isOpen(k, '[')) {
                if (!out.isEmpty())
                    out += ' ';
                out += '[';
                bounds = 1;
                continue;
            }
        }
        if (isOpen(k, '[')) {
            if (!out.isEmpty())
                out += ' ';
            out += '[';
            bounds = 1;
            continue;
        }
        if (isOpen(k, '(') && k > from) {
            qsizetype after = -1;
            const bool afterDeclarerWord = isBold(k - 1, BoldWord::Struct) || isBold(k - 1, BoldWord::Union)
                                           || isBold(k - 1, BoldWord::Proc);
            if (!afterDeclarerWord && isBounds(k, &after)) {
                if (!out.isEmpty())
                    out += ' ';
                out += '[';
                bounds = 1;
                continue;
            }
        }
        const bool tight = out.isEmpty() || out.endsWith('(') || out.endsWith('[') || kk == TokenKind::Close
                           || kk == TokenKind::Comma;
        if (!tight)
            out += ' ';
        if (kk == TokenKind::Identifier)
            out += nameText(k);
        else
            out += word(k).toByteArray();
    }
    return out;
}

// The fields of the STRUCTs written in [from, to): each name in a
// structure's pack at its own level, with the declarer before it.
void NameParser::recordFields(qsizetype from, qsizetype to)
{
    struct Pack {
        int depth;
        qsizetype declarerStart;
        QByteArray mode;
    };
    std::vector<Pack> packs;
    int depth = 0;
    qsizetype itemStart = -1;
    for (qsizetype k = from; k < to && exists(k); ++k) {
        const TokenKind kk = kind(k);
        if (kk == TokenKind::Open) {
            ++depth;
            if (isBold(k - 1, BoldWord::Struct) && k > from) {
                packs.push_back({depth, k + 1, QByteArray()});
                itemStart = k + 1;
            }
            continue;
        }
        if (kk == TokenKind::Close) {
            if (!packs.empty() && packs.back().depth == depth)
                packs.pop_back();
            --depth;
            continue;
        }
        if (packs.empty() || packs.back().depth != depth)
            continue;
        Pack& p = packs.back();
        if (kk == TokenKind::Comma) {
            itemStart = k + 1;
            continue;
        }
        const TokenKind after = kind(k + 1);
        if (kk == TokenKind::Identifier && (after == TokenKind::Comma || after == TokenKind::Close)) {
            if (k > itemStart) {
                p.declarerStart = itemStart;
                // The declarer's text, without recording its own fields again.
                QByteArray mode;
                for (qsizetype j = itemStart; j < k; ++j) {
                    if (!mode.isEmpty() && !mode.endsWith('(') && !mode.endsWith('[') && kind(j) != TokenKind::Close
                        && kind(j) != TokenKind::Comma)
                        mode += ' ';
                    mode += kind(j) == TokenKind::Identifier ? nameText(j) : word(j).toByteArray();
                }
                p.mode = mode;
            }
            declare(NameKind::Field, k, p.mode, p.declarerStart >= 0 ? tok(p.declarerStart).start : -1);
        }
    }
}

QByteArray NameParser::nameText(qsizetype k)
{
    return tokenText(tok(k), word(k));
}

StoredDeclaration& NameParser::declare(NameKind kind, qsizetype token, const QByteArray& mode, qsizetype modeAt)
{
    StoredDeclaration d;
    d.kind = kind;
    d.name = m.intern(isBoldKind(kind) ? word(token).toByteArray() : nameText(token));
    d.mode = m.intern(mode);
    d.position = int(tok(token).start - m_outBase);
    d.modeAt = modeAt < 0 ? NoPlace : int(modeAt - m_outBase);
    d.range = openRanges.back();
    m_out->declarations.push_back(d);
    return m_out->declarations.back();
}

// A routine text's header at k: `(INT a, b, REAL x) INT:` or `VOID:`. On
// a match it opens the routine's range, declares the parameters, fills in
// the declaration it belongs to, and sets next after the colon.
bool NameParser::routineHeader(qsizetype k, qsizetype* next)
{
    struct Param {
        QByteArray mode;
        qsizetype modeAt;
        qsizetype token;
    };
    std::vector<Param> params;
    qsizetype j = k;
    if (isOpen(k, '(')) {
        j = k + 1;
        QByteArray mode;
        qsizetype modeAt = -1;
        for (;;) {
            if (kind(j) == TokenKind::Identifier && !mode.isEmpty()) {
                params.push_back({mode, modeAt, j});
                ++j;
            } else {
                const qsizetype end = declarer(j);
                if (end < 0 || kind(end) != TokenKind::Identifier)
                    return false;
                mode = modeText(j, end);
                modeAt = tok(j).start;
                params.push_back({mode, modeAt, end});
                j = end + 1;
            }
            if (kind(j) == TokenKind::Comma) {
                ++j;
                continue;
            }
            if (isClose(j, ')'))
                break;
            return false;
        }
        ++j;
    }
    const qsizetype resultEnd = declarer(j);
    if (resultEnd < 0 || kind(resultEnd) != TokenKind::Colon)
        return false;
    const QByteArray result = modeText(j, resultEnd);
    push(Frame::Routine, tok(k).start, true);
    QByteArrayList written, modes;
    for (const Param& p : params) {
        declare(NameKind::Parameter, p.token, p.mode, p.modeAt);
        written.append(p.mode + ' ' + nameText(p.token));
        modes.append(p.mode);
    }
    if (pendingRoutine >= 0) {
        StoredDeclaration& d = stored(pendingRoutine);
        d.routine = m.routine(written, result);
        QByteArray mode = "PROC " + (modes.isEmpty() ? QByteArray() : "(" + modes.join(", ") + ") ") + result;
        if (d.kind == NameKind::Variable)
            mode = "REF " + mode;
        d.mode = m.intern(mode);
        pendingRoutine = -1;
    }
    *next = resultEnd + 1;
    return true;
}

// A conformity case's specifier `(INT i):` in its IN part, or after the
// bar of the brief form `(u | (INT i): ...)`: i is visible in the unit
// after the colon, which ends as a routine's body does.
bool NameParser::conformitySpecifier(qsizetype k, qsizetype* next)
{
    if (frames.empty() || !isOpen(k, '(')
        || !(frames.back().kind == Frame::Case || (frames.back().kind == Frame::Paren && frames.back().afterBar)))
        return false;
    const qsizetype end = declarer(k + 1);
    if (end < 0)
        return false;
    const bool named = kind(end) == TokenKind::Identifier;
    const qsizetype close = named ? end + 1 : end;
    if (!isClose(close, ')') || kind(close + 1) != TokenKind::Colon)
        return false;
    push(Frame::Routine, tok(k).start, true);
    if (named)
        declare(NameKind::Identifier, end, modeText(k + 1, end), tok(k + 1).start);
    *next = close + 2;
    return true;
}

// Declares the names of a list `name = unit, name := unit, name` with one
// declarer; returns where the unit of the first name starts.
qsizetype NameParser::declareList(qsizetype k, NameKind kind, const QByteArray& mode, qsizetype modeAt)
{
    if (this->kind(k) != TokenKind::Identifier)
        return k;
    const TokenKind after = this->kind(k + 1);
    NameKind n = kind;
    if (kind != NameKind::Procedure)
        n = after == TokenKind::Equals ? NameKind::Identifier : NameKind::Variable;
    QByteArray declared = mode;
    if (n == NameKind::Variable && kind != NameKind::Procedure)
        declared = "REF " + mode;
    StoredDeclaration& d = declare(n, k, declared, modeAt);
    if (kind == NameKind::Procedure && after == TokenKind::Becomes)
        d.kind = NameKind::Variable;
    if (after == TokenKind::Equals || after == TokenKind::Becomes) {
        pendingRoutine = kind == NameKind::Procedure || mode.startsWith("PROC")
                             ? int(m_out->declarations.size()) - 1
                             : -1;
        return k + 2;
    }
    return k + 1;
}

// An operator's or a priority's name at k and its `=`: returns where its
// unit starts, or -1. The `=` may be written onto the symbol (`+=(`).
qsizetype NameParser::operatorDefinition(qsizetype k, NameKind kind)
{
    const TokenKind kk = this->kind(k);
    // `OP = = (...)` declares the operator = itself.
    if (kk != TokenKind::Bold && kk != TokenKind::OperatorSymbol
        && !(kk == TokenKind::Equals && this->kind(k + 1) == TokenKind::Equals))
        return -1;
    QByteArray name = word(k).toByteArray();
    qsizetype unit = -1;
    if (this->kind(k + 1) == TokenKind::Equals)
        unit = k + 2;
    else if (endsInEquals(tok(k), word(k)))
        unit = k + 1, name.chop(1);
    if (unit < 0)
        return -1;
    if (kind == NameKind::Priority && this->kind(unit) != TokenKind::Number)
        return -1;
    StoredDeclaration& d = declare(kind, k, kind == NameKind::Priority ? word(unit).toByteArray() : QByteArray());
    d.name = m.intern(name);
    if (kind == NameKind::Priority)
        return unit + 1;
    pendingRoutine = int(m_out->declarations.size()) - 1;
    return unit;
}

// A declaration starting at k, at the start of a unit: returns where
// reading goes on, or k when there is none.
qsizetype NameParser::declaration(qsizetype k)
{
    OpenConstruct& frame = frames.back();
    if (isBold(k, BoldWord::Mode)) {
        qsizetype j = k + 1;
        while (kind(j) == TokenKind::Bold && kind(j + 1) == TokenKind::Equals) {
            qsizetype end = j + 2;
            int depth = 0;
            for (; exists(end); ++end) {
                const TokenKind kk = kind(end);
                if (kk == TokenKind::Open)
                    ++depth;
                else if (kk == TokenKind::Close && --depth < 0)
                    break;
                else if (depth == 0 && (kk == TokenKind::Comma || kk == TokenKind::Semicolon))
                    break;
                else if (kk == TokenKind::Bold && structure(end) != Structure::None)
                    break;
            }
            const qsizetype modeAt = exists(j + 2) ? tok(j + 2).start : -1;
            declare(NameKind::Mode, j, modeText(j + 2, end), modeAt);
            // The next of a list, or another declaration after the comma.
            if (kind(end) != TokenKind::Comma)
                return end;
            j = end + 1;
        }
        return j;
    }
    if (isBold(k, BoldWord::Prio)) {
        qsizetype j = k + 1;
        for (;;) {
            const qsizetype after = operatorDefinition(j, NameKind::Priority);
            if (after < 0)
                break;
            j = after;
            if (kind(j) != TokenKind::Comma || (kind(j + 1) != TokenKind::Bold && kind(j + 1) != TokenKind::OperatorSymbol))
                break;
            ++j;
        }
        return j;
    }
    if (isBold(k, BoldWord::Op)) {
        qsizetype j = k + 1;
        if (isOpen(j, '(')) {  // OP (INT, INT) INT name = ...
            j = skipBalanced(j);
            j = j < 0 ? -1 : declarer(j);
            if (j < 0)
                return k + 1;
        }
        const qsizetype unit = operatorDefinition(j, NameKind::Operator);
        if (unit < 0)
            return k + 1;
        frame.list = true;
        frame.listKind = NameKind::Operator;
        frame.listMode.clear();
        frame.listModeStart = -1;
        return unit;
    }
    qsizetype j = k;
    if (isBold(j, BoldWord::Loc) || isBold(j, BoldWord::Heap))
        ++j;
    if (isBold(j, BoldWord::Proc) && kind(j + 1) == TokenKind::Identifier) {
        frame.list = true;
        frame.listKind = NameKind::Procedure;
        frame.listMode.clear();
        frame.listModeStart = -1;
        return declareList(j + 1, NameKind::Procedure, QByteArray(), -1);
    }
    const qsizetype end = declarer(j);
    if (end < 0 || kind(end) != TokenKind::Identifier)
        return j == k ? k : j;
    const TokenKind after = kind(end + 1);
    if (!(after == TokenKind::Equals || after == TokenKind::Becomes || after == TokenKind::Comma
          || after == TokenKind::Semicolon || after == TokenKind::Close || after == TokenKind::Bold
          || !exists(end + 1)))
        return k;
    boundsClauses(j, end);
    OpenConstruct& list = frames.back();
    list.list = true;
    list.listKind = NameKind::Identifier;
    list.listModeStart = tok(j).start;
    list.listMode = modeText(j, end);
    return declareList(end, NameKind::Identifier, list.listMode, list.listModeStart);
}

// FOR, FROM, BY, TO, DOWNTO, WHILE and DO: the first of them opens a loop
// (a later one continues its header; one inside the WHILE part or the body
// opens another). The loop's range, where its counter is visible, starts at
// WHILE or DO: FROM, BY and TO are read outside it.
void NameParser::loopWord(Structure w, qsizetype k)
{
    const OpenConstruct& top = frames.back();
    const bool header = top.kind == Frame::Loop && !top.loopBody && (w == Structure::Do || !top.inWhile);
    if (!header)
        push(Frame::Loop, tok(k).start, false);
    OpenConstruct& f = frames.back();
    if (w == Structure::For && kind(k + 1) == TokenKind::Identifier) {
        // Declared at once, in the range the loop opens at its WHILE or DO.
        f.list = true;  // a counter waits for its range
        f.listKind = NameKind::LoopCounter;
        f.listModeStart = tok(k + 1).start;
        ++i;
        return;
    }
    if (w != Structure::While && w != Structure::Do)
        return;
    if (f.keepDepth == f.rangeDepth) {
        // The loop's own range, from here.
        openRange(tok(k).end);
        f.keepDepth = int(openRanges.size());
        if (f.list && f.listKind == NameKind::LoopCounter) {
            // The counter named after FOR.
            StoredDeclaration d;
            d.kind = NameKind::LoopCounter;
            d.mode = m.intern("INT");
            d.position = int(f.listModeStart - m_outBase);
            d.modeAt = NoPlace;
            d.range = openRanges.back();
            d.name = m.intern(f.listMode);
            m_out->declarations.push_back(d);
            f.list = false;
        }
        if (w == Structure::While) {
            f.inWhile = true;
            return;
        }
    } else if (w == Structure::Do) {
        // After a WHILE part: the body is a part of its own inside it.
        partSwitch(Frame::Loop, k, false);
    } else {
        return;  // a second WHILE of one loop: none
    }
    f.loopBody = true;
    f.inWhile = false;
}

void NameParser::step()
{
    const Token t = tok(i);
    const TokenKind kk = t.kind;
    // A bold word's part in a construct; brackets go by their kind.
    const Structure w = kk == TokenKind::Bold ? t.structure : Structure::None;
    if (unitStart) {
        if (kk == TokenKind::Identifier && kind(i + 1) == TokenKind::Colon) {
            declare(NameKind::Label, i, QByteArray());
            i += 2;
            return;
        }
        const qsizetype next = declaration(i);
        if (next != i) {
            // A list of declarations of other kinds may go on after a comma.
            unitStart = next > 0 && kind(next - 1) == TokenKind::Comma;
            i = next;
            return;
        }
    }
    unitStart = false;
    // A routine text: after a PROC or OP declaration's `=`, or a bracket
    // of formal parameters anywhere.
    if (kk == TokenKind::Open || pendingRoutine >= 0) {
        qsizetype next = i;
        if (routineHeader(i, &next) || conformitySpecifier(i, &next)) {
            i = next;
            unitStart = false;
            return;
        }
        pendingRoutine = -1;
    }
    const OpenConstruct& top = frames.back();
    const bool inHeader = top.kind == Frame::Loop && !top.loopBody;
    const bool opensLoop = w == Structure::Do ? !inHeader
                           : (w == Structure::For || w == Structure::From || w == Structure::By || w == Structure::To
                              || w == Structure::Downto || w == Structure::While)
                               && !(inHeader && !top.inWhile);
    const bool endsUnit = kk == TokenKind::Semicolon || kk == TokenKind::Comma || kk == TokenKind::Close
                          || kk == TokenKind::Bar || kk == TokenKind::BarColon
                          || (w != Structure::None && w != Structure::Begin && w != Structure::If
                              && w != Structure::Case && w != Structure::Code && !opensLoop)
                          || isBold(i, BoldWord::Exit);
    if (endsUnit)
        endRoutines(i);
    switch (kk) {
    case TokenKind::Semicolon:
        frames.back().list = frames.back().list && frames.back().listKind == NameKind::LoopCounter;
        unitStart = true;
        break;
    case TokenKind::Comma: {
        OpenConstruct& f = frames.back();
        if (f.list && f.listKind == NameKind::Operator) {
            const qsizetype unit = operatorDefinition(i + 1, NameKind::Operator);
            if (unit >= 0) {
                i = unit;
                return;
            }
        } else if (f.list && f.listKind != NameKind::LoopCounter && kind(i + 1) == TokenKind::Identifier) {
            const TokenKind after = kind(i + 2);
            if (after == TokenKind::Equals || after == TokenKind::Becomes || after == TokenKind::Comma
                || after == TokenKind::Semicolon || after == TokenKind::Close) {
                const QByteArray mode = f.listMode;
                i = declareList(i + 1, f.listKind, mode, f.listModeStart);
                return;
            }
        }
        unitStart = f.kind != Frame::Square;
        break;
    }
    case TokenKind::Open:
        push(t.bracket == '(' ? Frame::Paren : t.bracket == '[' ? Frame::Square : Frame::Brace, t.start,
             t.bracket == '(');
        unitStart = t.bracket == '(';
        break;
    case TokenKind::Close: {
        const Frame want = t.bracket == ')' ? Frame::Paren : t.bracket == ']' ? Frame::Square : Frame::Brace;
        const int f = findFrame(want);
        if (f > 0)
            closeFrame(size_t(f), t.start);
        break;
    }
    case TokenKind::Bar:
    case TokenKind::BarColon:
        partSwitch(Frame::Paren, i, kk == TokenKind::BarColon);
        if (frames.back().kind == Frame::Paren)
            frames.back().afterBar = true;
        unitStart = true;
        break;
    case TokenKind::Colon:
        unitStart = true;  // after a label or a case's specifier
        break;
    default:
        break;
    }
    switch (w) {
    case Structure::Begin: push(Frame::Begin, t.start, true); unitStart = true; break;
    case Structure::If: push(Frame::If, t.start, true); unitStart = true; break;
    case Structure::Case: push(Frame::Case, t.start, true); unitStart = true; break;
    case Structure::Then: case Structure::Else: partSwitch(Frame::If, i, false); unitStart = true; break;
    case Structure::Elif: partSwitch(Frame::If, i, true); unitStart = true; break;
    case Structure::In: case Structure::Out: partSwitch(Frame::Case, i, false); unitStart = true; break;
    case Structure::Ouse: partSwitch(Frame::Case, i, true); unitStart = true; break;
    case Structure::For: {
        // The counter's name: kept until the loop's range opens.
        const bool named = kind(i + 1) == TokenKind::Identifier;
        const QByteArray name = named ? nameText(i + 1) : QByteArray();
        loopWord(w, i);
        if (named)
            frames.back().listMode = name;
        break;
    }
    case Structure::From: case Structure::By: case Structure::To: case Structure::Downto:
        loopWord(w, i);
        break;
    case Structure::While:
    case Structure::Do:
        loopWord(w, i);
        unitStart = true;
        break;
    case Structure::End: case Structure::Fi: case Structure::Esac: case Structure::Od: {
        const Frame want = w == Structure::End ? Frame::Begin
                           : w == Structure::Fi ? Frame::If
                           : w == Structure::Esac ? Frame::Case
                                                  : Frame::Loop;
        const int f = findFrame(want);
        if (f > 0)
            closeFrame(size_t(f), t.start);
        break;
    }
    default:
        if (isBold(i, BoldWord::Exit))
            unitStart = true;
        break;
    }
    ++i;
}

void NameParser::finish(qsizetype end)
{
    pendingRoutine = -1;
    endRoutines(i);
    closeRangesTo(1, end);
}

// ---- The analysis: pieces read, their names indexed ----

NameAnalysis::NameAnalysis(const AnalysedText& text) : m_text(text) {}

NameAnalysis::~NameAnalysis() = default;

void NameAnalysis::clear()
{
    m_names.clear();
    m_bold.clear();
    m_priorities.clear();
    m_fields.clear();
    m_operatorWords.clear();
    m_modeWords.clear();
    m_classifiedOperators.clear();
    m_classifiedModes.clear();
    m_strings.clear();
    m_stringNumbers.clear();
    m_routines.clear();
    m_routineNumbers.clear();
    intern(QByteArray());  // number 0: none
    m_readUpTo = 0;
    m_nextRange = 1;
    m_longestReach = 0;
}

int NameAnalysis::chunkIndex(const Chunk* c) const
{
    return c->order;
}

void NameAnalysis::chunksChanged(int from, bool renumbered)
{
    // Pieces came or went: those after them have other numbers.
    if (renumbered)
        for (int k = std::max(0, from); k < m_text.chunkCount(); ++k)
            m_text.chunk(k).order = k;
    invalidateFrom(from);
}

void NameAnalysis::invalidateFrom(int chunk) const
{
    chunk = std::max(0, chunk);
    m_readUpTo = std::min(m_readUpTo, chunk);
    if (chunk < m_text.chunkCount())
        m_text.chunk(chunk).names.read = false;
}

// The pieces from `chunk` on are read again, and those before it whose
// reading looked as far as `position`.
void NameAnalysis::edited(int chunk, qsizetype position)
{
    int from = chunk;
    for (int k = chunk - 1; k >= 0; --k) {
        const qsizetype start = m_text.chunkStart(k);
        if (start + m_longestReach < position)
            break;
        const Chunk& c = m_text.chunk(k);
        if (start + c.names.reach >= position)
            from = k;
    }
    for (int k = from; k <= chunk && k < m_text.chunkCount(); ++k)
        m_text.chunk(k).names.read = false;
    invalidateFrom(from);
}

void NameAnalysis::tokensChanged(int chunk)
{
    edited(chunk, m_text.chunkStart(chunk));
}

void NameAnalysis::forget(Chunk& c)
{
    unindex(c);
    c.names.declarations.clear();
    c.names.events.clear();
    c.names.read = false;
    forgetBoldWords(c);
}

// Leaves out of the counts the bold words a piece declares.
void NameAnalysis::forgetBoldWords(Chunk& c)
{
    for (const QByteArray& w : c.operatorWords)
        if (--m_operatorWords[w] <= 0)
            m_operatorWords.remove(w);
    for (const QByteArray& w : c.modeWords)
        if (--m_modeWords[w] <= 0)
            m_modeWords.remove(w);
    c.operatorWords.clear();
    c.modeWords.clear();
}

// A first look at a piece's tokens for the bold words it declares: after
// OP, its list's names (`OP A = ..., B = ...`); after PRIO, its names;
// after MODE, its indicants. Reading the names needs them all first: a
// bold word is an operator or a mode wherever the program declares it.
void NameAnalysis::lookAtDeclarations(int chunk)
{
    Chunk& c = m_text.chunk(chunk);
    forgetBoldWords(c);
    const qsizetype base = m_text.chunkStart(chunk);
    const QByteArrayView bytes = m_text.bytes(base, c.length);
    std::vector<const StoredToken*> code;
    for (const StoredToken& t : c.tokens)
        if (t.kind < TokenKind::Format)
            code.push_back(&t);
    const auto text = [&](size_t k) { return bytes.sliced(code[k]->start, code[k]->end - code[k]->start); };
    const auto isWord = [&](size_t k, BoldWord w) {
        return k < code.size() && code[k]->kind == TokenKind::Bold && code[k]->word == w;
    };
    // A name and its `=` at k: the name, or nothing.
    const auto defined = [&](size_t k) -> std::optional<QByteArray> {
        if (k >= code.size())
            return std::nullopt;
        const StoredToken& t = *code[k];
        if (t.kind != TokenKind::Bold && t.kind != TokenKind::OperatorSymbol)
            return std::nullopt;
        QByteArray name = text(k).toByteArray();
        if (k + 1 < code.size() && code[k + 1]->kind == TokenKind::Equals)
            return name;
        if (t.kind == TokenKind::OperatorSymbol && name.size() > 1 && name.endsWith('=')) {
            name.chop(1);
            return name;
        }
        return std::nullopt;
    };
    for (size_t k = 0; k < code.size(); ++k) {
        const bool op = isWord(k, BoldWord::Op), prio = isWord(k, BoldWord::Prio), mode = isWord(k, BoldWord::Mode);
        if (!op && !prio && !mode)
            continue;
        std::vector<QByteArray>& out = mode ? c.modeWords : c.operatorWords;
        // The first name, past an operator's (INT, INT) INT.
        size_t j = k + 1;
        while (op && j < code.size() && !defined(j) && code[j]->kind != TokenKind::Semicolon
               && code[j]->structure == Structure::None)
            ++j;
        // Then each name after a comma at the list's own level, past the
        // units between, whose clauses may hold commas of their own.
        int depth = 0;
        bool atItem = true;
        for (; j < code.size(); ++j) {
            const StoredToken& t = *code[j];
            if (atItem && depth == 0) {
                atItem = false;
                if (const std::optional<QByteArray> name = defined(j)) {
                    out.push_back(*name);
                    continue;
                }
            }
            switch (t.structure) {
            case Structure::Begin: case Structure::If: case Structure::Case: case Structure::Do:
            case Structure::Code: case Structure::OpenParen: case Structure::OpenBracket: case Structure::OpenBrace:
                ++depth;
                break;
            case Structure::End: case Structure::Fi: case Structure::Esac: case Structure::Od:
            case Structure::Edoc: case Structure::CloseParen: case Structure::CloseBracket: case Structure::CloseBrace:
                --depth;
                break;
            default:
                break;
            }
            if (depth < 0 || (depth == 0 && t.kind == TokenKind::Semicolon))
                break;
            if (depth == 0 && t.kind == TokenKind::Comma)
                atItem = true;
        }
        k = j;
    }
    for (const QByteArray& w : c.operatorWords)
        ++m_operatorWords[w];
    for (const QByteArray& w : c.modeWords)
        ++m_modeWords[w];
}

bool NameAnalysis::declaresOperator(QByteArrayView word) const
{
    return !m_classifiedOperators.isEmpty()
           && m_classifiedOperators.contains(QByteArray::fromRawData(word.data(), word.size()));
}

bool NameAnalysis::declaresMode(QByteArrayView word) const
{
    return !m_classifiedModes.isEmpty() && m_classifiedModes.contains(QByteArray::fromRawData(word.data(), word.size()));
}

std::map<QByteArray, std::vector<NameAnalysis::Ref>>& NameAnalysis::mapFor(NameKind kind) const
{
    switch (kind) {
    case NameKind::Field: return m_fields;
    case NameKind::Priority: return m_priorities;
    case NameKind::Mode:
    case NameKind::Operator: return m_bold;
    default: return m_names;
    }
}

int NameAnalysis::intern(const QByteArray& text) const
{
    const auto at = m_stringNumbers.constFind(text);
    if (at != m_stringNumbers.constEnd())
        return *at;
    m_strings.push_back(text);
    m_stringNumbers.insert(text, int(m_strings.size()) - 1);
    return int(m_strings.size()) - 1;
}

int NameAnalysis::routine(const QByteArrayList& parameters, const QByteArray& result) const
{
    const QByteArray key = parameters.join('\n') + '\t' + result;
    const auto at = m_routineNumbers.constFind(key);
    if (at != m_routineNumbers.constEnd())
        return *at;
    m_routines.push_back({parameters, result});
    m_routineNumbers.insert(key, int(m_routines.size()) - 1);
    return int(m_routines.size()) - 1;
}

void NameAnalysis::index(Chunk& c) const
{
    for (int k = 0; k < int(c.names.declarations.size()); ++k) {
        StoredDeclaration& d = c.names.declarations[size_t(k)];
        std::vector<Ref>& refs = mapFor(d.kind)[m_strings[size_t(d.name)]];
        d.slot = int(refs.size());
        refs.push_back({&c, k});
    }
}

// Each declaration knows its place in its name's list: it goes at once, the
// list's last taking its place, however many declarations have the name.
void NameAnalysis::unindex(Chunk& c) const
{
    for (StoredDeclaration& d : c.names.declarations) {
        if (d.slot < 0)
            continue;
        auto& map = mapFor(d.kind);
        const auto at = map.find(m_strings[size_t(d.name)]);
        if (at == map.end())
            continue;
        std::vector<Ref>& refs = at->second;
        const Ref last = refs.back();
        refs[size_t(d.slot)] = last;
        last.chunk->names.declarations[size_t(last.index)].slot = d.slot;
        refs.pop_back();
        d.slot = -1;
        if (refs.empty())
            map.erase(at);
    }
}

bool NameAnalysis::isRead() const
{
    return m_readUpTo >= m_text.chunkCount() && m_text.m_unscanned == 0;
}

qsizetype NameAnalysis::readUpTo() const
{
    m_text.scanAll();
    return m_readUpTo >= m_text.chunkCount() ? m_text.size() : m_text.chunkStart(m_readUpTo);
}

bool NameAnalysis::read(std::optional<std::chrono::nanoseconds> budget, qsizetype upTo) const
{
    QElapsedTimer clock;
    clock.start();
    const auto late = [&] { return budget && std::chrono::nanoseconds(clock.nsecsElapsed()) > *budget; };
    m_text.scanAll();
    // The last piece to read: the one holding upTo, or the text's last.
    const int limit = upTo < 0 ? m_text.chunkCount() - 1 : m_text.chunkAt(std::min(upTo, m_text.size()));
    // Every piece lexed first: its first look at the bold words it declares.
    while (m_text.m_lexedUpTo <= limit && m_text.m_lexedUpTo < m_text.chunkCount()) {
        m_text.lexThrough(m_text.m_lexedUpTo);
        if (late())
            return false;
    }
    const QSet<QByteArray> operators(m_operatorWords.keyBegin(), m_operatorWords.keyEnd());
    const QSet<QByteArray> modes(m_modeWords.keyBegin(), m_modeWords.keyEnd());
    if (operators != m_classifiedOperators || modes != m_classifiedModes) {
        m_classifiedOperators = operators;
        m_classifiedModes = modes;
        invalidateFrom(0);
    }
    while (m_readUpTo <= limit && m_readUpTo < m_text.chunkCount()) {
        const auto left = budget ? std::optional<std::chrono::nanoseconds>(
                                       *budget - std::chrono::nanoseconds(clock.nsecsElapsed()))
                                 : std::nullopt;
        if (!readRun(left, limit))
            return false;
    }
    return m_readUpTo >= m_text.chunkCount();
}

namespace {

// Whether the state a piece starts with now is the one it was read from
// before, up to the names of the ranges opened since the reading started:
// those read now take the names they had then.
bool sameState(const ParseState& now, const ParseState& before, const std::vector<RangeId>& startRanges,
               RangeId firstNew, std::unordered_map<RangeId, RangeId>& renames)
{
    if (now.position != before.position || now.unitStart != before.unitStart || now.frames != before.frames
        || now.openRanges.size() != before.openRanges.size())
        return false;
    for (size_t l = 0; l < now.openRanges.size(); ++l) {
        const RangeId a = now.openRanges[l], b = before.openRanges[l];
        if (a == b)
            continue;
        if (a < firstNew || std::find(startRanges.begin(), startRanges.end(), b) != startRanges.end())
            return false;
        renames[a] = b;
    }
    return true;
}

}  // namespace

// Reads from the first piece not read, until its names come out as they
// were (or the text ends, or the budget is spent, or the piece after
// `limit` is reached).
bool NameAnalysis::readRun(std::optional<std::chrono::nanoseconds> budget, int limit) const
{
    QElapsedTimer clock;
    clock.start();
    const int count = m_text.chunkCount();
    while (m_readUpTo < count && m_text.chunk(m_readUpTo).names.read)
        ++m_readUpTo;
    if (m_readUpTo >= count)
        return true;
    const int first = m_readUpTo;
    Chunk& firstChunk = m_text.chunk(first);
    const qsizetype firstStart = m_text.chunkStart(first);
    const qsizetype readFrom = first == 0 ? 0 : firstStart + firstChunk.names.start.position;
    TokenReader reader(m_text, readFrom);
    NameParser parser(*this, reader);
    parser.readingFrom(readFrom);
    const std::vector<RangeId> startRanges = first == 0 ? std::vector<RangeId>() : firstChunk.names.start.openRanges;
    const RangeId firstNew = m_nextRange;
    std::vector<int> touched{first};
    const auto begin = [&](int k) {
        Chunk& c = m_text.chunk(k);
        unindex(c);
        c.names.declarations.clear();
        c.names.events.clear();
        c.names.read = false;
        parser.target(&c.names, m_text.chunkStart(k));
    };
    begin(first);
    if (first == 0) {
        firstChunk.names.start = ParseState();
        parser.startText();
    } else {
        parser.load(firstChunk.names.start, firstStart);
    }
    int current = first;
    reader.resetReach(firstStart);
    const auto finishPiece = [&](int k) {
        Chunk& c = m_text.chunk(k);
        c.names.reach = std::max<qsizetype>(0, reader.reach() - m_text.chunkStart(k));
        m_longestReach = std::max(m_longestReach, c.names.reach);
        c.names.read = true;
    };
    for (;;) {
        const Token* t = parser.next();
        const qsizetype position = t ? t->start : m_text.size();
        while (current + 1 < count && position >= m_text.chunkStart(current + 1) && (parser.quiet() || !t)) {
            finishPiece(current);
            const int next = current + 1;
            const qsizetype nextStart = m_text.chunkStart(next);
            ParseState state = parser.save(nextStart);
            // Reading goes on from the end of what was read, not from the
            // next token: that one is the next piece's, which an edit of
            // that piece may move.
            state.position = std::max<qsizetype>(0, parser.consumedEnd() - nextStart);
            Chunk& n = m_text.chunk(next);
            std::unordered_map<RangeId, RangeId> renames;
            if (n.names.read && sameState(state, n.names.start, startRanges, firstNew, renames)) {
                for (const int k : touched) {
                    // Where the pieces read now start, and what they hold.
                    for (RangeId& r : m_text.chunk(k).names.start.openRanges)
                        if (const auto to = renames.find(r); to != renames.end())
                            r = to->second;
                    for (StoredDeclaration& d : m_text.chunk(k).names.declarations)
                        if (const auto r = renames.find(d.range); r != renames.end())
                            d.range = r->second;
                    for (RangeEvent& e : m_text.chunk(k).names.events)
                        if (const auto r = renames.find(e.range); r != renames.end())
                            e.range = r->second;
                    index(m_text.chunk(k));
                }
                m_readUpTo = next;
                return true;
            }
            begin(next);
            n.names.start = std::move(state);
            touched.push_back(next);
            current = next;
            reader.resetReach(nextStart);
            if (current > limit || (budget && std::chrono::nanoseconds(clock.nsecsElapsed()) > *budget)) {
                // This piece's start is right: reading goes on from it.
                for (const int k : touched)
                    if (k != current)
                        index(m_text.chunk(k));
                m_text.chunk(current).names.read = false;
                m_readUpTo = current;
                return false;
            }
        }
        if (!t) {
            parser.finish(m_text.size());
            finishPiece(current);
            for (const int k : touched)
                index(m_text.chunk(k));
            m_readUpTo = count;
            return true;
        }
        parser.step();
        reader.dropBefore(parser.i);
    }
}

// ---- Questions ----

std::vector<std::uint32_t> NameAnalysis::scopeAt(qsizetype position) const
{
    std::vector<RangeId> scope;
    m_text.scanAll();
    if (m_readUpTo <= 0)
        return scope;
    int j = std::min(m_text.chunkAt(position), m_readUpTo - 1);
    if (m_text.chunkAt(position) >= m_readUpTo && m_readUpTo < m_text.chunkCount())
        return scope;  // not read there yet
    while (j > 0 && m_text.chunkStart(j) + m_text.chunk(j).names.start.position > position)
        --j;
    const Chunk& c = m_text.chunk(j);
    const qsizetype base = m_text.chunkStart(j);
    scope = j == 0 ? std::vector<RangeId>() : c.names.start.openRanges;
    // A range holds its end too; but where another opens at that end, the
    // place is the new one's and no longer the old one's.
    std::vector<RangeId> endingHere;
    const auto close = [&scope](RangeId range) {
        const auto it = std::find(scope.begin(), scope.end(), range);
        if (it != scope.end())
            scope.erase(it);
    };
    for (const RangeEvent& e : c.names.events) {
        const qsizetype at = base + e.position;
        if (at > position)
            break;
        if (!e.opens) {
            if (at < position)
                close(e.range);
            else
                endingHere.push_back(e.range);
            continue;
        }
        if (at == position) {
            for (const RangeId r : endingHere)
                close(r);
            endingHere.clear();
        }
        scope.push_back(e.range);
    }
    return scope;
}

Declaration NameAnalysis::absolute(const Ref& ref) const
{
    const StoredDeclaration& s = ref.chunk->names.declarations[size_t(ref.index)];
    const qsizetype base = m_text.chunkStart(ref.chunk->order);
    Declaration d;
    d.kind = s.kind;
    d.name = m_strings[size_t(s.name)];
    d.mode = m_strings[size_t(s.mode)];
    d.position = base + s.position;
    d.modeAt = s.modeAt == NoPlace ? -1 : base + s.modeAt;
    d.line = m_text.lineAt(d.position);
    d.range = int(s.range);
    if (s.routine >= 0) {
        d.parameters = m_routines[size_t(s.routine)].parameters;
        d.result = m_routines[size_t(s.routine)].result;
        d.isProc = true;
    } else if (d.kind != NameKind::Procedure && d.kind != NameKind::Operator) {
        const ProcModeParts parts = splitProcMode(d.mode);
        d.isProc = parts.isProc;
        d.parameters = parts.parameters;
        d.result = parts.result;
    }
    return d;
}

namespace {

// How deep a range lies in a scope (outermost 0), or -1 outside it.
int depthIn(const std::vector<RangeId>& scope, int range)
{
    for (int l = int(scope.size()) - 1; l >= 0; --l)
        if (scope[size_t(l)] == RangeId(range))
            return l;
    return -1;
}

struct Found {
    int depth;
    qsizetype position;
    Declaration d;
};

void sortInnermostFirst(std::vector<Found>& found)
{
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.position < b.position;
    });
}

}  // namespace

template <typename Visit>
void NameAnalysis::forEachNamed(QByteArrayView key, bool bold, Visit visit) const
{
    const auto& map = bold ? m_bold : m_names;
    const auto at = map.find(key.toByteArray());
    if (at == map.end())
        return;
    for (const Ref& r : at->second)
        if (r.chunk->order < m_readUpTo)
            visit(r);
}

QList<Declaration> NameAnalysis::visibleAt(qsizetype position) const
{
    const std::vector<RangeId> scope = scopeAt(position);
    std::vector<Found> found;
    for (int k = 0; k < std::min(m_readUpTo, m_text.chunkCount()); ++k) {
        const Chunk& c = m_text.chunk(k);
        for (int i = 0; i < int(c.names.declarations.size()); ++i) {
            const StoredDeclaration& d = c.names.declarations[size_t(i)];
            if (d.kind == NameKind::Field)
                continue;
            const int depth = depthIn(scope, int(d.range));
            if (depth >= 0)
                found.push_back({depth, 0, absolute({const_cast<Chunk*>(&c), i})});
        }
    }
    for (Found& f : found)
        f.position = f.d.position;
    sortInnermostFirst(found);
    // Names hidden by a declaration in a range further in: an identifier
    // and a bold word of the same letters never hide each other.
    QList<Declaration> visible;
    QSet<QByteArray> seen;
    const auto keyOf = [](const Declaration& d) {
        return (isBoldKind(d.kind) ? d.kind == NameKind::Priority ? "P" : "B" : "I") + d.name;
    };
    for (size_t f = 0; f < found.size();) {
        size_t g = f;
        while (g < found.size() && found[g].depth == found[f].depth)
            ++g;
        for (size_t k = f; k < g; ++k)
            if (found[k].d.kind == NameKind::Operator || !seen.contains(keyOf(found[k].d)))
                visible.append(found[k].d);
        for (size_t k = f; k < g; ++k)
            seen.insert(keyOf(found[k].d));
        f = g;
    }
    return visible;
}

QList<Declaration> NameAnalysis::visibleStartingWith(qsizetype position, QByteArrayView prefix, bool bold) const
{
    const std::vector<RangeId> scope = scopeAt(position);
    const QByteArray key = bold ? prefix.toByteArray() : withoutBlanks(prefix);
    const auto& map = bold ? m_bold : m_names;
    std::vector<Found> found;
    for (auto at = map.lower_bound(key); at != map.end() && at->first.startsWith(key); ++at) {
        const Ref* best = nullptr;
        int bestDepth = -1;
        qsizetype bestPosition = 0;
        for (const Ref& r : at->second) {
            if (r.chunk->order >= m_readUpTo)
                continue;
            const StoredDeclaration& d = r.chunk->names.declarations[size_t(r.index)];
            const int depth = depthIn(scope, int(d.range));
            if (depth < 0 || depth < bestDepth)
                continue;
            const qsizetype p = m_text.chunkStart(r.chunk->order) + d.position;
            if (depth > bestDepth || p < bestPosition) {
                best = &r;
                bestDepth = depth;
                bestPosition = p;
            }
        }
        if (best)
            found.push_back({bestDepth, bestPosition, absolute(*best)});
    }
    sortInnermostFirst(found);
    QList<Declaration> out;
    out.reserve(qsizetype(found.size()));
    for (Found& f : found)
        out.append(std::move(f.d));
    return out;
}

std::optional<Declaration> NameAnalysis::resolve(QByteArrayView name, qsizetype position, bool bold) const
{
    const std::vector<RangeId> scope = scopeAt(position);
    const QByteArray key = bold ? name.toByteArray() : withoutBlanks(name);
    const Ref* best = nullptr;
    int bestDepth = -1;
    qsizetype bestPosition = 0;
    forEachNamed(key, bold, [&](const Ref& r) {
        const StoredDeclaration& d = r.chunk->names.declarations[size_t(r.index)];
        const int depth = depthIn(scope, int(d.range));
        const qsizetype p = m_text.chunkStart(r.chunk->order) + d.position;
        if (depth > bestDepth || (depth == bestDepth && depth >= 0 && p < bestPosition)) {
            best = &r;
            bestDepth = depth;
            bestPosition = p;
        }
    });
    if (!best || bestDepth < 0)
        return std::nullopt;
    return absolute(*best);
}

QList<Declaration> NameAnalysis::operatorsAt(QByteArrayView symbol, qsizetype position) const
{
    const std::vector<RangeId> scope = scopeAt(position);
    std::vector<Found> found;
    forEachNamed(symbol, true, [&](const Ref& r) {
        const StoredDeclaration& d = r.chunk->names.declarations[size_t(r.index)];
        const int depth = depthIn(scope, int(d.range));
        if (d.kind == NameKind::Operator && depth >= 0) {
            Declaration a = absolute(r);
            found.push_back({depth, a.position, a});
        }
    });
    // The priority of the innermost range that gives the symbol one.
    std::vector<Found> priorities;
    int deepest = -1;
    if (const auto at = m_priorities.find(symbol.toByteArray()); at != m_priorities.end())
        for (const Ref& r : at->second) {
            if (r.chunk->order >= m_readUpTo)
                continue;
            const int depth = depthIn(scope, int(r.chunk->names.declarations[size_t(r.index)].range));
            if (depth < 0 || depth < deepest)
                continue;
            if (depth > deepest)
                priorities.clear();
            deepest = depth;
            Declaration a = absolute(r);
            priorities.push_back({depth, a.position, a});
        }
    found.insert(found.end(), priorities.begin(), priorities.end());
    sortInnermostFirst(found);
    QList<Declaration> out;
    for (Found& f : found)
        out.append(std::move(f.d));
    return out;
}

std::optional<Declaration> NameAnalysis::declaredAt(qsizetype position) const
{
    const std::optional<Token> t = m_text.codeTokenAt(position);
    if (!t || t->start != position)
        return std::nullopt;
    QByteArray name = m_text.textOf(*t);
    for (int written = 0; written < 2; ++written) {
        for (auto* map : {&m_names, &m_bold, &m_priorities, &m_fields}) {
            const auto at = map->find(name);
            if (at == map->end())
                continue;
            for (const Ref& r : at->second)
                if (r.chunk->order < m_readUpTo
                    && m_text.chunkStart(r.chunk->order) + r.chunk->names.declarations[size_t(r.index)].position
                           == position)
                    return absolute(r);
        }
        // `OP +=(...)` declares +, its = written onto it.
        if (!endsInEquals(*t, name))
            break;
        name.chop(1);
    }
    return std::nullopt;
}

std::optional<Declaration> NameAnalysis::fieldIn(QByteArrayView name, qsizetype start, qsizetype end) const
{
    const auto at = m_fields.find(name.toByteArray());
    if (at == m_fields.end())
        return std::nullopt;
    std::optional<Declaration> first;
    for (const Ref& r : at->second) {
        if (r.chunk->order >= m_readUpTo)
            continue;
        const qsizetype p = m_text.chunkStart(r.chunk->order) + r.chunk->names.declarations[size_t(r.index)].position;
        if (p >= start && p < end && (!first || p < first->position))
            first = absolute(r);
    }
    return first;
}

NameTable NameAnalysis::table() const
{
    NameTable table;
    std::unordered_map<RangeId, int> number;
    std::vector<int> open;
    const int count = std::min(m_readUpTo, m_text.chunkCount());
    for (int k = 0; k < count; ++k) {
        const Chunk& c = m_text.chunk(k);
        const qsizetype base = m_text.chunkStart(k);
        for (const RangeEvent& e : c.names.events) {
            if (e.opens) {
                number[e.range] = int(table.ranges.size());
                table.ranges.push_back({base + e.position, m_text.size(), open.empty() ? -1 : open.back()});
                open.push_back(int(table.ranges.size()) - 1);
            } else if (const auto n = number.find(e.range); n != number.end()) {
                table.ranges[size_t(n->second)].end = base + e.position;
                const auto it = std::find(open.begin(), open.end(), n->second);
                if (it != open.end())
                    open.erase(it);
            }
        }
    }
    for (int k = 0; k < count; ++k) {
        const Chunk& c = m_text.chunk(k);
        for (int i = 0; i < int(c.names.declarations.size()); ++i) {
            Declaration d = absolute({const_cast<Chunk*>(&c), i});
            const auto n = number.find(RangeId(d.range));
            d.range = n == number.end() ? 0 : n->second;
            (d.kind == NameKind::Field ? table.fields : table.declarations).push_back(std::move(d));
        }
    }
    const auto byPosition = [](const Declaration& a, const Declaration& b) { return a.position < b.position; };
    std::stable_sort(table.declarations.begin(), table.declarations.end(), byPosition);
    std::stable_sort(table.fields.begin(), table.fields.end(), byPosition);
    return table;
}

// ---- A table of them all ----

int NameTable::rangeAt(qsizetype position) const
{
    if (ranges.empty())
        return -1;
    // The last range to start at or before the position, then out to the
    // first that holds it.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), position,
                                        [](qsizetype p, const NameRange& r) { return p < r.start; });
    int r = int(after - ranges.begin()) - 1;
    while (r > 0 && !(ranges[size_t(r)].start <= position && position <= ranges[size_t(r)].end))
        r = ranges[size_t(r)].parent;
    return std::max(r, 0);
}

std::vector<int> NameTable::rangesHolding(qsizetype position) const
{
    std::vector<int> chain;
    for (int r = rangeAt(position); r >= 0; r = ranges[size_t(r)].parent)
        chain.push_back(r);
    return chain;
}

QList<const Declaration*> NameTable::visibleAt(qsizetype position) const
{
    QList<const Declaration*> visible;
    QSet<QByteArray> seen;
    const auto keyOf = [](const Declaration& d) {
        return (isBoldKind(d.kind) ? d.kind == NameKind::Priority ? "P" : "B" : "I") + d.name;
    };
    for (const int r : rangesHolding(position)) {
        std::vector<const Declaration*> here;
        for (const Declaration& d : declarations)
            if (d.range == r)
                here.push_back(&d);
        for (const Declaration* d : here)
            if (d->kind == NameKind::Operator || !seen.contains(keyOf(*d)))
                visible.append(d);
        for (const Declaration* d : here)
            seen.insert(keyOf(*d));
    }
    return visible;
}

// ---- The call being written ----

CallAt callAt(const AnalysedText& text, qsizetype position, int maxLines)
{
    CallAt call;
    position = std::clamp<qsizetype>(position, 0, text.size());
    const int last = text.lineAt(position);
    const int first = std::max(0, last - maxLines + 1);
    std::vector<Token> tokens = text.tokens(text.lineStart(first), position);
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                                [&](const Token& t) { return !t.isCode() || t.end > position; }),
                 tokens.end());
    int commas = 0, depth = 0;
    for (int k = int(tokens.size()) - 1; k >= 0; --k) {
        const Token& tk = tokens[size_t(k)];
        if (tk.kind == TokenKind::Close) {
            ++depth;
        } else if (tk.kind == TokenKind::Open) {
            if (depth > 0) {
                --depth;
                continue;
            }
            if (tk.bracket == '(' && k > 0 && tokens[size_t(k - 1)].kind == TokenKind::Identifier) {
                call.name = text.textOf(tokens[size_t(k - 1)]);
                call.nameStart = tokens[size_t(k - 1)].start;
                call.open = tk.start;
                call.argument = commas;
                return call;
            }
            // A display or a bracketed unit inside the call: its commas
            // are not the call's.
            commas = 0;
        } else if (depth == 0) {
            if (tk.kind == TokenKind::Comma)
                ++commas;
            else if (tk.kind == TokenKind::Semicolon)
                return call;
            else if (tk.structure != Structure::None)
                return call;  // THEN, BEGIN ...: a unit of its own
        }
    }
    return call;
}

}  // namespace a68
