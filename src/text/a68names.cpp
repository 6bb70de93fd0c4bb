// The name analysis: the lexing core's styles grouped into words, then one
// pass over the words with a stack of open constructs that opens and
// closes ranges and records declarations where a unit starts.
#include "text/a68names.h"

#include "text/a68lexer.h"
#include "text/a68prelude.h"
#include "text/a68words.h"

#include <QSet>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace a68 {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isOperatorChar(char c)
{
    return std::strchr("+-*/<>=~^&%!?@\\", c) != nullptr && c != 0;
}

NameToken::Word boldWordOf(QByteArrayView w)
{
    struct Known {
        const char* text;
        NameToken::Word word;
    };
    static const Known known[] = {
        {"LONG", NameToken::Long}, {"SHORT", NameToken::Short}, {"REF", NameToken::Ref}, {"FLEX", NameToken::Flex},
        {"STRUCT", NameToken::Struct}, {"UNION", NameToken::Union}, {"PROC", NameToken::Proc},
        {"LOC", NameToken::Loc}, {"HEAP", NameToken::Heap}, {"MODE", NameToken::ModeWord}, {"PRIO", NameToken::Prio},
        {"OP", NameToken::Op}, {"EXIT", NameToken::Exit},
    };
    // Most bold words are none of these: INT, BEGIN, a user's mode.
    if (w.size() < 2 || w.size() > 6 || !std::strchr("LSRFUPHMOE", w[0]))
        return NameToken::NoWord;
    for (const Known& k : known)
        if (w == k.text)
            return k.word;
    return NameToken::NoWord;
}

}  // namespace

int readNameTokens(QByteArrayView line, int lineNumber, qsizetype base, int startState, std::vector<NameToken>& out)
{
    thread_local std::vector<std::uint8_t> styles;
    styles.resize(size_t(line.size()));
    const int endState = lexLine(line, startState, styles.data()).endState;
    const qsizetype n = line.size();
    const auto styleAt = [&](qsizetype i) { return Style(styles[size_t(i)]); };
    const auto push = [&](NameToken::Kind kind, qsizetype start, qsizetype end, char bracket = 0) {
        NameToken token;
        token.kind = kind;
        token.bracket = bracket;
        token.line = lineNumber;
        token.start = base + start;
        token.end = base + end;
        out.push_back(token);
    };
    for (qsizetype i = 0; i < n;) {
        const Style s = styleAt(i);
        const char c = line[i];
        qsizetype j = i + 1;
        switch (s) {
        case Style::Identifier: {
            while (j < n && styleAt(j) == Style::Identifier)
                ++j;
            // a68g drops blanks inside an identifier: `new line` is one name.
            if (!out.empty() && out.back().kind == NameToken::Identifier && out.back().end >= base) {
                bool blanksOnly = true;
                for (qsizetype k = out.back().end - base; k < i && blanksOnly; ++k)
                    blanksOnly = isBlank(line[k]);
                if (blanksOnly) {
                    out.back().end = base + j;
                    break;
                }
            }
            push(NameToken::Identifier, i, j);
            break;
        }
        case Style::Keyword: case Style::Mode: case Style::PreludeOperator: case Style::BoldWord:
            while (j < n && styleAt(j) == s && line[j] != ' ')
                ++j;
            push(NameToken::Bold, i, j);
            out.back().style = s;
            out.back().structure = classifyBoldWord(line.data() + i, int(j - i)).token;
            out.back().word = boldWordOf(line.sliced(i, j - i));
            break;
        case Style::Number:
            while (j < n && styleAt(j) == Style::Number)
                ++j;
            push(NameToken::Number, i, j);
            break;
        case Style::String:
            while (j < n && styleAt(j) == Style::String)
                ++j;
            push(NameToken::String, i, j);
            break;
        case Style::Bracket:
            if (c == '(' || c == '[' || c == '{')
                push(NameToken::Open, i, j, c);
            else if (c == ')' || c == ']' || c == '}')
                push(NameToken::Close, i, j, c);
            else if (c == '|' && j < n && line[j] == ':') {
                push(NameToken::BarColon, i, j + 1);
                ++j;
            } else if (c == '|' || c == '!')
                push(NameToken::Bar, i, j);
            else
                push(NameToken::Other, i, j);
            break;
        case Style::Operator:
            if (c == ',') {
                push(NameToken::Comma, i, j);
            } else if (c == ';') {
                push(NameToken::Semicolon, i, j);
            } else if (c == ':') {
                if (line.sliced(i).startsWith(":=:")) {
                    j = i + 3;
                    push(NameToken::OperatorSymbol, i, j);
                } else if (line.sliced(i).startsWith(":/=:")) {
                    j = i + 4;
                    push(NameToken::OperatorSymbol, i, j);
                } else if (j < n && line[j] == '=') {
                    ++j;
                    push(NameToken::Becomes, i, j);
                } else {
                    push(NameToken::Colon, i, j);
                }
            } else if (c == '=' && !(j < n && (line[j] == '=' || line[j] == ':'))) {
                push(NameToken::Equals, i, j);
            } else if (isOperatorChar(c)) {
                // An operator symbol, with the := of an assigning operator.
                while (j < n && styleAt(j) == Style::Operator && isOperatorChar(line[j]))
                    ++j;
                const bool colon = j + 1 < n && line[j] == ':';
                if (colon && line[j + 1] == '=')
                    j += 2;  // +:= and the like
                else if (colon)
                    ++j;  // +=: and the like
                push(NameToken::OperatorSymbol, i, j);
            } else {
                push(NameToken::Other, i, j);
            }
            break;
        default:
            break;  // blanks, comments, pragmats, formats, errors
        }
        i = j;
    }
    return endState;
}

