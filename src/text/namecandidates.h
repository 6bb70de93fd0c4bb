// The names a "did you mean" can offer for a name a68g did not find: those
// the program declares where the name stands, then the prelude's that a
// learner uses most, and the closest of them by edit distance.
//
// The program's names come from a token scan, not a parse: the common
// declaration forms (MODE NAME, PROC name, a mode followed by names with
// or without := and =, parameters, FOR's loop variable), each visible in
// the BEGIN, IF, CASE or loop clause it was declared in. It errs towards
// offering a name that is not quite visible, never towards a crash.
#pragma once

#include "text/a68codetokens.h"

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

// The program's declarations, scanned once, for asking about many places.
class NameScan {
public:
    explicit NameScan(const QByteArray& text);
    // The same from the text's tokens, already made.
    NameScan(const QByteArray& text, const std::vector<a68::CodeToken>& tokens);

    // The names visible at `place` (a byte position): the program's, in
    // the order declared, each name once; then the prelude's.
    QList<NameCandidate> visibleAt(qsizetype place) const;
    // closestNames() over visibleAt(place), without building the whole
    // list: what the hints ask for each undeclared name.
    QList<NameCandidate> closestAt(const QString& name, qsizetype place, bool mode, int limit = 3) const;
    // A declaration of `name` (blanks ignored) that is not visible at
    // `place` (its clause is elsewhere), the first in the text; none when
    // there is none.
    std::optional<NameCandidate> declaredOutside(const QString& name, qsizetype place) const;
    // The program's declarations of `name` (blanks ignored) that come
    // before `place` and are visible there, nearest first.
    QList<NameCandidate> declarationsBefore(const QString& name, qsizetype place) const;

private:
    struct Declaration {
        NameCandidate candidate;
        QString key;  // without blanks
        quint64 letters = 0;  // which characters the key holds, one bit each
        qsizetype position = 0;
        qsizetype rangeStart = 0;
        qsizetype rangeEnd = 0;
    };
    // The clauses that hold declarations, nested, in the order they open;
    // the first is the whole text.
    // What the search for near names reads first, kept together.
    struct Brief {
        int declaration = 0;  // index into m_declarations
        int keyLength = 0;
        quint64 letters = 0;
        bool isMode = false;
    };
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0;
        int parent = -1;
        std::vector<Brief> declarations;
    };
    std::vector<Declaration> m_declarations;
    QHash<QString, std::vector<int>> m_byKey;  // each key's declarations, in text order
    std::vector<Range> m_ranges;
};

// The one question the hints ask: what could `place` in `text` have meant.
// (A fuller analysis of the program's declarations can take its place.)
QList<NameCandidate> visibleNames(const QByteArray& text, qsizetype place);

// The prelude's names and modes a learner meets first.
const QList<NameCandidate>& preludeNames();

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
