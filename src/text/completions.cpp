/*
 * Builds the list in passes: names visible in the analysed text, then the sorted prelude table,
 * then, for bold words, the reserved ones. The case of the prefix's first letter picks which kinds
 * are asked for. The passes share one filter, so their order is the order of the items, and the
 * first to offer a name keeps it.
 */
#include "text/completions.h"

#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/a68words.h"
#include "text/analysedtext.h"

#include <QSet>
#include <algorithm>

namespace a68 {

namespace {

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The prelude's entries of one kind whose names start with `key`: the
// table is sorted by kind, then name.
template <typename Visit>
void preludeStartingWith(PreludeKind kind, const QByteArray& key, Visit visit)
{
    const std::vector<PreludeEntry>& table = preludeTable();
    // Must order entries as the table is sorted, or the search lands in the wrong place.
    auto at = std::lower_bound(table.begin(), table.end(), key, [kind](const PreludeEntry& e, const QByteArray& k) {
        return e.kind != kind ? e.kind < kind : QByteArrayView(e.name) < QByteArrayView(k);
    });
    // Names with a common prefix stand together, so the first that differs ends the walk.
    for (; at != table.end() && at->kind == kind && QByteArrayView(at->name).startsWith(key); ++at)
        visit(*at);
}

}  // namespace

QList<CompletionItem> completionsAt(const AnalysedText* text, qsizetype position, QByteArrayView prefix)
{
    const QByteArray key = withoutBlanks(prefix);
    const bool bold = !key.isEmpty() && isUpper(key[0]);
    QList<CompletionItem> items;
    QSet<QByteArray> names;
    const auto add = [&](const QByteArray& name, const QByteArray& mode, CompletionItem::Source source) {
        // The reserved words arrive unfiltered, so the prefix is tested here.
        if (!name.startsWith(key) || names.contains(name))
            return;
        names.insert(name);
        items.append({name, mode, source});
    };
    if (text) {
        // Leaves out the word being written, which may itself read as a declaration. The raw
        // prefix counts, blanks included: "my va" ending at 25 starts at 20.
        for (const Declaration& d : text->names().visibleStartingWith(position, key, bold))
            if (d.kind != NameKind::Priority && d.position != position - prefix.size())
                add(d.name, d.kind == NameKind::Label ? QByteArray("label") : d.mode, CompletionItem::Own);
    }
    if (bold) {
        // In the table's order: its operators come before its modes.
        preludeStartingWith(PreludeKind::Operator, key, [&](const PreludeEntry& e) {
            if (isUpper(e.name[0]))
                add(e.name, "operator", CompletionItem::Prelude);
        });
        preludeStartingWith(PreludeKind::Mode, key,
                            [&](const PreludeEntry& e) { add(e.name, e.mode, CompletionItem::Prelude); });
        for (const char* w : reservedBoldWords())
            add(w, QByteArray(), CompletionItem::Word);
    } else {
        preludeStartingWith(PreludeKind::Identifier, key,
                            [&](const PreludeEntry& e) { add(e.name, e.mode, CompletionItem::Prelude); });
    }
    return items;
}

}  // namespace a68