// One pass over the tokens; see the file's comment in a68names.h.
class NameParser {
public:
    NameParser(NameIndex& index) : m(index), t(index.m_tokens), text(index.m_text) {}

    void run();

private:
    enum class Frame : std::uint8_t { Begin, Paren, Square, Brace, If, Case, Loop, Routine };
    struct Open {
        Frame kind = Frame::Begin;
        int rangeDepth = 0;  // open ranges before this construct
        int keepDepth = 0;   // open ranges a part switch goes back to
        // A declaration list going on after a comma: its declarer.
        bool list = false;
        NameKind listKind = NameKind::Identifier;
        QByteArray listMode;
        bool loopBody = false;
        bool afterBar = false;  // a bracket's part after | or |: (a brief choice's)
    };

    qsizetype size() const { return qsizetype(t.size()); }
    NameToken::Kind kind(qsizetype i) const { return i < size() ? t[size_t(i)].kind : NameToken::Other; }
    QByteArrayView word(qsizetype i) const
    {
        if (i >= size())
            return {};
        const NameToken& k = t[size_t(i)];
        return QByteArrayView(text.constData() + k.start, k.end - k.start);
    }
    bool isBold(qsizetype i, NameToken::Word w) const { return i < size() && t[size_t(i)].word == w; }
    bool isOpen(qsizetype i, char b) const { return kind(i) == NameToken::Open && t[size_t(i)].bracket == b; }
    bool isClose(qsizetype i, char b) const { return kind(i) == NameToken::Close && t[size_t(i)].bracket == b; }
    Token wordToken(qsizetype i) const { return i < size() ? t[size_t(i)].structure : Token::None; }
    bool isModeIndicant(qsizetype i) const
    {
        if (kind(i) != NameToken::Bold)
            return false;
        const Style s = t[size_t(i)].style;
        return s == Style::Mode
               || (s == Style::BoldWord
                   && (m_userOperators.isEmpty() || !m_userOperators.contains(word(i).toByteArray())));
    }

    int openRange(qsizetype start);
    void closeRangesTo(int depth, qsizetype end);
    void push(Frame kind, qsizetype start, bool withRange);
    void closeFrame(size_t frame, qsizetype end);
    // Ends the routine texts whose body the token at i ends.
    void endRoutines(qsizetype i);
    int findFrame(Frame kind) const;
    void partSwitch(Frame kind, qsizetype i, bool nests);

    qsizetype skipBalanced(qsizetype i) const;
    qsizetype declarer(qsizetype i) const;
    QByteArray modeText(qsizetype from, qsizetype to) const;
    bool routineHeader(qsizetype i, qsizetype* next);
    bool conformitySpecifier(qsizetype i, qsizetype* next);
    Declaration& declare(NameKind kind, qsizetype token, QByteArray mode);
    QByteArray nameText(qsizetype i) const;
    qsizetype declaration(qsizetype i);
    qsizetype declareList(qsizetype i, NameKind kind, const QByteArray& mode);

    NameIndex& m;
    const std::vector<NameToken>& t;
    const QByteArray& text;
    std::vector<Open> frames;
    std::vector<int> openRanges;
    int pendingRoutine = -1;  // the declaration the next routine text belongs to
    QSet<QByteArray> m_userOperators;
};

int NameParser::openRange(qsizetype start)
{
    const int parent = openRanges.empty() ? -1 : openRanges.back();
    m.m_ranges.push_back({start, qsizetype(text.size()), parent});
    m.m_rangeDeclarations.emplace_back();
    openRanges.push_back(int(m.m_ranges.size()) - 1);
    return openRanges.back();
}

