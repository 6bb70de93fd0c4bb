// The completion list at a place: the program's own names visible there
// (from an analysed text's names), the prelude's, and the reserved words.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>

namespace a68 {

class AnalysedText;

struct CompletionItem {
    enum Source : std::uint8_t { Own, Prelude, Word };
    QByteArray name;  // what is inserted
    QByteArray mode;  // shown beside it; may be empty
    Source source = Own;
};

// The names that start with `prefix` (compared without blanks), for a word
// being written at `position`: the program's own visible there first (when
// `text` is given; as far as its names are read), then the prelude's,
// then, for an upper-case prefix, the reserved words and modes. An
// upper-case prefix offers bold words only, a lower-case one identifiers
// only; an empty one identifiers. The work grows with the names that fit
// the prefix, not with all those in scope.
QList<CompletionItem> completionsAt(const AnalysedText* text, qsizetype position, QByteArrayView prefix);

}  // namespace a68
