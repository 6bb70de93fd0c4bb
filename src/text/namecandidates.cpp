// The program's declarations by the name analysis, the prelude's by its
// table, and the edit distance that ranks them.
#include "text/namecandidates.h"

#include "text/a68prelude.h"
#include "text/analysedtext.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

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

bool isNameKind(a68::NameKind k)
{
    switch (k) {
    case a68::NameKind::Identifier:
    case a68::NameKind::Variable:
    case a68::NameKind::Procedure:
    case a68::NameKind::Parameter:
    case a68::NameKind::LoopCounter:
    case a68::NameKind::Label: return true;
    default: return false;
    }
}

// A name the hints may offer or look for: identifiers and labels, or modes.
bool isOffered(a68::NameKind k)
{
    return isNameKind(k) || k == a68::NameKind::Mode;
}

// The key a declaration is found by: bold words and identifiers apart.
QByteArray lookupKey(bool bold, const QString& name)
{
    return (bold ? "B" : "I") + nameKey(name).toUtf8();
}

bool isBoldName(const QString& name)
{
    return !name.isEmpty() && name[0].isUpper();
}

struct PreludeBrief {
    int keyLength = 0;
    quint64 letters = 0;
};

// The table's names each once, with what the search for near names reads.
struct PreludeCandidates {
    QList<NameCandidate> names;
    std::vector<PreludeBrief> briefs;
};

// Built once for each prelude table put in use (a68prelude.h keeps every
// one, so that its address names it to the end).
const PreludeCandidates& prelude()
{
    static std::mutex lock;
    static std::map<const void*, std::unique_ptr<const PreludeCandidates>> built;
    const std::vector<a68::PreludeEntry>& entries = a68::preludeTable();
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<const PreludeCandidates>& table = built[&entries];
    if (table)
        return *table;
    table = std::make_unique<const PreludeCandidates>([&entries] {
        PreludeCandidates out;
        QSet<QString> seen;
        for (const a68::PreludeEntry& e : entries) {
            if (e.kind != a68::PreludeKind::Identifier && e.kind != a68::PreludeKind::Mode)
                continue;
            const NameCandidate c{QString::fromUtf8(e.name), 0, e.kind == a68::PreludeKind::Mode};
            const QString key = nameKey(c.name);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.names << c;
            out.briefs.push_back({int(key.size()), letterSet(key)});
        }
        return out;
    }());
    return *table;
}

}  // namespace

NameCandidates::NameCandidates(const a68::AnalysedText& text) : m_text(text)
{
    text.readNames();
    m_table = text.names().table();
    const std::vector<a68::Declaration>& all = m_table.declarations;
    m_ranges.resize(m_table.ranges.size());
    for (int i = 0; i < int(all.size()); ++i) {
        const a68::Declaration& d = all[size_t(i)];
        if (!isOffered(d.kind) || d.range < 0 || d.range >= int(m_ranges.size()))
            continue;
        const bool mode = d.kind == a68::NameKind::Mode;
        const QString key = nameKey(QString::fromUtf8(d.name));
        m_ranges[size_t(d.range)].push_back({i, int(key.size()), letterSet(key), mode});
        m_byKey[(mode ? "B" : "I") + key.toUtf8()].push_back(i);
    }
}

NameCandidate NameCandidates::candidate(int declaration) const
{
    const a68::Declaration& d = m_table.declarations[size_t(declaration)];
    // The name as written, blanks and all: its token's bytes.
    QString name = QString::fromUtf8(d.name);
    if (const std::optional<a68::Token> t = m_text.codeTokenAt(d.position); t && t->start == d.position)
        name = QString::fromUtf8(m_text.bytes(t->start, t->end - t->start).toByteArray());
    return {name, d.line + 1, d.kind == a68::NameKind::Mode};
}

std::vector<int> NameCandidates::rangesHolding(qsizetype place) const
{
    std::vector<int> chain = m_table.rangesHolding(place);
    std::sort(chain.begin(), chain.end());  // for binary_search
    return chain;
}

QList<NameCandidate> NameCandidates::visibleAt(qsizetype place) const
{
    std::vector<int> visible;
    for (const a68::Declaration* d : m_table.visibleAt(place))
        if (isOffered(d->kind))
            visible.push_back(int(d - m_table.declarations.data()));
    std::sort(visible.begin(), visible.end());
    QList<NameCandidate> out;
    for (const int i : visible)
        out << candidate(i);
    out << preludeCandidates();
    return out;
}