void NameParser::closeRangesTo(int depth, qsizetype end)
{
    while (int(openRanges.size()) > depth && openRanges.size() > 1) {
        m.m_ranges[size_t(openRanges.back())].end = end;
        openRanges.pop_back();
    }
}

void NameParser::push(Frame kind, qsizetype start, bool withRange)
{
    Open f;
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

void NameParser::endRoutines(qsizetype i)
{
    const qsizetype at = i < size() ? t[size_t(i)].start : qsizetype(text.size());
    while (!frames.empty() && frames.back().kind == Frame::Routine)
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
void NameParser::partSwitch(Frame kind, qsizetype i, bool nests)
{
    if (frames.empty() || frames.back().kind != kind)
        return;
    Open& f = frames.back();
    closeRangesTo(f.keepDepth, t[size_t(i)].start);
    openRange(t[size_t(i)].end);
    if (nests)
        f.keepDepth = int(openRanges.size());
}

qsizetype NameParser::skipBalanced(qsizetype i) const
{
    int depth = 0;
    for (; i < size(); ++i) {
        if (kind(i) == NameToken::Open)
            ++depth;
        else if (kind(i) == NameToken::Close && --depth == 0)
            return i + 1;
        else if (kind(i) == NameToken::Semicolon || (kind(i) == NameToken::Bold && wordToken(i) != Token::None))
            return -1;  // not a declarer's brackets: give up early
    }
    return -1;
}

// The end of a declarer starting at i, or -1.
qsizetype NameParser::declarer(qsizetype i) const
{
    while (isBold(i, NameToken::Long) || isBold(i, NameToken::Short))
        ++i;
    if (isBold(i, NameToken::Ref) || isBold(i, NameToken::Flex))
        return declarer(i + 1);
    if (isOpen(i, '[')) {
        const qsizetype after = skipBalanced(i);
        return after < 0 ? -1 : declarer(after);
    }
    if (isBold(i, NameToken::Struct) || isBold(i, NameToken::Union))
        return isOpen(i + 1, '(') ? skipBalanced(i + 1) : -1;
    if (isBold(i, NameToken::Proc)) {
        qsizetype j = i + 1;
        if (isOpen(j, '(')) {
            j = skipBalanced(j);
            if (j < 0)
                return -1;
        }
        return declarer(j);
    }
    return isModeIndicant(i) ? i + 1 : -1;
}

QByteArray NameParser::modeText(qsizetype from, qsizetype to) const
{
    m.m_modeSpans.emplace_back(int(from), int(to));
    QByteArray out;
    int square = 0;
    for (qsizetype i = from; i < to && i < size(); ++i) {
        const NameToken::Kind k = kind(i);
        if (square > 0 && !(k == NameToken::Comma || isClose(i, ']') || isOpen(i, '['))) {
            continue;
        }
        const bool tight = out.isEmpty() || out.endsWith('(') || out.endsWith('[') || k == NameToken::Close
                           || (k == NameToken::Comma);
        if (!tight && !(square > 0))
            out += ' ';
        if (k == NameToken::Identifier)
            out += nameText(i);
        else
            out += word(i).toByteArray();
        if (isOpen(i, '['))
            ++square;
        else if (isClose(i, ']'))
            --square;
    }
    return out;
}

QByteArray NameParser::nameText(qsizetype i) const
{
    return withoutBlanks(word(i));
}

Declaration& NameParser::declare(NameKind kind, qsizetype token, QByteArray mode)
{
    Declaration d;
    d.kind = kind;
    d.name = kind == NameKind::Mode || kind == NameKind::Operator || kind == NameKind::Priority
                 ? word(token).toByteArray()
                 : nameText(token);
    d.mode = std::move(mode);
    d.position = t[size_t(token)].start;
    d.line = t[size_t(token)].line;
    d.range = openRanges.back();
    if (d.kind != NameKind::Procedure && d.kind != NameKind::Operator) {
        const ProcModeParts parts = splitProcMode(d.mode);
        d.isProc = parts.isProc;
        d.parameters = parts.parameters;
        d.result = parts.result;
    }
    m.m_declarations.push_back(std::move(d));
    m.m_rangeDeclarations[size_t(m.m_declarations.back().range)].push_back(int(m.m_declarations.size()) - 1);
    return m.m_declarations.back();
}

// A routine text's header at i: `(INT a, b, REAL x) INT:` or `VOID:`. On
// a match it opens the routine's range, declares the parameters, fills in
// the declaration it belongs to, and sets next after the colon.
bool NameParser::routineHeader(qsizetype i, qsizetype* next)
{
    struct Param {
        QByteArray mode;
        qsizetype token;
    };
    std::vector<Param> params;
    qsizetype j = i;
    if (isOpen(i, '(')) {
        j = i + 1;
        QByteArray mode;
        for (;;) {
            if (kind(j) == NameToken::Identifier && !mode.isEmpty()) {
                params.push_back({mode, j});
                ++j;
            } else {
                const qsizetype end = declarer(j);
                if (end < 0 || kind(end) != NameToken::Identifier)
                    return false;
                mode = modeText(j, end);
                params.push_back({mode, end});
                j = end + 1;
            }
            if (kind(j) == NameToken::Comma) {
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
    if (resultEnd < 0 || kind(resultEnd) != NameToken::Colon)
        return false;
    const QByteArray result = modeText(j, resultEnd);
    push(Frame::Routine, t[size_t(i)].start, true);
    QByteArrayList written, modes;
    for (const Param& p : params) {
        declare(NameKind::Parameter, p.token, p.mode);
        written.append(p.mode + ' ' + nameText(p.token));
        modes.append(p.mode);
    }
    if (pendingRoutine >= 0) {
        Declaration& d = m.m_declarations[size_t(pendingRoutine)];
        d.parameters = written;
        d.result = result;
        d.isProc = true;
        d.mode = "PROC " + (modes.isEmpty() ? QByteArray() : "(" + modes.join(", ") + ") ") + result;
        if (d.kind == NameKind::Variable)
            d.mode = "REF " + d.mode;
        pendingRoutine = -1;
    }
    *next = resultEnd + 1;
    return true;
}

// A conformity case's specifier `(INT i):` in its IN part, or after the
// bar of the brief form `(u | (INT i): ...)`: i is visible in the unit
// after the colon, which ends as a routine's body does.
bool NameParser::conformitySpecifier(qsizetype i, qsizetype* next)
{
    if (frames.empty() || !isOpen(i, '(')
        || !(frames.back().kind == Frame::Case || (frames.back().kind == Frame::Paren && frames.back().afterBar)))
        return false;
    const qsizetype end = declarer(i + 1);
    if (end < 0)
        return false;
    const bool named = kind(end) == NameToken::Identifier;
    const qsizetype close = named ? end + 1 : end;
    if (!isClose(close, ')') || kind(close + 1) != NameToken::Colon)
        return false;
    push(Frame::Routine, t[size_t(i)].start, true);
    if (named)
        declare(NameKind::Identifier, end, modeText(i + 1, end));
    *next = close + 2;
    return true;
}

// Declares the names of a list `name = unit, name := unit, name` with one
// declarer; returns where the unit of the first name starts.
qsizetype NameParser::declareList(qsizetype i, NameKind kind, const QByteArray& mode)
{
    if (this->kind(i) != NameToken::Identifier)
        return i;
    const NameToken::Kind after = this->kind(i + 1);
    NameKind k = kind;
    if (kind != NameKind::Procedure)
        k = after == NameToken::Equals ? NameKind::Identifier : NameKind::Variable;
    QByteArray declared = mode;
    if (k == NameKind::Variable && kind != NameKind::Procedure)
        declared = "REF " + mode;
    Declaration& d = declare(k, i, declared);
    if (kind == NameKind::Procedure && after == NameToken::Becomes)
        d.kind = NameKind::Variable;
    if (after == NameToken::Equals || after == NameToken::Becomes) {
        pendingRoutine = kind == NameKind::Procedure || mode.startsWith("PROC") ? int(m.m_declarations.size()) - 1 : -1;
        return i + 2;
    }
    return i + 1;
}

// A declaration starting at i, at the start of a unit: returns where
// reading goes on, or i when there is none.
qsizetype NameParser::declaration(qsizetype i)
{
    Open& frame = frames.back();
    if (isBold(i, NameToken::ModeWord)) {
        qsizetype j = i + 1;
        while (kind(j) == NameToken::Bold && kind(j + 1) == NameToken::Equals) {
            qsizetype end = j + 2;
            int depth = 0;
            for (; end < size(); ++end) {
                const NameToken::Kind k = kind(end);
                if (k == NameToken::Open)
                    ++depth;
                else if (k == NameToken::Close && --depth < 0)
                    break;
                else if (depth == 0 && (k == NameToken::Comma || k == NameToken::Semicolon))
                    break;
                else if (k == NameToken::Bold && wordToken(end) != Token::None)
                    break;
            }
            declare(NameKind::Mode, j, modeText(j + 2, end));
            j = kind(end) == NameToken::Comma ? end + 1 : end;
            if (j == end)
                break;
        }
        return j;
    }
    if (isBold(i, NameToken::Prio)) {
        qsizetype j = i + 1;
        while (kind(j + 1) == NameToken::Equals && kind(j + 2) == NameToken::Number) {
            declare(NameKind::Priority, j, word(j + 2).toByteArray());
            m_userOperators.insert(word(j).toByteArray());
            j += 3;
            if (kind(j) != NameToken::Comma)
                break;
            ++j;
        }
        return j;
    }
    if (isBold(i, NameToken::Op)) {
        qsizetype j = i + 1;
        if (isOpen(j, '(')) {  // OP (INT, INT) INT name = ...
            j = skipBalanced(j);
            j = j < 0 ? -1 : declarer(j);
            if (j < 0)
                return i + 1;
        }
        if ((kind(j) == NameToken::Bold || kind(j) == NameToken::OperatorSymbol) && kind(j + 1) == NameToken::Equals) {
            m_userOperators.insert(word(j).toByteArray());
            declare(NameKind::Operator, j, QByteArray());
            pendingRoutine = int(m.m_declarations.size()) - 1;
            return j + 2;
        }
        return i + 1;
    }
    qsizetype j = i;
    if (isBold(j, NameToken::Loc) || isBold(j, NameToken::Heap))
        ++j;
    if (isBold(j, NameToken::Proc) && kind(j + 1) == NameToken::Identifier) {
        frame.list = true;
        frame.listKind = NameKind::Procedure;
        frame.listMode.clear();
        return declareList(j + 1, NameKind::Procedure, QByteArray());
    }
    const qsizetype end = declarer(j);
    if (end < 0 || kind(end) != NameToken::Identifier)
        return j == i ? i : j;
    const NameToken::Kind after = kind(end + 1);
    if (!(after == NameToken::Equals || after == NameToken::Becomes || after == NameToken::Comma
          || after == NameToken::Semicolon || after == NameToken::Close || after == NameToken::Bold
          || end + 1 >= size()))
        return i;
    frame.list = true;
    frame.listKind = NameKind::Identifier;
    frame.listMode = modeText(j, end);
    return declareList(end, NameKind::Identifier, frame.listMode);
}

void NameParser::run()
{
    openRange(0);  // the whole text
    push(Frame::Begin, 0, false);
    bool unitStart = true;
    for (qsizetype i = 0; i < size();) {
        const NameToken& k = t[size_t(i)];
        const NameToken::Kind kk = k.kind;
        const Token w = wordToken(i);
        if (unitStart) {
            if (kk == NameToken::Identifier && kind(i + 1) == NameToken::Colon) {
                declare(NameKind::Label, i, QByteArray());
                i += 2;
                continue;
            }
            const qsizetype next = declaration(i);
            if (next != i) {
                unitStart = false;
                i = next;
                continue;
            }
        }
        unitStart = false;
        // A routine text: after a PROC or OP declaration's `=`, or a
        // bracket of formal parameters anywhere.
        if (kk == NameToken::Open || pendingRoutine >= 0) {
            qsizetype next = i;
            if (routineHeader(i, &next) || conformitySpecifier(i, &next)) {
                i = next;
                unitStart = false;
                continue;
            }
            pendingRoutine = -1;
        }
        const bool endsUnit = kk == NameToken::Semicolon || kk == NameToken::Comma || kk == NameToken::Close
                              || kk == NameToken::Bar || kk == NameToken::BarColon
                              || (w != Token::None && w != Token::Begin && w != Token::If && w != Token::Case
                                  && w != Token::For && w != Token::Code)
                              || isBold(i, NameToken::Exit);
        if (endsUnit)
            endRoutines(i);
        switch (kk) {
        case NameToken::Semicolon:
            frames.back().list = false;
            unitStart = true;
            break;
        case NameToken::Comma: {
            Open& f = frames.back();
            if (f.list && kind(i + 1) == NameToken::Identifier) {
                const NameToken::Kind after = kind(i + 2);
                if (after == NameToken::Equals || after == NameToken::Becomes || after == NameToken::Comma
                    || after == NameToken::Semicolon || after == NameToken::Close) {
                    const QByteArray mode = f.listMode;
                    i = declareList(i + 1, f.listKind, mode);
                    continue;
                }
            }
            unitStart = f.kind != Frame::Square;
            break;
        }
        case NameToken::Open:
            push(k.bracket == '(' ? Frame::Paren : k.bracket == '[' ? Frame::Square : Frame::Brace, k.start,
                 k.bracket == '(');
            unitStart = k.bracket == '(';
            break;
        case NameToken::Close: {
            const Frame want = k.bracket == ')' ? Frame::Paren : k.bracket == ']' ? Frame::Square : Frame::Brace;
            const int f = findFrame(want);
            if (f > 0)
                closeFrame(size_t(f), k.start);
            break;
        }
        case NameToken::Bar:
        case NameToken::BarColon:
            partSwitch(Frame::Paren, i, kk == NameToken::BarColon);
            if (frames.back().kind == Frame::Paren)
                frames.back().afterBar = true;
            unitStart = true;
            break;
        case NameToken::Colon:
            unitStart = true;  // after a label or a case's specifier
            break;
        default:
            break;
        }
        switch (w) {
        case Token::Begin: push(Frame::Begin, k.start, true); unitStart = true; break;
        case Token::If: push(Frame::If, k.start, true); unitStart = true; break;
        case Token::Case: push(Frame::Case, k.start, true); unitStart = true; break;
        case Token::Then: case Token::Else: partSwitch(Frame::If, i, false); unitStart = true; break;
        case Token::Elif: partSwitch(Frame::If, i, true); unitStart = true; break;
        case Token::In: case Token::Out: partSwitch(Frame::Case, i, false); unitStart = true; break;
        case Token::Ouse: partSwitch(Frame::Case, i, true); unitStart = true; break;
        case Token::For: case Token::From: case Token::By: case Token::To: case Token::Downto:
            if (frames.back().kind != Frame::Loop || frames.back().loopBody)
                push(Frame::Loop, k.start, true);
            if (w == Token::For && kind(i + 1) == NameToken::Identifier) {
                declare(NameKind::LoopCounter, i + 1, "INT");
                ++i;
            }
            break;
        case Token::While:
            if (frames.back().kind != Frame::Loop || frames.back().loopBody)
                push(Frame::Loop, k.start, true);
            partSwitch(Frame::Loop, i, true);
            unitStart = true;
            break;
        case Token::Do:
            if (frames.back().kind != Frame::Loop || frames.back().loopBody)
                push(Frame::Loop, k.start, true);
            partSwitch(Frame::Loop, i, false);
            frames.back().loopBody = true;
            unitStart = true;
            break;
        case Token::End: case Token::Fi: case Token::Esac: case Token::Od: {
            const Frame want = w == Token::End ? Frame::Begin
                               : w == Token::Fi ? Frame::If
                               : w == Token::Esac ? Frame::Case
                                                  : Frame::Loop;
            const int f = findFrame(want);
            if (f > 0)
                closeFrame(size_t(f), k.start);
            break;
        }
        default:
            if (isBold(i, NameToken::Exit))
                unitStart = true;
            break;
        }
        ++i;
    }
    closeRangesTo(1, qsizetype(text.size()));
}

void NameIndex::read(QByteArrayView text)
{
    m_text.resize(text.size());
    if (!text.isEmpty())
        std::memcpy(m_text.data(), text.data(), size_t(text.size()));
    m_ranges.clear();
    m_declarations.clear();
    m_rangeDeclarations.clear();
    m_tokens.clear();
    m_modeSpans.clear();
    m_modeSpanReach.clear();
    const char* s = m_text.constData();
    const qsizetype n = m_text.size();
    int state = TextStartState;
    qsizetype start = 0;
    int line = 0;
    m_tokens.reserve(size_t(n / 3));  // about one token in three bytes of a program
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || s[i] == '\n' || (s[i] == '\r' && (i + 1 == n || s[i + 1] != '\n'))) {
            const qsizetype end = i == n ? n : i + 1;
            if (end > start || i == n)
                state = readNameTokens(QByteArrayView(s + start, end - start), line, start, state, m_tokens);
            start = end;
            ++line;
        }
    }
    NameParser(*this).run();
    std::sort(m_modeSpans.begin(), m_modeSpans.end());
    m_modeSpanReach.reserve(m_modeSpans.size());
    for (const auto& [first, last] : m_modeSpans)
        m_modeSpanReach.push_back(std::max(last, m_modeSpanReach.empty() ? 0 : m_modeSpanReach.back()));
}

int NameIndex::rangeAt(qsizetype position) const
{
    if (m_ranges.empty())
        return -1;
    // The last range to start at or before the position, then out to the
    // first that holds it.
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), position,
                                        [](qsizetype p, const NameRange& r) { return p < r.start; });
    int r = int(after - m_ranges.begin()) - 1;
    while (r > 0 && !(m_ranges[size_t(r)].start <= position && position <= m_ranges[size_t(r)].end))
        r = m_ranges[size_t(r)].parent;
    return std::max(r, 0);
}

namespace {

bool isBoldKind(NameKind k)
{
    return k == NameKind::Mode || k == NameKind::Operator || k == NameKind::Priority;
}

}  // namespace

QList<const Declaration*> NameIndex::visibleAt(qsizetype position) const
{
    QList<const Declaration*> visible;
    // Names hidden by a declaration in a range further in: an identifier and
    // a bold word of the same letters never hide each other.
    QSet<QByteArray> seen;
    const auto keyOf = [](const Declaration& d) {
        return (isBoldKind(d.kind) ? d.kind == NameKind::Priority ? "P" : "B" : "I") + d.name;
    };
    for (int r = rangeAt(position); r >= 0; r = m_ranges[size_t(r)].parent) {
        const std::vector<int>& here = m_rangeDeclarations[size_t(r)];
        for (int d : here) {
            const Declaration& decl = m_declarations[size_t(d)];
            if (decl.kind == NameKind::Operator || !seen.contains(keyOf(decl)))
                visible.append(&decl);
        }
        for (int d : here)
            seen.insert(keyOf(m_declarations[size_t(d)]));
    }
    return visible;
}

const Declaration* NameIndex::resolve(QByteArrayView name, qsizetype position, bool bold) const
{
    const QByteArray key = withoutBlanks(name);
    for (int r = rangeAt(position); r >= 0; r = m_ranges[size_t(r)].parent)
        for (int d : m_rangeDeclarations[size_t(r)]) {
            const Declaration& decl = m_declarations[size_t(d)];
            if (isBoldKind(decl.kind) == bold && decl.kind != NameKind::Priority && decl.name == key)
                return &decl;
        }
    return nullptr;
}

QList<const Declaration*> NameIndex::operatorsAt(QByteArrayView symbol, qsizetype position) const
{
    QList<const Declaration*> found;
    bool priorityFound = false;
    for (int r = rangeAt(position); r >= 0; r = m_ranges[size_t(r)].parent) {
        bool priorityHere = false;
        for (int d : m_rangeDeclarations[size_t(r)]) {
            const Declaration& decl = m_declarations[size_t(d)];
            if (decl.name != symbol)
                continue;
            if (decl.kind == NameKind::Operator) {
                found.append(&decl);
            } else if (decl.kind == NameKind::Priority && !priorityFound) {
                found.append(&decl);
                priorityHere = true;
            }
        }
        priorityFound = priorityFound || priorityHere;
    }
    return found;
}

int NameIndex::tokenAt(qsizetype position) const
{
    const auto after = std::upper_bound(m_tokens.begin(), m_tokens.end(), position,
                                        [](qsizetype p, const NameToken& k) { return p < k.start; });
    if (after == m_tokens.begin())
        return -1;
    const int k = int(after - m_tokens.begin()) - 1;
    return position <= m_tokens[size_t(k)].end ? k : -1;
}

QByteArray NameIndex::tokenText(int token) const
{
    const NameToken& k = m_tokens[size_t(token)];
    QByteArray out;
    for (qsizetype i = k.start; i < k.end; ++i)
        if (k.kind != NameToken::Identifier || !isBlank(m_text[i]))
            out += m_text[i];
    return out;
}

CallAt callAt(const SourceLines& lines, qsizetype position, int maxLines)
{
    CallAt call;
    const int last = lines.lineAt(position);
    int first = std::max(0, last - maxLines + 1);
    // Start where the lexer state is known.
    while (first < last && !lines.stateAt(first))
        ++first;
    const std::optional<int> state = lines.stateAt(first);
    if (!state)
        return call;
    std::vector<NameToken> tokens;
    std::vector<QByteArray> texts;
    int st = *state;
    for (int line = first; line <= last; ++line) {
        const qsizetype start = lines.lineStart(line);
        const qsizetype length = (line == last ? position : lines.lineStart(line + 1)) - start;
        const QByteArrayView bytes = lines.lineText(line, length);
        const size_t before = tokens.size();
        st = readNameTokens(bytes, line, start, st, tokens);
        for (size_t k = before; k < tokens.size(); ++k)
            texts.push_back(bytes.sliced(tokens[k].start - start, tokens[k].end - tokens[k].start).toByteArray());
    }
    int commas = 0, depth = 0;
    for (int k = int(tokens.size()) - 1; k >= 0; --k) {
        const NameToken& tk = tokens[size_t(k)];
        if (tk.end > position)
            continue;
        if (tk.kind == NameToken::Close) {
            ++depth;
        } else if (tk.kind == NameToken::Open) {
            if (depth > 0) {
                --depth;
                continue;
            }
            if (tk.bracket == '(' && k > 0 && tokens[size_t(k - 1)].kind == NameToken::Identifier) {
                call.name = withoutBlanks(texts[size_t(k - 1)]);
                call.nameStart = tokens[size_t(k - 1)].start;
                call.open = tk.start;
                call.argument = commas;
                return call;
            }
            // A display or a bracketed unit inside the call: its commas
            // are not the call's.
            commas = 0;
        } else if (depth == 0) {
            if (tk.kind == NameToken::Comma)
                ++commas;
            else if (tk.kind == NameToken::Semicolon)
                return call;
            else if (tk.structure != Token::None)
                return call;  // THEN, BEGIN ...: a unit of its own
        }
    }
    return call;
}

namespace {

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool NameIndex::applyEdit(qsizetype position, qsizetype removed, QByteArrayView inserted)
{
    if (position < 0 || removed < 0 || position + removed > m_text.size() || (removed == 0 && inserted.isEmpty()))
        return false;
    for (char c : inserted)
        if (!isNameByte(c))
            return false;
    for (qsizetype i = position; i < position + removed; ++i)
        if (!isNameByte(m_text[i]))
            return false;
    // The identifier the edit is inside of, its ends included. Letters at
    // its end never join the next token (they would be one name already);
    // at its start they could join a number before it (1e5).
    int k = tokenAt(position);
    if (k > 0 && m_tokens[size_t(k)].start == position && m_tokens[size_t(k)].kind != NameToken::Identifier
        && m_tokens[size_t(k - 1)].end == position)
        --k;  // at a name's end, with a bracket right after it
    if (k < 0)
        return false;
    NameToken& token = m_tokens[size_t(k)];
    if (token.kind != NameToken::Identifier || position + removed > token.end)
        return false;
    if (position == token.start && k > 0 && m_tokens[size_t(k - 1)].end == token.start
        && m_tokens[size_t(k - 1)].kind != NameToken::Bold)
        return false;
    // A name inside a mode's text (a field of a STRUCT) is part of that
    // mode: read the text again.
    const auto span = std::upper_bound(m_modeSpans.begin(), m_modeSpans.end(), std::make_pair(k, INT_MAX));
    if (span != m_modeSpans.begin() && m_modeSpanReach[size_t(span - m_modeSpans.begin() - 1)] > k)
        return false;
    const qsizetype delta = inserted.size() - removed;
    const qsizetype oldEnd = token.end;
    // It stays a name: not empty, and starting with a letter.
    QByteArray name = m_text.mid(token.start, position - token.start) + inserted.toByteArray()
                      + m_text.mid(position + removed, oldEnd - position - removed);
    // A name's blanks lie inside it: one left at an end is no longer the name's.
    if (name.isEmpty() || isBlank(name.front()) || isBlank(name.back()))
        return false;
    name = withoutBlanks(name);
    if (name[0] < 'a' || name[0] > 'z')
        return false;

    const auto first = std::lower_bound(m_declarations.begin(), m_declarations.end(), token.start,
                                        [](const Declaration& d, qsizetype p) { return d.position < p; });
    // A parameter's name is written into its procedure's signature too.
    QByteArray* written = nullptr;
    if (first != m_declarations.end() && first->position == token.start && first->kind == NameKind::Parameter) {
        written = signatureEntry(size_t(first - m_declarations.begin()));
        if (!written)
            return false;  // read the text again
    }

    m_text.replace(position, removed, inserted.toByteArray());
    token.end += delta;
    for (size_t t = size_t(k) + 1; t < m_tokens.size(); ++t) {
        m_tokens[t].start += delta;
        m_tokens[t].end += delta;
    }
    for (NameRange& r : m_ranges) {
        if (r.start >= oldEnd)
            r.start += delta;
        if (r.end >= oldEnd)
            r.end += delta;
    }
    // Declarations are in the order of the text: those after the name move,
    // the one it names is renamed.
    if (written)
        *written = first->mode + ' ' + name;
    for (auto d = first; d != m_declarations.end(); ++d) {
        if (d->position == token.start)
            d->name = name;
        else
            d->position += delta;
    }
    return true;
}

// The parameters of one routine are declared one after the other, just
// after the procedure whose signature lists them as written.
QByteArray* NameIndex::signatureEntry(size_t parameter)
{
    size_t firstOfRun = parameter;
    while (firstOfRun > 0 && m_declarations[firstOfRun - 1].kind == NameKind::Parameter)
        --firstOfRun;
    if (firstOfRun == 0)
        return nullptr;
    Declaration& owner = m_declarations[firstOfRun - 1];
    const qsizetype index = qsizetype(parameter - firstOfRun);
    const Declaration& p = m_declarations[parameter];
    if (!owner.isProc || index >= owner.parameters.size() || owner.parameters[index] != p.mode + ' ' + p.name)
        return nullptr;
    return &owner.parameters[index];
}

}  // namespace a68
