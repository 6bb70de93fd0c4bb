// The names a "did you mean" can offer for a name a68g did not find: those
// the program declares where the name stands (read by the name analysis of
// an analysed text, which completion and Go to Declaration read too), then
// the prelude's (the generated table), and the closest of them by edit
// distance.
#pragma once

#include "text/a68names.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

struct NameCandidate {
    QString name;  // as declared, with any blanks it was written with
    int line = 0;  // 1-based line of its declaration; 0 for the prelude's
    bool isMode = false;  // a MODE's indicant, or a prelude mode
    friend bool operator==(const NameCandidate& a, const NameCandidate& b)
    {
        return a.name == b.name && a.line == b.line && a.isMode == b.isMode;
    }
};

namespace a68 {
class AnalysedText;
}

// The program's declarations, read once, for asking about many places.
// Lines are the analysed text's (for the hints, counted by LF as a68g's
// diagnostics count them).
class NameCandidates {
public:
    explicit NameCandidates(const a68::AnalysedText& text);

    // The names (identifiers, labels, modes) visible at `place` (a byte
    // position): the program's, in the order declared, each name once;
    // then the prelude's.
    QList<NameCandidate> visibleAt(qsizetype place) const;
    // closestNames() over visibleAt(place), without building the whole
    // list: what the hints ask for each undeclared name.
    QList<NameCandidate> closestAt(const QString& name, qsizetype place, bool mode, int limit = 3) const;
    // A declaration of `name` (blanks ignored; a mode for a bold name)
    // that is not visible at `place` (its range is elsewhere), the first
    // in the text; none when there is none.
    std::optional<NameCandidate> declaredOutside(const QString& name, qsizetype place) const;
    // The program's declarations of `name` (blanks ignored) that come
    // before `place` and whose ranges hold it, nearest first: the one
    // visible there and those it hides.
    QList<NameCandidate> declarationsBefore(const QString& name, qsizetype place) const;

private:
    // What the search for near names reads first, kept together.
    struct Brief {
        int declaration = 0;  // into the index's declarations
        int keyLength = 0;
        quint64 letters = 0;
        bool isMode = false;
    };
    NameCandidate candidate(int declaration) const;
    // The innermost range at `place` and those around it, in index order.
    std::vector<int> rangesHolding(qsizetype place) const;

    const a68::AnalysedText& m_text;
    a68::NameTable m_table;
    std::vector<std::vector<Brief>> m_ranges;  // each range's names, by the table's ranges
    QHash<QByteArray, std::vector<int>> m_byKey;  // "I" or "B" and the name: its declarations, in text order
};

// The one question the hints ask: what could `place` in `text` have meant.
QList<NameCandidate> visibleNames(const QByteArray& text, qsizetype place);

// The prelude's identifiers and modes, from the generated table, each once.
const QList<NameCandidate>& preludeCandidates();

// a68g ignores blanks in a name: "max int" is "maxint".
QString nameKey(const QString& name);

// The edit distance (insertions, deletions, substitutions and swaps of two
// neighbours) between two names, blanks ignored.
int nameDistance(const QString& a, const QString& b);

// The closest candidates to `name` that are close enough to be a slip of
// the keyboard, at most `limit`: the program's first, then the prelude's,
// each by distance; only names (not modes) for a name, only modes for a
// mode. The name itself is never offered.
QList<NameCandidate> closestNames(const QString& name, const QList<NameCandidate>& candidates, bool mode,
                                  int limit = 3);
