// The declarations a token scan finds, their ranges, the prelude's short
// list, and the edit distance that ranks them.
#include "text/namecandidates.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace {

using a68::CodeToken;
using a68::CodeTokenKind;

// A mode word or a bold word standing for a mode: what comes before the
// names of a declaration.
bool isModeToken(const CodeToken& t)
{
    return t.kind == CodeTokenKind::Mode || t.kind == CodeTokenKind::BoldWord ||
           (t.kind == CodeTokenKind::Keyword && (t.text == "PROC" || t.text == "REF" || t.text == "FLEX" ||
                                                 t.text == "LOC" || t.text == "HEAP"));
}

// One bit per character a name may hold (letters, digits, _; the rest
// share one): an edit changes at most two bits of two names' sets, so
// names whose sets differ in more than twice the distance allowed are
// never near.
quint64 letterSet(const QString& key)
{
    quint64 set = 0;
    for (const QChar c : key) {
        const ushort u = c.unicode();
        int bit = 63;
        if (u >= 'a' && u <= 'z')
            bit = u - 'a';
        else if (u >= 'A' && u <= 'Z')
            bit = 26 + u - 'A';
        else if (u >= '0' && u <= '9')
            bit = 52 + u - '0';
        else if (u == '_')
            bit = 62;
        set |= quint64(1) << bit;
    }
    return set;
}

// The bits set, without a call: the library's count is one where the
// processor's instruction may not be used.
int bitsSet(quint64 x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return int((x * 0x0101010101010101ULL) >> 56);
}

// Whether two keys, of these lengths and letters, may be within `most`
// edits of each other.
bool mayBeNear(qsizetype aLength, quint64 aLetters, qsizetype bLength, quint64 bLetters, int most)
{
    return std::abs(int(aLength - bLength)) <= most && bitsSet(aLetters ^ bLetters) <= 2 * most;
}

// One slip in a short name, about one in three in a longer one.
int slipsAllowed(const QString& key)
{
    return std::max(1, int(key.size()) / 3);
}

bool isDeclarationEnd(const CodeToken& t)
{
    return t.text == ":=" || t.text == "=" || t.text == "," || t.text == ";" || t.text == ")";
}

}  // namespace

NameScan::NameScan(const QByteArray& text) : NameScan(text, a68::codeTokens(text)) {}

