// Binding a name: for an operator, the formula around it is read with the
// priorities, each operand's mode worked out from what it is (a name's
// declared mode, a denotation, a call's result, a slice, a selection, a
// cast, an enclosed clause's last unit), and the operator's declarations
// tried from the innermost range out, as a68g identifies an operator.
#include "text/namebinding.h"

#include "text/a68modes.h"
#include "text/a68modesreader.h"
#include "text/analysedtext.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace a68 {

namespace {

// How far around an operator its formula is looked for, in lines.
constexpr int FormulaLines = 40;
// How deep modes are read through indicants, calls and clauses.
constexpr int MaxDepth = 24;

bool isWordToken(const Token& t, BoldWord w)
{
    return t.kind == TokenKind::Bold && t.word == w;
}

// Serves a single bind() call, as loadWindow() appends to the window without clearing it. Control
// runs from bind() to parseFormula(), which builds m_nodes, then to nodeMode(), which works modes
// out from the operands up and asks choose() at each operator. The size_t arguments are indexes
// into m_tokens, with `to` and `end` one past the last token.
class Binder {
public:
    Binder(const AnalysedText& text) : m_text(text), m_names(text.names()) {}

    Binding bind(qsizetype position);

private:
    // The formula's tokens around an operator, and what is known of them.
    bool isOperatorToken(size_t k) const;
    bool isUnitBoundary(size_t k) const;
    void loadWindow(qsizetype position);
    int priorityOf(size_t k);
    size_t skipBalanced(size_t k) const;
    size_t skipSecondary(size_t k, size_t end) const;
    size_t skipDeclarer(size_t k, size_t end) const;
    bool startsDeclarer(size_t k) const;

    // Nodes refer to each other by index, as m_nodes moves its elements when it grows. With the
    // usual priorities, `a + b * c` puts a, b and c at 0, 1 and 2, then `*` at 3 with left 1 and
    // right 2, then `+` at 4 with left 0 and right 3.
    struct Node {
        int op = -1;  // the operator's token, or -1 for an operand
        size_t from = 0, to = 0;  // an operand's tokens
        int left = -1, right = -1;  // nodes; a monadic operator has right only
    };
    int parseFormula(size_t& k, size_t end, int minPriority);
    int parseOperand(size_t& k, size_t end);

    ModePtr nodeMode(int node, int depth);
    ModePtr operandMode(size_t from, size_t to, int depth);
    ModePtr primaryMode(size_t from, size_t to, int depth);
    ModePtr unitMode(size_t from, size_t to, int depth);
    ModePtr select(const ModePtr& base, const QByteArray& field, ModePtr* structure);
    ModePtr slice(const ModePtr& base, size_t open);
    ModePtr call(const ModePtr& base);

    // Operators.
    struct Choice {
        Binding::Kind kind = Binding::Kind::Undecided;
        std::optional<Declaration> declaration;
        // Stays null with kind Prelude when the prelude has the symbol but no entry that takes
        // these operands.
        const PreludeEntry* prelude = nullptr;
        QList<Declaration> candidates;
        // Set only when one declaration or prelude entry was settled on; nodeMode() reads null as
        // an unknown mode.
        ModePtr result;
    };
    Choice choose(size_t op, const std::vector<ModePtr>& operands, int depth);
    Choice choose(size_t op, const std::vector<ModePtr>& operands, int depth, bool rowing);

    // Modes of declarations and indicants.
    ModePtr declarationMode(const Declaration& d, int depth);
    ModePtr readDeclarerAt(qsizetype position, qsizetype scope, int depth);
    IndicantLookup indicantsAt(qsizetype scope, int depth);
    ModePtr identifierMode(size_t k, int depth);

    QByteArray text(size_t k) const { return m_texts[k]; }