QList<NameCandidate> NameCandidates::closestAt(const QString& name, qsizetype place, bool mode, int limit) const
{
    const QString key = nameKey(name);
    const quint64 letters = letterSet(key);
    const int most = slipsAllowed(key);
    // The innermost range around the place, then the ranges around it:
    // only their declarations are visible there, an inner one hiding an
    // outer one of the same name.
    std::vector<int> visible;
    QSet<QByteArray> seen;
    const std::vector<a68::Declaration>& all = m_table.declarations;
    for (int r = m_table.rangeAt(place); r >= 0; r = m_table.ranges[size_t(r)].parent) {
        const size_t first = visible.size();
        for (const Brief& b : m_ranges[size_t(r)])
            if (b.isMode == mode && mayBeNear(key.size(), letters, b.keyLength, b.letters, most) &&
                !seen.contains(all[size_t(b.declaration)].name))
                visible.push_back(b.declaration);
        for (size_t k = first; k < visible.size(); ++k)
            seen.insert(all[size_t(visible[k])].name);
    }
    // Only those that may be near go to closestNames(), in the order declared.
    std::sort(visible.begin(), visible.end());
    QList<NameCandidate> near;
    for (const int i : visible)
        near << candidate(i);
    const PreludeCandidates& p = prelude();
    for (qsizetype i = 0; i < p.names.size(); ++i)
        if (p.names[i].isMode == mode &&
            mayBeNear(key.size(), letters, p.briefs[size_t(i)].keyLength, p.briefs[size_t(i)].letters, most))
            near << p.names[i];
    return closestNames(name, near, mode, limit);
}

std::optional<NameCandidate> NameCandidates::declaredOutside(const QString& name, qsizetype place) const
{
    const std::vector<int> holding = rangesHolding(place);
    for (const int i : m_byKey.value(lookupKey(isBoldName(name), name)))
        if (!std::binary_search(holding.begin(), holding.end(), m_table.declarations[size_t(i)].range))
            return candidate(i);
    return std::nullopt;
}

QList<NameCandidate> NameCandidates::declarationsBefore(const QString& name, qsizetype place) const
{
    const std::vector<int> same = m_byKey.value(lookupKey(isBoldName(name), name));
    const std::vector<int> holding = rangesHolding(place);
    QList<NameCandidate> out;
    for (auto i = same.rbegin(); i != same.rend(); ++i) {
        const a68::Declaration& d = m_table.declarations[size_t(*i)];
        if (d.position < place && std::binary_search(holding.begin(), holding.end(), d.range))
            out << candidate(*i);
    }
    return out;
}

QList<NameCandidate> visibleNames(const QByteArray& text, qsizetype place)
{
    const a68::AnalysedText analysed(text, a68::LineBreaks::LineFeed);
    return NameCandidates(analysed).visibleAt(place);
}

const QList<NameCandidate>& preludeCandidates()
{
    return prelude().names;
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

namespace {

// Whether two keys differ by two neighbours swapped and nothing else.
bool isSwap(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    qsizetype k = 0;
    while (k < a.size() && a[k] == b[k])
        ++k;
    return k + 1 < a.size() && a[k] == b[k + 1] && a[k + 1] == b[k] && a.mid(k + 2) == b.mid(k + 2);
}

// Whether `typed` is `meant` with one of its letters doubled.
bool isDoubled(const QString& typed, const QString& meant)
{
    if (typed.size() != meant.size() + 1)
        return false;
    for (qsizetype k = 1; k < typed.size(); ++k)
        if (typed[k] == typed[k - 1] && typed.left(k) + typed.mid(k + 1) == meant)
            return true;
    return false;
}

}  // namespace

QList<NameCandidate> closestNames(const QString& name, const QList<NameCandidate>& candidates, bool mode, int limit)
{
    const QString key = nameKey(name);
    const quint64 letters = letterSet(key);
    const int most = slipsAllowed(key);
    struct Ranked {
        int distance;
        bool prelude;
        bool notSwap;  // two neighbours swapped, or a letter doubled, are the likeliest slips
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
        // A name of one letter is a slip of a longer one of the program's
        // only with a letter left out, never for another letter.
        if (d > most || (d >= int(key.size()) && (ck.size() <= key.size() || c.line == 0)))
            continue;
        seen.insert(ck);
        ranked.push_back({d, c.line == 0, !isSwap(key, ck) && !isDoubled(key, ck), i, c});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.prelude, a.distance, a.notSwap, a.order) < std::tie(b.prelude, b.distance, b.notSwap, b.order);
    });
    QList<NameCandidate> out;
    for (const Ranked& r : ranked) {
        if (out.size() >= limit)
            break;
        out << r.candidate;
    }
    return out;
}