NameScan::NameScan(const QByteArray& text, const std::vector<CodeToken>& tokens)
{
    // The ranges open at each point. A loop's header words (FOR ... WHILE)
    // and its DO make one range, up to its OD.
    enum class Range { Clause, LoopHeader, Loop };
    struct Open {
        qsizetype start;
        Range kind;
        size_t firstDeclaration;
        int range;  // in m_ranges
    };
    m_ranges.push_back({0, text.size(), -1, {}});
    std::vector<Open> open{{0, Range::Clause, 0, 0}};
    const auto push = [&](qsizetype start, Range kind) {
        m_ranges.push_back({start, text.size(), open.back().range, {}});
        open.push_back({start, kind, m_declarations.size(), int(m_ranges.size()) - 1});
    };
    int depth = 0;       // brackets, for the lists of a declaration
    int listDepth = -1;  // the bracket depth of the declaration list going on, or -1
    const auto declare = [&](const CodeToken& t, bool isMode) {
        Declaration d;
        d.candidate = {QString::fromUtf8(t.text), t.line, isMode};
        d.key = nameKey(d.candidate.name);
        d.letters = letterSet(d.key);
        d.position = t.start;
        d.rangeStart = open.back().start;
        d.rangeEnd = text.size();
        m_ranges[size_t(open.back().range)].declarations.push_back(
            {int(m_declarations.size()), int(d.key.size()), d.letters, isMode});
        m_byKey[d.key].push_back(int(m_declarations.size()));
        m_declarations.push_back(std::move(d));
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CodeToken& t = tokens[i];
        const CodeToken* before = i > 0 ? &tokens[i - 1] : nullptr;
        const CodeToken* after = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        if (t.kind == CodeTokenKind::Keyword) {
            const bool inHeader = open.back().kind == Range::LoopHeader;
            if (t.text == "DO" && inHeader)
                open.back().kind = Range::Loop;
            else if ((t.text == "FOR" || t.text == "WHILE") && !inHeader)
                push(t.start, Range::LoopHeader);
            else if (t.text == "BEGIN" || t.text == "IF" || t.text == "CASE" || t.text == "DO")
                push(t.start, t.text == "DO" ? Range::Loop : Range::Clause);
            else if ((t.text == "END" || t.text == "FI" || t.text == "ESAC" || t.text == "OD") && open.size() > 1) {
                m_ranges[size_t(open.back().range)].end = t.end;
                for (size_t k = open.back().firstDeclaration; k < m_declarations.size(); ++k)
                    if (m_declarations[k].rangeStart == open.back().start && m_declarations[k].rangeEnd == text.size())
                        m_declarations[k].rangeEnd = t.end;
                open.pop_back();
            }
            if (t.text == "MODE" && after && after->kind == CodeTokenKind::BoldWord)
                declare(*after, true);
            if (t.text == "FOR" && after && after->kind == CodeTokenKind::Identifier)
                declare(*after, false);
            continue;
        }
        if (t.text == "(" || t.text == "[") {
            ++depth;
        } else if (t.text == ")" || t.text == "]") {
            --depth;
            if (listDepth > depth)
                listDepth = -1;
        } else if (t.text == ";") {
            listDepth = -1;
        }
        if (t.kind != CodeTokenKind::Identifier)
            continue;
        const bool afterMode = before && isModeToken(*before);
        const bool inList = before && before->text == "," && listDepth == depth;
        if ((afterMode || inList) && (!after || isDeclarationEnd(*after))) {
            declare(t, false);
            listDepth = depth;
        }
    }
}

QList<NameCandidate> NameScan::visibleAt(qsizetype place) const
{
    QList<NameCandidate> out;
    QSet<QString> seen;
    for (const Declaration& d : m_declarations) {
        if (place < d.rangeStart || place >= d.rangeEnd || seen.contains(d.key))
            continue;
        seen.insert(d.key);
        out << d.candidate;
    }
    out << preludeNames();
    return out;
}

QList<NameCandidate> NameScan::closestAt(const QString& name, qsizetype place, bool mode, int limit) const
{
    const QString key = nameKey(name);
    const quint64 letters = letterSet(key);
    const int most = slipsAllowed(key);
    // The innermost clause around the place, then the clauses around it:
    // only their declarations are visible there.
    auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), place,
                                  [](qsizetype p, const Range& r) { return p < r.start; });
    int range = after == m_ranges.begin() ? 0 : int(after - m_ranges.begin()) - 1;
    while (range > 0 && !(m_ranges[size_t(range)].start <= place && place < m_ranges[size_t(range)].end))
        range = m_ranges[size_t(range)].parent;
    std::vector<int> visible;
    for (; range >= 0; range = m_ranges[size_t(range)].parent)
        for (const Brief& b : m_ranges[size_t(range)].declarations)
            if (b.isMode == mode && mayBeNear(key.size(), letters, b.keyLength, b.letters, most))
                visible.push_back(b.declaration);
    // Only those that may be near go to closestNames(), in the order declared.
    std::sort(visible.begin(), visible.end());
    QList<NameCandidate> near;
    QSet<QString> seen;
    for (const int i : visible) {
        const Declaration& d = m_declarations[size_t(i)];
        if (!seen.contains(d.key)) {
            seen.insert(d.key);
            near << d.candidate;
        }
    }
    near << preludeNames();
    return closestNames(name, near, mode, limit);
}

std::optional<NameCandidate> NameScan::declaredOutside(const QString& name, qsizetype place) const
{
    for (const int i : m_byKey.value(nameKey(name))) {
        const Declaration& d = m_declarations[size_t(i)];
        if (!(d.rangeStart <= place && place < d.rangeEnd))
            return d.candidate;
    }
    return std::nullopt;
}