    const AnalysedText& m_text;
    const NameAnalysis& m_names;
    std::vector<Token> m_tokens;  // the program text's tokens of the window
    // Parallel to m_tokens: m_texts[k] is the spelling of m_tokens[k], so the two must grow
    // together.
    std::vector<QByteArray> m_texts;
    std::vector<Node> m_nodes;
    QHash<qsizetype, ModePtr> m_declared;  // by declaration position
    QSet<qsizetype> m_reading;             // indicants being read, against a loop
};

bool Binder::isOperatorToken(size_t k) const
{
    const Token& t = m_tokens[k];
    if (t.kind == TokenKind::Equals)
        return true;
    // `:=:` and `:/=:` compare names as part of the language, with no declaration to find.
    // isUnitBoundary() relies on their being refused here to end a formula at them.
    if (t.kind == TokenKind::OperatorSymbol)
        return m_texts[k] != ":=:" && m_texts[k] != ":/=:" && m_texts[k] != "::" && m_texts[k] != "::=";
    if (t.kind != TokenKind::Bold)
        return false;
    // The program's own operators are asked for first. A word styled as a prelude operator counts
    // as one only while the program declares no mode of that name; otherwise startsDeclarer() can
    // take it for a mode indicant.
    if (m_names.declaresOperator(m_texts[k]))
        return true;
    return t.style == Style::PreludeOperator && !m_names.declaresMode(m_texts[k]);
}

// What ends a unit around a formula at its own level.
bool Binder::isUnitBoundary(size_t k) const
{
    // Brackets are not listed, because bind() counts nesting before it asks this. In `p :=: q + r`
    // the walk back from `+` stops at `:=:`, so the formula read is `q + r`.
    const Token& t = m_tokens[k];
    switch (t.kind) {
    case TokenKind::Semicolon: case TokenKind::Comma: case TokenKind::Becomes: case TokenKind::Colon:
    case TokenKind::Bar: case TokenKind::BarColon:
        return true;
    case TokenKind::OperatorSymbol:
        return !isOperatorToken(k);
    case TokenKind::Bold:
        if (t.structure != Structure::None)
            return true;
        switch (t.word) {
        case BoldWord::Exit: case BoldWord::Go: case BoldWord::Goto: case BoldWord::Is: case BoldWord::Isnt:
        case BoldWord::Op: case BoldWord::Prio: case BoldWord::Mode: case BoldWord::At:
            return true;
        default:
            break;
        }
        // The pseudo-operators ANDF, ORF and the like.
        return t.style == Style::Keyword && t.word == BoldWord::None && !isOperatorToken(k);
    default:
        return false;
    }
}

void Binder::loadWindow(qsizetype position)
{
    const int line = m_text.lineAt(position);
    const qsizetype from = m_text.lineStart(std::max(0, line - FormulaLines));
    const qsizetype to = m_text.lineStart(std::min(m_text.lineCount(), line + FormulaLines + 1));
    for (const Token& t : m_text.tokens(from, std::max(to, from + 1)))
        if (t.isCode()) {
            m_tokens.push_back(t);
            m_texts.push_back(m_text.textOf(t));
        }
}

int Binder::priorityOf(size_t k)
{
    // A priority the program declares goes before the prelude's. A symbol with neither gets 9, the
    // highest priority Algol 68 has, so it binds as tightly as a dyadic operator can.
    const QByteArray& symbol = m_texts[k];
    for (const Declaration& d : m_names.operatorsAt(symbol, m_tokens[k].start))
        if (d.kind == NameKind::Priority)
            return d.mode.toInt();
    const QList<const PreludeEntry*> p = preludeLookup(PreludeKind::Priority, symbol);
    return p.isEmpty() ? 9 : QByteArray(p.first()->mode).toInt();
}

// A bracket or a clause's first word, and its closer, as a formula nests
// them.
bool opensNest(const Token& t)
{
    return t.kind == TokenKind::Open || t.structure == Structure::Begin || t.structure == Structure::If
           || t.structure == Structure::Case || t.structure == Structure::Do;
}

bool closesNest(const Token& t)
{
    return t.kind == TokenKind::Close || t.structure == Structure::End || t.structure == Structure::Fi
           || t.structure == Structure::Esac || t.structure == Structure::Od;
}

size_t Binder::skipBalanced(size_t k) const
{
    // From an opening bracket or a clause's first word to after its closer.
    int depth = 0;
    // Closers are counted, not matched by kind. In `(a + (b))` the depth goes 1, 2, 1, 0 and the
    // index after the last bracket is returned. An opener without its closer gives the window's
    // size, which can lie past the caller's own end.
    for (; k < m_tokens.size(); ++k) {
        const Token& t = m_tokens[k];
        switch (t.structure) {
        case Structure::OpenParen: case Structure::OpenBracket: case Structure::OpenBrace: case Structure::Begin:
        case Structure::If: case Structure::Case: case Structure::Code:
            ++depth;
            break;
        case Structure::CloseParen: case Structure::CloseBracket: case Structure::CloseBrace: case Structure::End:
        case Structure::Fi: case Structure::Esac: case Structure::Edoc:
            if (--depth == 0)
                return k + 1;
            break;
        case Structure::Do:
            ++depth;
            break;
        case Structure::Od:
            if (--depth == 0)
                return k + 1;
            break;
        default:
            break;
        }
    }
    return m_tokens.size();
}

bool Binder::startsDeclarer(size_t k) const
{
    const Token& t = m_tokens[k];
    if (t.kind != TokenKind::Bold)
        return false;
    switch (t.word) {
    case BoldWord::Long: case BoldWord::Short: case BoldWord::Ref: case BoldWord::Flex: case BoldWord::Struct:
    case BoldWord::Union: case BoldWord::Proc:
        return true;
    default:
        break;
    }
    // A bold word that is no operator here is taken for a mode indicant, and that includes a
    // prelude operator's name which the program has declared as a mode.
    return (t.style == Style::Mode || t.style == Style::BoldWord || t.style == Style::PreludeOperator)
           && !isOperatorToken(k);
}

size_t Binder::skipDeclarer(size_t k, size_t end) const
{
    // Only the place where the declarer ends is wanted, so the reader gets no indicant lookup and
    // the mode it returns is dropped. The text function finds a token's index from its address,
    // which needs the reader to pass on references into m_tokens, not copies. The result is at
    // least k + 1, unless `end` comes first, so callers move forward.
    ModeReader reader(m_tokens, [this](const Token& t) { return m_texts[size_t(&t - m_tokens.data())]; }, {}, true, k);
    reader.declarer();
    return std::min(std::max(reader.at(), k + 1), end);
}

// An operand's secondary from k: where it ends.
size_t Binder::skipSecondary(size_t k, size_t end) const
{
    if (k >= end)
        return end;
    const Token& t = m_tokens[k];
    if (isWordToken(t, BoldWord::Loc) || isWordToken(t, BoldWord::Heap))
        return skipDeclarer(k + 1, end);
    // What follows OF is a secondary of its own: in `re OF z[1]` the slice belongs to z, and the
    // operand ends after the `]`.
    if (t.kind == TokenKind::Identifier && k + 1 < end && isWordToken(m_tokens[k + 1], BoldWord::Of))
        return skipSecondary(k + 2, end);
    // The primary's first part.
    size_t j = k;
    if (t.kind == TokenKind::Open || t.structure == Structure::Begin || t.structure == Structure::If
        || t.structure == Structure::Case) {
        j = skipBalanced(k);
    } else if (isWordToken(t, BoldWord::Long) || isWordToken(t, BoldWord::Short)) {
        // LONG and SHORT begin a denotation as well as a declarer. `LONG 3` ends after the number;
        // for `LONG REAL (x)` the declarer is read again from k, its first word.
        while (j < end && (isWordToken(m_tokens[j], BoldWord::Long) || isWordToken(m_tokens[j], BoldWord::Short)))
            ++j;
        if (j < end && m_tokens[j].kind == TokenKind::Number)
            ++j;
        else
            j = skipDeclarer(k, end);
    } else if (startsDeclarer(k)) {
        j = skipDeclarer(k, end);  // a cast's declarer; its bracket follows
    } else {
        ++j;
    }
    // Calls and slices.
    while (j < end && m_tokens[j].kind == TokenKind::Open && m_tokens[j].bracket != '{')
        j = skipBalanced(j);
    // A bracket left open sends skipBalanced() to the window's end, so the result is cut back to
    // the caller's limit.
    return std::min(j, end);
}

int Binder::parseOperand(size_t& k, size_t end)
{
    // An operator where an operand is due is monadic, and it takes one operand, not a formula. So
    // `- a ^ 2` is read as `(- a) ^ 2`, whatever the priority of `^`, and `- ABS x` nests from the
    // right. With no tokens left the operand is empty (from equals to), and its mode is unknown.
    if (k < end && isOperatorToken(k)) {
        Node n;
        n.op = int(k++);
        n.right = parseOperand(k, end);
        m_nodes.push_back(n);
        return int(m_nodes.size()) - 1;
    }
    Node n;
    n.from = k;
    n.to = k = skipSecondary(k, end);
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

// Reads operators of at least minPriority and leaves k at the first token it did not take, which
// callers can check. Asking for priority + 1 on the right makes equal priorities group from the
// left: in `a - b - c` the right side of the first `-` stops at the second, giving `(a - b) - c`.
int Binder::parseFormula(size_t& k, size_t end, int minPriority)
{
    int left = parseOperand(k, end);
    while (k < end && isOperatorToken(k)) {
        const int priority = priorityOf(k);
        if (priority < minPriority)
            break;
        Node n;
        n.op = int(k++);
        n.left = left;
        n.right = parseFormula(k, end, priority + 1);
        m_nodes.push_back(n);
        left = int(m_nodes.size()) - 1;
    }
    return left;
}

ModePtr Binder::nodeMode(int node, int depth)
{
    if (node < 0 || depth > MaxDepth)
        return unknownMode();
    const Node n = m_nodes[size_t(node)];
    if (n.op < 0)
        return operandMode(n.from, n.to, depth);
    std::vector<ModePtr> operands;
    if (n.left >= 0)
        operands.push_back(nodeMode(n.left, depth + 1));
    // The left operand goes in before the right, as choose() matches operands to parameters by
    // position and tells monadic from dyadic by their number.
    operands.push_back(nodeMode(n.right, depth + 1));
    const Choice c = choose(size_t(n.op), operands, depth + 1);
    // An operator that could not be settled makes its formula's mode unknown. The operator above
    // it may then be undecided too, instead of being bound on a guess.
    return c.result ? c.result : unknownMode();
}

ModePtr Binder::operandMode(size_t from, size_t to, int depth)
{
    if (from >= to || depth > MaxDepth)
        return unknownMode();
    const Token& t = m_tokens[from];
    // A generator yields a name, so `LOC INT` has the mode REF INT.
    if (isWordToken(t, BoldWord::Loc) || isWordToken(t, BoldWord::Heap))
        return refMode(readDeclarerAt(m_tokens[from + 1].start, m_tokens[from + 1].start, depth + 1));
    if (t.kind == TokenKind::Identifier && from + 1 < to && isWordToken(m_tokens[from + 1], BoldWord::Of))
        return select(operandMode(from + 2, to, depth + 1), m_texts[from], nullptr);
    return primaryMode(from, to, depth);
}

ModePtr Binder::primaryMode(size_t from, size_t to, int depth)
{
    const Token& t = m_tokens[from];
    ModePtr m = unknownMode();
    size_t j = from + 1;
    if (t.kind == TokenKind::Identifier) {
        m = identifierMode(from, depth + 1);
    } else if (t.kind == TokenKind::Number || isWordToken(t, BoldWord::Long) || isWordToken(t, BoldWord::Short)) {
        // Counts the size words, LONG up and SHORT down: `LONG LONG 3` is an INT of length 2,
        // `SHORT 3` one of length -1.
        int length = 0;
        size_t k = from;
        for (; k < to && m_tokens[k].kind == TokenKind::Bold; ++k)
            length += isWordToken(m_tokens[k], BoldWord::Long) ? 1 : -1;
        if (k < to && m_tokens[k].kind == TokenKind::Number) {
            const QByteArray& n = m_texts[k];
            // The `r` of a BITS denotation must be tested first, since its digits can include e:
            // `16rfe` would otherwise pass for a REAL.
            const char* mode = n.contains('r') ? "BITS"
                               : (n.contains('.') || n.contains('e') || n.contains('E')) ? "REAL"
                                                                                           : "INT";
            m = plainMode(mode, length);
            j = k + 1;
        } else {
            m = readDeclarerAt(t.start, t.start, depth + 1);
            j = skipDeclarer(from, to);
            // With something after it the declarer belongs to a cast. On its own it is no value,
            // so the mode is unknown.
            return j < to ? m : unknownMode();  // a cast: its mode
        }
    } else if (t.kind == TokenKind::String) {
        // One character between the quotes ("" is one) is a CHAR.
        const QByteArray& s = m_texts[from];
        // A doubled quote stands for one, so `""""` holds a single character. The length is taken
        // after decoding UTF-8, so an accented letter of two bytes still counts as one.
        const QByteArray inner = s.mid(1, s.size() - 2).replace("\"\"", "\"");
        if (QString::fromUtf8(inner).size() == 1) {
            // The mark goes on a copy, so that it stays with this denotation and does not reach a
            // CHAR mode used elsewhere. choose() looks for it when it tries the operands as rows.
            auto c = std::make_shared<Mode>(*plainMode("CHAR"));
            c->rowable = true;
            m = c;
        } else {
            m = rowMode(plainMode("CHAR"));
        }
    } else if (isWordToken(t, BoldWord::True) || isWordToken(t, BoldWord::False)) {
        m = plainMode("BOOL");
    } else if (isWordToken(t, BoldWord::Empty)) {
        m = plainMode("VOID");
    } else if (t.kind == TokenKind::Open || t.structure == Structure::Begin) {
        // The index j is one past the closer, so the range from + 1 to j - 1 is the clause without
        // its brackets.
        j = skipBalanced(from);
        m = unitMode(from + 1, j - 1, depth + 1);
    } else if (t.structure == Structure::If) {
        // The mode of its first alternative.
        j = skipBalanced(from);
        // Inner IFs are counted so that the THEN found is this clause's own: in `IF IF a THEN b
        // ELSE c FI THEN x ELSE y FI` the mode is that of x. Without a THEN the range handed to
        // unitMode() is empty, which gives an unknown mode.
        size_t then = from + 1;
        int nested = 0;
        for (; then + 1 < j; ++then) {
            if (m_tokens[then].structure == Structure::If)
                ++nested;
            else if (m_tokens[then].structure == Structure::Fi)
                --nested;
            else if (nested == 0 && m_tokens[then].structure == Structure::Then)
                break;
        }
        size_t stop = then + 1;
        nested = 0;
        for (; stop + 1 < j; ++stop) {
            const Structure s = m_tokens[stop].structure;
            if (s == Structure::If)
                ++nested;
            else if (s == Structure::Fi)
                --nested;
            else if (nested == 0 && (s == Structure::Else || s == Structure::Elif))
                break;
        }
        m = unitMode(then + 1, stop, depth + 1);
    } else if (startsDeclarer(from)) {
        // A cast: the declarer's mode.
        m = readDeclarerAt(t.start, t.start, depth + 1);
        // The bracket after the declarer holds the value being cast, so it must not go on to the
        // loop below and be read as a call or a slice.
        return m;
    }
    // Calls and slices after it.
    while (j < to && m_tokens[j].kind == TokenKind::Open) {
        // The mode in front decides what a bracket does, not its shape alone: `p(1)` is a call
        // where p is a PROC and a slice where p is a row. REFs are looked through for this test
        // only; call() and slice() get the full mode, since a slice of a name is a name again.
        ModePtr w = m;
        for (int guard = 0; guard < 8 && w->kind == Mode::Kind::Ref; ++guard)
            w = w->of;
        if (w->kind == Mode::Kind::Proc && !(m_tokens[j].bracket == '[' && w->parameters.empty()))
            m = call(m);
        else
            m = slice(m, j);
        j = skipBalanced(j);
    }
    return m;
}

// A serial clause's or a choice's mode: its last unit's, or its first
// alternative's after a bar.
ModePtr Binder::unitMode(size_t from, size_t to, int depth)
{
    if (from >= to || depth > MaxDepth)
        return unknownMode();
    int nested = 0;
    // For now `bar` and `barEnd` hold `to`, meaning that none was found. In `c | a | b`, with c at
    // 0, bar becomes 2 and barEnd 3, so the mode is read from a alone. Semicolons and bars inside
    // nested clauses do not count.
    size_t last = from, bar = to, barEnd = to;
    for (size_t k = from; k < to; ++k) {
        const Token& t = m_tokens[k];
        if (opensNest(t))
            ++nested;
        else if (closesNest(t))
            --nested;
        else if (nested == 0 && t.kind == TokenKind::Semicolon)
            last = k + 1;
        else if (nested == 0 && (t.kind == TokenKind::Bar || t.kind == TokenKind::BarColon)) {
            if (bar == to)
                bar = k + 1;
            else if (barEnd == to)
                barEnd = k;
        }
    }
    if (bar < to)
        return unitMode(bar, barEnd, depth + 1);
    // An assignation's mode is its destination's.
    for (size_t k = last; k < to; ++k)
        if (m_tokens[k].kind == TokenKind::Becomes) {
            to = k;
            break;
        }
    size_t k = last;
    if (k >= to)
        return unknownMode();
    // A formula of its own, apart from the one being read.
    std::vector<Node> outer;
    // Node numbers are indexes into m_nodes, so the outer formula's nodes are put aside whole and
    // brought back afterwards. Adding to them here would leave bind() with nodes of other formulas
    // among its own.
    std::swap(outer, m_nodes);
    const int root = parseFormula(k, to, 1);
    // The formula must use up the unit. In `a :=: b` reading stops after a, and a's mode would be
    // wrong for the whole, so the mode is left unknown.
    const ModePtr m = k == to ? nodeMode(root, depth + 1) : unknownMode();
    std::swap(outer, m_nodes);
    return m;
}

ModePtr Binder::select(const ModePtr& base, const QByteArray& field, ModePtr* structure)
{
    // Through REFs (a name of a structure gives a name of its field) and
    // rows (a row of structures gives a row of the field).
    ModePtr m = base;
    // For a REF to a row of STRUCT (INT n), selecting n counts one REF and one row, then builds
    // INT, a row of INT and a REF to that row.
    int refs = 0;
    std::vector<int> rows;
    for (int guard = 0; guard < 16 && m && !m->isUnknown(); ++guard) {
        if (m->kind == Mode::Kind::Ref) {
            ++refs;
            m = m->of;
        } else if (m->kind == Mode::Kind::Proc && m->parameters.empty()) {
            // A routine without parameters is called here. REFs met before it led to the routine,
            // not to what it yields, so they no longer make the field a name.
            refs = 0;
            m = m->result;
        } else if (m->kind == Mode::Kind::Row) {
            rows.push_back(m->dimensions);
            m = m->of;
        } else {
            break;
        }
    }
    if (!m || m->kind != Mode::Kind::Struct)
        return unknownMode();
    // Handed out before the field is looked for, so bind() learns the structure even when it has
    // no such field and can report the field as undeclared.
    if (structure)
        *structure = m;
    for (const Mode::Field& f : m->fields)
        if (f.name == field) {
            ModePtr out = f.mode;
            // Rows were noted from the outside in, so they are put back in reverse, the outermost
            // last.
            for (auto r = rows.rbegin(); r != rows.rend(); ++r)
                out = rowMode(out, *r);
            // However many REFs were passed, the result carries one.
            return refs > 0 ? refMode(out) : out;
        }
    return unknownMode();
}

ModePtr Binder::slice(const ModePtr& base, size_t open)
{
    ModePtr m = base;
    bool ref = false;
    for (int guard = 0; guard < 16 && m && m->kind == Mode::Kind::Ref; ++guard) {
        ref = true;
        m = m->of;
    }
    if (!m || m->kind != Mode::Kind::Row)
        return unknownMode();
    // Subscripts take dimensions away; trims (with a `:`) keep them.
    int depth = 0, indexes = 0, trims = 0;
    // Depth 1 is the slice's own bracket, so commas and colons in nested brackets are passed over.
    // A comma or the closing bracket ends one subscript, which is then counted as a trim if a
    // colon was seen in it.
    bool trim = false;
    for (size_t k = open; k < m_tokens.size(); ++k) {
        const Token& t = m_tokens[k];
        if (t.kind == TokenKind::Open) {
            ++depth;
        } else if (t.kind == TokenKind::Close && --depth == 0) {
            (trim ? trims : indexes)++;
            break;
        } else if (depth == 1 && t.kind == TokenKind::Comma) {
            (trim ? trims : indexes)++;
            trim = false;
        } else if (depth == 1 && t.kind == TokenKind::Colon) {
            trim = true;
        }
    }
    ModePtr out = m->of;
    // For a row of two dimensions, `a[2, 1:3]` has one index and one trim, leaving a row of one
    // dimension; `a[2, 3]` has two indexes and gives the element's mode. If a was a name, the
    // result is one too.
    if (m->dimensions - indexes > 0)
        out = rowMode(m->of, m->dimensions - indexes);
    return ref ? refMode(out) : out;
}

ModePtr Binder::call(const ModePtr& base)
{
    // A procedure variable is called through its name, so REFs are taken off first. The arguments
    // are not compared with the parameters: the result's mode does not depend on them.
    ModePtr m = base;
    for (int guard = 0; guard < 16 && m && m->kind == Mode::Kind::Ref; ++guard)
        m = m->of;
    return m && m->kind == Mode::Kind::Proc ? m->result : unknownMode();
}

ModePtr Binder::identifierMode(size_t k, int depth)
{
    const QByteArray& name = m_texts[k];
    // The program's declaration goes before the prelude, so a prelude name that is declared again
    // has the program's mode. A name found in neither is unknown, which leaves an operator's
    // choice open where a wrong mode would rule declarations out.
    if (const std::optional<Declaration> d = m_names.resolve(name, m_tokens[k].start, false))
        return declarationMode(*d, depth + 1);
    const QList<const PreludeEntry*> p = preludeLookup(PreludeKind::Identifier, name);
    if (!p.isEmpty())
        return parseMode(p.first()->mode);
    return unknownMode();
}

IndicantLookup Binder::indicantsAt(qsizetype scope, int depth)
{
    // Indicants are resolved from `scope`, where the declarer or its declaration stands, so a mode
    // declared again in an inner range does not change the meaning of an outer declaration. The
    // function keeps `this` and must not outlive the Binder.
    return [this, scope, depth](QByteArrayView indicant) -> ModePtr {
        if (depth > MaxDepth)
            return nullptr;
        const std::optional<Declaration> d = m_names.resolve(indicant, scope, true);
        if (!d || d->kind != NameKind::Mode)
            return nullptr;
        // With `MODE LIST = STRUCT (INT v, REF LIST next)` at the start of the text, the inner
        // LIST becomes a plain mode called `#LIST5`, and the reading ends there. The position in
        // it keeps two modes called LIST in different ranges apart.
        if (m_reading.contains(d->position)) {
            // A mode that holds itself (through a REF): a stand-in that is
            // the same only as itself.
            return plainMode("#" + indicant.toByteArray() + QByteArray::number(d->position));
        }
        return declarationMode(*d, depth + 1);
    };
}

ModePtr Binder::readDeclarerAt(qsizetype position, qsizetype scope, int depth)
{
    // Read from the text and not from the window, since a name's declaration can stand far from
    // the formula that uses it.
    if (depth > MaxDepth || position < 0)
        return unknownMode();
    // The declarer's tokens: to the end of its statement, at the most.
    std::vector<Token> tokens;
    for (const Token& t : m_text.tokens(position, std::min(m_text.size(), position + 16 * 1024))) {
        if (!t.isCode() || t.start < position)
            continue;
        tokens.push_back(t);
        // These bounds keep the cost down on a text that is still being typed and may lack its
        // semicolon; the reader itself stops where the declarer ends.
        if (tokens.size() > 2000 || t.kind == TokenKind::Semicolon)
            break;
    }
    const auto textOf = [this](const Token& t) { return m_text.textOf(t); };
    return ModeReader(tokens, textOf, indicantsAt(scope, depth), true).declarer();
}

ModePtr Binder::declarationMode(const Declaration& d, int depth)
{
    if (depth > MaxDepth)
        return unknownMode();
    if (const auto at = m_declared.constFind(d.position); at != m_declared.constEnd())
        return *at;
    // Noted before the mode is read, as indicantsAt() must see that this declaration is under way
    // when its mode leads back to it. The finished mode is then kept by position, so a name used
    // several times is read once.
    m_reading.insert(d.position);
    ModePtr m;
    switch (d.kind) {
    case NameKind::LoopCounter: m = plainMode("INT"); break;
    case NameKind::Label: case NameKind::Priority: m = unknownMode(); break;
    default:
        if (d.modeAt >= 0 && d.kind != NameKind::Procedure && d.kind != NameKind::Operator
            && !(d.kind == NameKind::Variable && d.isProc && d.mode.startsWith("REF PROC") && d.modeAt < 0)) {
            m = readDeclarerAt(d.modeAt, d.position, depth + 1);
            // The declarer gives the mode of the value and the variable is a name for it: `INT x`
            // has the mode REF INT.
            if (d.kind == NameKind::Variable)
                m = refMode(m);
        } else {
            // Procedures, operators and names without a declarer's position are read from the mode
            // text kept with the declaration.
            m = parseMode(d.mode, indicantsAt(d.position, depth + 1));
        }
        break;
    }
    m_reading.remove(d.position);
    m_declared.insert(d.position, m);
    return m;
}

Binder::Choice Binder::choose(size_t op, const std::vector<ModePtr>& operands, int depth)
{
    // The operands are first tried as they are. With an operator declared for a row of CHAR alone,
    // `"a"` fits nothing in this pass and is taken as a row in the second. An undecided result
    // does not lead to the second pass, as something may still fit.
    const Choice strict = choose(op, operands, depth, false);
    // A denotation of one character is rowed only where no operator takes
    // the operands as they are.
    const bool nothingFits = strict.kind == Binding::Kind::Undeclared
                             || (strict.kind == Binding::Kind::Prelude && !strict.prelude);
    if (nothingFits && std::any_of(operands.begin(), operands.end(), [](const ModePtr& m) { return m->rowable; }))
        return choose(op, operands, depth, true);
    return strict;
}

Binder::Choice Binder::choose(size_t op, const std::vector<ModePtr>& operands, int depth, bool rowing)
{
    Choice choice;
    const QByteArray& symbol = m_texts[op];
    const qsizetype at = m_tokens[op].start;
    enum Fit { Fits, DoesNot, CannotTell };
    const auto isCharRow = [](const ModePtr& m) {
        return m->kind == Mode::Kind::Row && m->dimensions == 1 && m->of && m->of->kind == Mode::Kind::Plain
               && m->of->name == "CHAR" && m->of->length == 0;
    };
    const auto fit = [&](const ModePtr& mode) {
        if (!mode || mode->kind != Mode::Kind::Proc || mode->parameters.size() != operands.size())
            return DoesNot;
        // One mismatch rules a declaration out even if another operand is unknown. For operands
        // INT and unknown, PROC (BOOL, INT) does not fit, while PROC (INT, INT) cannot be told.
        bool tell = true;
        for (size_t i = 0; i < operands.size(); ++i) {
            if (operands[i]->isUnknown() || mode->parameters[i]->isUnknown())
                tell = false;
            else if (!firmlyFits(operands[i], mode->parameters[i])
                     && !(rowing && operands[i]->rowable && isCharRow(mode->parameters[i])))
                return DoesNot;
        }
        return tell ? Fits : CannotTell;
    };
    const QList<Declaration> visible = m_names.operatorsAt(symbol, at);
    QList<Declaration> undecided;
    for (const Declaration& d : visible) {
        // The list holds priority declarations for the symbol as well.
        if (d.kind != NameKind::Operator)
            continue;
        const ModePtr mode = declarationMode(d, depth + 1);
        switch (fit(mode)) {
        case Fits:
            // A declaration that fits wins at once only if none before it was left open. An
            // earlier one might turn out to be the right one, so after an undecided declaration a
            // fitting one just joins the candidates.
            if (undecided.isEmpty()) {
                choice.kind = Binding::Kind::Program;
                choice.declaration = d;
                choice.result = mode->result;
                return choice;
            }
            undecided << d;
            break;
        case CannotTell:
            undecided << d;
            break;
        case DoesNot:
            break;
        }
    }
    const QList<const PreludeEntry*> prelude = preludeLookup(PreludeKind::Operator, symbol);
    const PreludeEntry* fitting = nullptr;
    bool preludeMayFit = false;
    for (const PreludeEntry* e : prelude) {
        const Fit f = fit(parseMode(e->mode));
        if (f == Fits && !fitting)
            fitting = e;
        // Kept apart from `fitting`, because an entry that cannot be told is enough to stop a lone
        // undecided declaration of the program from being chosen below.
        preludeMayFit = preludeMayFit || f != DoesNot;
    }
    if (!undecided.isEmpty()) {
        // The only one the arity allows, where the prelude has none.
        if (undecided.size() == 1 && !preludeMayFit) {
            choice.kind = Binding::Kind::Program;
            choice.declaration = undecided.first();
            choice.result = weakest(declarationMode(undecided.first(), depth + 1))->result;
            return choice;
        }
        choice.kind = Binding::Kind::Undecided;
        choice.candidates = undecided;
        return choice;
    }
    if (!prelude.isEmpty()) {
        choice.kind = Binding::Kind::Prelude;
        // May be null: the symbol is the prelude's, but no entry takes these operands. The caller
        // above checks for this before it tries rows.
        choice.prelude = fitting;
        if (fitting)
            choice.result = parseMode(fitting->mode)->result;
        return choice;
    }
    choice.kind = Binding::Kind::Undeclared;
    return choice;
}

Binding Binder::bind(qsizetype position)
{
    Binding b;
    const std::optional<Token> token = m_text.codeTokenAt(position);
    if (!token)
        return b;
    const Token t = *token;
    const bool symbol = t.kind == TokenKind::OperatorSymbol || t.kind == TokenKind::Equals;
    if (t.kind != TokenKind::Identifier && t.kind != TokenKind::Bold && !symbol)
        return b;
    // Where the names are not read yet, nothing is told.
    if (!m_text.namesRead() && m_text.namesReadUpTo() <= t.start)
        return b;
    // Filled in before the cases part, so that undecided and undeclared results still say which
    // name they are about.
    b.token = t;
    b.name = m_text.textOf(t);
    b.bold = t.kind != TokenKind::Identifier;
    // Where a name is declared, it stands for that declaration.
    if (const std::optional<Declaration> d = m_names.declaredAt(t.start)) {
        b.kind = Binding::Kind::Program;
        b.declaration = d;
        b.isOperator = d->kind == NameKind::Operator || d->kind == NameKind::Priority;
        b.isField = d->kind == NameKind::Field;
        return b;
    }
    loadWindow(position);
    const auto self = std::find_if(m_tokens.begin(), m_tokens.end(), [&](const Token& u) { return u.start == t.start; });
    if (self == m_tokens.end())
        return b;
    const size_t k = size_t(self - m_tokens.begin());
    if (t.kind == TokenKind::Bold && !isOperatorToken(k)) {
        // An empty binding and not b, which already carries the keyword's token and text.
        if (t.style == Style::Keyword)
            return Binding{};
        // A mode indicant.
        if (const std::optional<Declaration> d = m_names.resolve(b.name, position, true); d && d->kind == NameKind::Mode) {
            b.kind = Binding::Kind::Program;
            b.declaration = d;
        } else {
            b.kind = preludeLookup(PreludeKind::Mode, b.name).isEmpty() ? Binding::Kind::Undeclared
                                                                         : Binding::Kind::Prelude;
        }
        return b;
    }
    if (t.kind == TokenKind::Identifier) {
        if (k + 1 < m_tokens.size() && isWordToken(m_tokens[k + 1], BoldWord::Of)) {
            // A field, of the structure the secondary after OF is.
            b.isField = true;
            // select() is called for the structure it hands out; the field's mode is dropped. For
            // a in `a OF b OF c` the operand is `b OF c`, so the structure is the one that b's
            // mode holds.
            size_t end = skipSecondary(k + 2, m_tokens.size());
            ModePtr structure;
            select(operandMode(k + 2, end, 0), b.name, &structure);
            if (!structure) {
                b.kind = Binding::Kind::Undecided;
                return b;
            }
            b.structure = modeText(structure);
            // The pack's bounds mark where the structure's fields are written in the program. A
            // field is looked for between them only, so one of the same name in another structure
            // is not taken.
            if (structure->packStart >= 0) {
                if (const std::optional<Declaration> f =
                        m_names.fieldIn(b.name, structure->packStart, structure->packEnd)) {
                    b.kind = Binding::Kind::Program;
                    b.declaration = f;
                    return b;
                }
                b.kind = Binding::Kind::Undeclared;
                return b;
            }
            b.kind = Binding::Kind::Prelude;  // a field of a prelude mode (COMPLEX's re and im)
            return b;
        }
        if (const std::optional<Declaration> d = m_names.resolve(b.name, position, false)) {
            b.kind = Binding::Kind::Program;
            b.declaration = d;
        } else {
            b.kind = preludeLookup(PreludeKind::Identifier, b.name).isEmpty() ? Binding::Kind::Undeclared
                                                                               : Binding::Kind::Prelude;
        }
        return b;
    }
    // An operator: its formula, around it within its unit. The `=` of a
    // declaration is none.
    if (t.kind == TokenKind::Equals && k >= 2) {
        const Token& name = m_tokens[k - 1];
        const Token& before = m_tokens[k - 2];
        const bool declares =
            name.kind == TokenKind::Identifier
                ? startsDeclarer(k - 2) || before.kind == TokenKind::Close
                : (name.kind == TokenKind::Bold || name.kind == TokenKind::OperatorSymbol)
                      && (isWordToken(before, BoldWord::Op) || isWordToken(before, BoldWord::Prio)
                          || isWordToken(before, BoldWord::Mode) || before.kind == TokenKind::Comma);
        if (declares)
            return Binding{};
    }
    b.isOperator = true;
    size_t from = k, to = k + 1;
    int depth = 0;
    // Out to the unit's ends on either side, over what is nested.
    const auto reaches = [&](size_t at, bool back) {
        // Going back, a closer starts a nest and an opener ends it. An opener met at depth 0
        // encloses the whole formula and stops the walk. In `a + (b; c) * d` the semicolon is
        // passed over, because the depth there is 1.
        const Token& u = m_tokens[at];
        if (back ? closesNest(u) : opensNest(u))
            ++depth;
        else if (back ? opensNest(u) : closesNest(u))
            return depth-- > 0;
        else if (depth == 0 && isUnitBoundary(at))
            return false;
        return true;
    };
    while (from > 0 && reaches(from - 1, true))
        --from;
    // The walk back can end at -1, as the enclosing bracket lowers the depth before it is refused.
    // Without this reset, the walk forward would start a level too low.
    depth = 0;
    while (to < m_tokens.size() && reaches(to, false))
        ++to;
    // The identity declaration's `=` at the unit's start is not the formula's.
    for (size_t e = from + 2; e < k; ++e)
        if (m_tokens[e].kind == TokenKind::Equals && m_tokens[e - 1].kind == TokenKind::Identifier
            && (startsDeclarer(e - 2) || m_tokens[e - 2].kind == TokenKind::Close)) {
            from = e + 1;
            break;
        }
    m_nodes.clear();
    size_t cursor = from;
    parseFormula(cursor, to, 1);
    // The whole formula has to be parsed to learn which operands are this operator's: in `a + b *
    // c` the right one of `+` is `b * c`. If parsing stopped short of it there is no such node,
    // and the declarations visible here are given as candidates.
    const auto node = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const Node& n) { return n.op == int(k); });
    if (node == m_nodes.end()) {
        b.kind = Binding::Kind::Undecided;
        b.candidates = m_names.operatorsAt(b.name, position);
        return b;
    }
    const Node n = *node;
    std::vector<ModePtr> operands;
    if (n.left >= 0)
        operands.push_back(nodeMode(n.left, 0));
    operands.push_back(nodeMode(n.right, 0));
    const Choice c = choose(k, operands, 0);
    b.kind = c.kind;
    b.declaration = c.declaration;
    b.prelude = c.prelude;
    b.candidates = c.candidates;
    // The priority, for a dyadic operator.
    if (operands.size() == 2) {
        // The first one listed is kept, as in priorityOf(), so the priority told is the one the
        // formula was read with. It stays empty where neither the program nor the prelude gives
        // one.
        for (const Declaration& d : m_names.operatorsAt(b.name, position))
            if (d.kind == NameKind::Priority && b.priority.isEmpty())
                b.priority = d.mode;
        if (b.priority.isEmpty()) {
            const QList<const PreludeEntry*> p = preludeLookup(PreludeKind::Priority, b.name);
            if (!p.isEmpty()) {
                b.priority = p.first()->mode;
                b.preludePriority = true;
            }
        }
    }
    return b;
}

}  // namespace

Binding bindingAt(const AnalysedText& text, qsizetype position)
{
    // A new Binder for each question, so no window or kept mode is carried from one position to
    // the next.
    return Binder(text).bind(position);
}

}  // namespace a68
