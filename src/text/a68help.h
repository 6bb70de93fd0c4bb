// What the editor offers while writing, from the program's own names (a
// NameIndex) and the prelude table: the completion list at a place, the
// signature of the call being written, and the description of a name.
// No widgets: the editor shows what these give.
#pragma once

#include "text/a68names.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace a68 {

struct CompletionItem {
    enum Source : std::uint8_t { Own, Prelude, Word };
    QByteArray name;  // what is inserted
    QByteArray mode;  // shown beside it; may be empty
    Source source = Own;
};

// The names that start with `prefix` (compared without blanks), for a word
// being written at `position`: the program's own visible there first (when
// `index` is given), then the prelude's, then, for an upper-case prefix,
// the reserved words and modes. An upper-case prefix offers bold words
// only, a lower-case one identifiers only; an empty one identifiers.
QList<CompletionItem> completionsAt(const NameIndex* index, qsizetype position, QByteArrayView prefix);

// A call tip: the procedure's parameters with the one being typed marked
// by [highlightStart, highlightEnd) bytes of `text` (empty when the
// argument is past the last parameter).
struct SignatureTip {
    QByteArray text;
    int highlightStart = 0;
    int highlightEnd = 0;
};
// The tip for a call being written (see callAt), or nothing when the name
// is no procedure the program or the prelude declares with parameters.
std::optional<SignatureTip> signatureTip(const NameIndex* index, const CallAt& call);

// What hovering over the token at `position` shows: for a name its mode
// and where the program declares it (line numbers from 1) or the prelude's
// description; for an operator every declaration of it with its priority.
// Empty for anything else.
QString describeAt(const NameIndex& index, qsizetype position);

// A name from the token at `position` that Go to Declaration looks for.
struct NameAtPlace {
    QByteArray name;
    bool bold = false;
    bool found = false;  // there is a name at the place
};
NameAtPlace nameAt(const NameIndex& index, qsizetype position);

}  // namespace a68