QList<NameCandidate> NameScan::declarationsBefore(const QString& name, qsizetype place) const
{
    const std::vector<int> same = m_byKey.value(nameKey(name));
    QList<NameCandidate> out;
    for (auto i = same.rbegin(); i != same.rend(); ++i) {
        const Declaration& d = m_declarations[size_t(*i)];
        if (d.position < place && d.rangeStart <= place && place < d.rangeEnd)
            out << d.candidate;
    }
    return out;
}

QList<NameCandidate> visibleNames(const QByteArray& text, qsizetype place)
{
    return NameScan(text).visibleAt(place);
}

const QList<NameCandidate>& preludeNames()
{
    static const QList<NameCandidate> names = [] {
        QList<NameCandidate> out;
        for (const char* n : {"print", "read", "write", "newline", "newpage", "space", "whole", "fixed", "float",
                              "max int", "min int", "max real", "small real", "pi", "sqrt", "exp", "ln", "log",
                              "sin", "cos", "tan", "arctan", "random", "stand in", "stand out", "stand error",
                              "read int", "read real", "read string", "read char", "read bool", "print int",
                              "print real", "char in string", "int width", "real width", "blank", "null character"})
            out << NameCandidate{QString::fromLatin1(n), 0, false};
        for (const char* m : {"INT", "REAL", "BOOL", "CHAR", "STRING", "BITS", "BYTES", "VOID", "COMPL", "FILE",
                              "CHANNEL", "FORMAT", "SEMA"})
            out << NameCandidate{QString::fromLatin1(m), 0, true};
        // UPB and LWB are operators, but a learner types them where a name goes.
        for (const char* o : {"UPB", "LWB", "ABS", "ENTIER", "ROUND", "ODD", "SIGN"})
            out << NameCandidate{QString::fromLatin1(o), 0, false};
        return out;
    }();
    return names;
}

QString nameKey(const QString& name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            key += c;
    return key;
}

// Optimal string alignment: a swap of two neighbours counts one, which is
// how "coutner" is one slip from "counter".
int nameDistance(const QString& a, const QString& b)
{
    const QString s = nameKey(a), t = nameKey(b);
    const qsizetype n = s.size(), m = t.size();
    std::vector<int> prev2(size_t(m + 1)), prev(size_t(m + 1)), cur(size_t(m + 1));
    for (qsizetype j = 0; j <= m; ++j)
        prev[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = s[i - 1] == t[j - 1] ? 0 : 1;
            int d = std::min({prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1, prev[size_t(j - 1)] + cost});
            if (i > 1 && j > 1 && s[i - 1] == t[j - 2] && s[i - 2] == t[j - 1])
                d = std::min(d, prev2[size_t(j - 2)] + 1);
            cur[size_t(j)] = d;
        }
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return prev[size_t(m)];
}

QList<NameCandidate> closestNames(const QString& name, const QList<NameCandidate>& candidates, bool mode, int limit)
{
    const QString key = nameKey(name);
    const quint64 letters = letterSet(key);
    const int most = slipsAllowed(key);
    struct Ranked {
        int distance;
        bool prelude;
        int order;
        NameCandidate candidate;
    };
    std::vector<Ranked> ranked;
    QSet<QString> seen;
    for (int i = 0; i < candidates.size(); ++i) {
        const NameCandidate& c = candidates[i];
        const QString ck = nameKey(c.name);
        if (c.isMode != mode || ck == key || seen.contains(ck))
            continue;
        // Far apart in length or letters is never a slip; and it saves the distance.
        if (!mayBeNear(key.size(), letters, ck.size(), letterSet(ck), most))
            continue;
        const int d = nameDistance(key, ck);
        if (d > most || d >= int(key.size()))
            continue;
        seen.insert(ck);
        ranked.push_back({d, c.line == 0, i, c});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.prelude, a.distance, a.order) < std::tie(b.prelude, b.distance, b.order);
    });
    QList<NameCandidate> out;
    for (const Ranked& r : ranked) {
        if (out.size() >= limit)
            break;
        out << r.candidate;
    }
    return out;
}
