/*
 * Answers questions about a name from two sources, the program's NameIndex first and the prelude
 * table second. In completion, call tips and plain names a declaration of the program hides the
 * prelude's of the same name, while an operator gets the declarations of both. nameAt turns a
 * position into a name and whether it is bold, and describeAt builds on that. Nothing is kept
 * between calls.
 */
#include "text/a68help.h"

#include "text/a68prelude.h"
#include "text/a68words.h"

#include <QSet>

namespace a68 {

namespace {

bool isBoldKind(NameKind k)
{
    return k == NameKind::Mode || k == NameKind::Operator || k == NameKind::Priority;
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

const char* kindWord(NameKind k)
{
    switch (k) {
    case NameKind::Identifier: return "identifier";
    case NameKind::Variable: return "variable";
    case NameKind::Procedure: return "procedure";
    case NameKind::Parameter: return "parameter";
    case NameKind::LoopCounter: return "loop counter";
    case NameKind::Label: return "label";
    case NameKind::Mode: return "mode";
    case NameKind::Operator: return "operator";
    case NameKind::Priority: return "priority";
    }
    return "name";
}

// `name (A a, B b) R`, marking the parameter `argument`.
SignatureTip tipFor(const QByteArray& name, const QByteArrayList& parameters, const QByteArray& result, int argument)
{
    SignatureTip tip;
    tip.text = name + " (";
    for (int p = 0; p < parameters.size(); ++p) {
        if (p > 0)
            tip.text += ", ";
        // Measured after the separator, so the comma stays unmarked: for f with INT a and REAL b
        // and argument 1, the text grows to "f (INT a, REAL b" and the range is 10 to 16. An
        // argument past the last parameter matches none and leaves both ends at 0.
        if (p == argument)
            tip.highlightStart = int(tip.text.size());
        tip.text += parameters[p];
        if (p == argument)
            tip.highlightEnd = int(tip.text.size());
    }
    tip.text += ") " + result;
    return tip;
}

}  // namespace

QList<CompletionItem> completionsAt(const NameIndex* index, qsizetype position, QByteArrayView prefix)
{
    const QByteArray key = withoutBlanks(prefix);
    const bool bold = !key.isEmpty() && isUpper(key[0]);
    QList<CompletionItem> items;
    QSet<QByteArray> names;
    const auto add = [&](const QByteArray& name, const QByteArray& mode, CompletionItem::Source source) {
        // The first source to add a name keeps it, so the order of the loops below matters: a name
        // the program declares shows the program's mode, not the prelude's.
        if (!name.startsWith(key) || names.contains(name))
            return;
        names.insert(name);
        items.append({name, mode, source});
    };
    if (index) {
        // A declaration that starts where the prefix does is the word being written, so it is not
        // offered: with a 2-byte prefix at position 12, that is the one at 10. The prefix counts
        // with its blanks here, as positions are places in the text. A PRIO is skipped so that it
        // can't take the name before its operator does.
        for (const Declaration* d : index->visibleAt(position))
            if (isBoldKind(d->kind) == bold && d->kind != NameKind::Priority && d->position != position - prefix.size())
                add(d->name, d->kind == NameKind::Label ? QByteArray("label") : d->mode, CompletionItem::Own);
    }
    for (const PreludeEntry& e : preludeTable()) {
        // Operators spelled in symbols don't complete a word, so just those that start with a
        // capital are added.
        if (bold ? e.kind == PreludeKind::Mode : e.kind == PreludeKind::Identifier)
            add(e.name, e.mode, CompletionItem::Prelude);
        else if (bold && e.kind == PreludeKind::Operator && isUpper(e.name[0]))
            add(e.name, "operator", CompletionItem::Prelude);
    }
    if (bold)
        for (const char* w : reservedBoldWords())
            add(w, QByteArray(), CompletionItem::Word);
    return items;
}

std::optional<SignatureTip> signatureTip(const NameIndex* index, const CallAt& call)
{
    if (call.name.isEmpty())
        return std::nullopt;
    if (index) {
        // The name is looked up as seen from the call's opening bracket. A program name that is no
        // procedure, or has no parameters, ends the search, because it hides a prelude procedure
        // of the same name.
        if (const Declaration* d = index->resolve(call.name, call.open, false)) {
            if (!d->isProc || d->parameters.isEmpty())
                return std::nullopt;
            return tipFor(d->name, d->parameters, d->result, call.argument);
        }
    }
    const QList<const PreludeEntry*> found = preludeLookup(PreludeKind::Identifier, call.name);
    if (found.isEmpty())
        return std::nullopt;
    const ProcModeParts parts = splitProcMode(found.first()->mode);
    if (parts.parameters.isEmpty())
        return std::nullopt;
    SignatureTip tip = tipFor(found.first()->name, parts.parameters, parts.result, call.argument);
    // The note goes on a line below the signature, after the highlight was measured, so the
    // offsets stay valid.
    const QString note = preludeNote(call.name);
    if (!note.isEmpty())
        tip.text += "\n" + note.toUtf8();
    return tip;
}

NameAtPlace nameAt(const NameIndex& index, qsizetype position)
{
    NameAtPlace place;
    const int token = index.tokenAt(position);
    if (token < 0)
        return place;
    const NameToken& k = index.tokens()[size_t(token)];
    if (k.kind != NameToken::Identifier && k.kind != NameToken::Bold && k.kind != NameToken::OperatorSymbol)
        return place;
    place.name = index.tokenText(token);
    // An operator symbol such as + counts as bold too, which sends later lookups to operators and
    // modes instead of identifiers.
    place.bold = k.kind != NameToken::Identifier;
    place.found = true;
    return place;
}

QString describeAt(const NameIndex& index, qsizetype position)
{
    const NameAtPlace place = nameAt(index, position);
    if (!place.found)
        return {};
    QStringList lines;
    const QString name = QString::fromUtf8(place.name);
    const auto declaredAt = [](const Declaration* d) { return QStringLiteral("line %1").arg(d->line + 1); };
    // An operator: all its declarations, the program's and the prelude's.
    const QList<const Declaration*> ownOperators = index.operatorsAt(place.name, position);
    const QList<const PreludeEntry*> preludeOperators = preludeLookup(PreludeKind::Operator, place.name);
    // A bold name with a PRIO but no OP, in the program or the prelude, is not treated as an
    // operator and goes on to the plain lookup below.
    const bool isOperator = place.bold && (!preludeOperators.isEmpty()
                                          || std::any_of(ownOperators.begin(), ownOperators.end(), [](auto* d) {
                                                 return d->kind == NameKind::Operator;
                                             }));
    if (isOperator) {
        for (const Declaration* d : ownOperators)
            lines << (d->kind == NameKind::Priority
                          ? QStringLiteral("PRIO %1 = %2 (%3)").arg(name, QString::fromUtf8(d->mode), declaredAt(d))
                          : QStringLiteral("OP %1 %2 (%3)").arg(name, QString::fromUtf8(d->mode), declaredAt(d)));
        // A PRIO of the program replaces the prelude's, which is listed only when the program
        // gives none. The OP lines of both are kept, since one operator can be declared for
        // several operand modes.
        const bool ownPriority = std::any_of(ownOperators.begin(), ownOperators.end(),
                                             [](auto* d) { return d->kind == NameKind::Priority; });
        const QList<const PreludeEntry*> priority = preludeLookup(PreludeKind::Priority, place.name);
        if (!ownPriority && !priority.isEmpty())
            lines << QStringLiteral("PRIO %1 = %2 (standard prelude)").arg(name, priority.first()->mode);
        for (const PreludeEntry* e : preludeOperators)
            lines << QStringLiteral("OP %1 %2").arg(name, e->mode);
        const QString note = preludeNote(place.name);
        if (!note.isEmpty())
            lines << note;
        return lines.join('\n');
    }
    if (const Declaration* d = index.resolve(place.name, position, place.bold)) {
        // Trimming drops the leading blank that an empty mode would leave before the name.
        QString head = QStringLiteral("%1 %2").arg(QString::fromUtf8(d->mode), name).trimmed();
        if (d->kind == NameKind::Mode)
            head = QStringLiteral("MODE %1 = %2").arg(name, QString::fromUtf8(d->mode));
        return QStringLiteral("%1\n%2, declared in %3").arg(head, kindWord(d->kind), declaredAt(d));
    }
    const QList<const PreludeEntry*> entries =
        preludeLookup(place.bold ? PreludeKind::Mode : PreludeKind::Identifier, place.name);
    if (entries.isEmpty())
        return {};
    const PreludeEntry* e = entries.first();
    // An entry that gives its own name as its mode gets no definition, which avoids a line such as
    // MODE INT = INT.
    if (place.bold)
        lines << (QByteArray(e->mode) == e->name ? QStringLiteral("MODE %1 (standard prelude)").arg(name)
                                                 : QStringLiteral("MODE %1 = %2 (standard prelude)").arg(name, e->mode));
    else
        lines << QStringLiteral("%1 %2 (standard prelude)").arg(QString::fromUtf8(e->mode), QString::fromUtf8(e->name));
    const QString note = preludeNote(place.name);
    if (!note.isEmpty())
        lines << note;
    return lines.join('\n');
}

}  // namespace a68
