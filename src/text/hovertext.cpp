/*
 * Turns a position in an analysed program into the lines of text shown for the name there.
 * describeAt asks bindingAt what the name stands for and chooses the form by the answer: operators
 * go to describeOperator, while fields, program declarations and prelude entries are written in
 * place. An empty string means there is nothing to show. No state is kept between calls.
 */
#include "text/hovertext.h"

#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/analysedtext.h"
#include "text/namebinding.h"

#include <QStringList>

namespace a68 {

namespace {

// The switch has no default, so a compiler can warn when NameKind gains a value without a word
// here. The return after it answers for values outside the enumeration.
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
    case NameKind::Field: return "field";
    }
    return "name";
}

QString lineOf(const Declaration& d)
{
    return QStringLiteral("line %1").arg(d.line + 1);
}

QString u(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// An operator's declarations: the one its operands select, or each it
// may be, with the priority the place sees.
QString describeOperator(const AnalysedText& text, const Binding& b, qsizetype position)
{
    QStringList lines;
    const QString name = u(b.name);
    const QList<Declaration> visible = text.names().operatorsAt(b.name, position);
    // A priority the program declares hides the standard one, so the prelude's is added only when
    // the loop found none.
    bool ownPriority = false;
    for (const Declaration& d : visible)
        if (d.kind == NameKind::Priority) {
            // A priority's declaration carries its number in mode, which is why mode stands after
            // the = sign.
            lines << QStringLiteral("PRIO %1 = %2 (%3)").arg(name, u(d.mode), lineOf(d));
            ownPriority = true;
        }
    const QList<const PreludeEntry*> priority = preludeLookup(PreludeKind::Priority, b.name);
    if (!ownPriority && !priority.isEmpty())
        lines << QStringLiteral("PRIO %1 = %2 (standard prelude)").arg(name, priority.first()->mode);
    const auto own = [&](const Declaration& d) { lines << QStringLiteral("OP %1 %2 (%3)").arg(name, u(d.mode), lineOf(d)); };
    if (b.kind == Binding::Kind::Program && b.declaration && b.declaration->kind == NameKind::Operator) {
        own(*b.declaration);
    } else if (b.kind == Binding::Kind::Prelude && b.prelude) {
        lines << QStringLiteral("OP %1 %2 (standard prelude)").arg(name, b.prelude->mode);
    } else {
        // The operands do not tell: every declaration it may be.
        for (const Declaration& d : b.kind == Binding::Kind::Undecided ? b.candidates : visible)
            if (d.kind == NameKind::Operator)
                own(d);
        // The prelude's operators are candidates too, unless the name is bound to a declaration of
        // the program.
        if (b.kind != Binding::Kind::Program || !b.declaration)
            for (const PreludeEntry* e : preludeLookup(PreludeKind::Operator, b.name))
                lines << QStringLiteral("OP %1 %2").arg(name, e->mode);
    }
    // The prelude's note is left out for an operator bound to the program, since it would describe
    // another one.
    const QString note = b.kind == Binding::Kind::Program ? QString() : preludeNote(b.name);
    if (!note.isEmpty())
        lines << note;
    return lines.join('\n');
}

}  // namespace

QString describeAt(const AnalysedText& text, qsizetype position)
{
    const Binding b = bindingAt(text, position);
    if (b.kind == Binding::Kind::NoName)
        return {};
    const QString name = u(b.name);
    // A name bound to a PRIO declaration is kept out of describeOperator and gets the program's
    // PRIO form further down.
    if (b.isOperator && !(b.declaration && b.declaration->kind == NameKind::Priority))
        return describeOperator(text, b, position);
    if (b.isField) {
        if (b.kind == Binding::Kind::Program && b.declaration)
            return QStringLiteral("%1 %2\nfield%3, declared in %4")
                .arg(u(b.declaration->mode), name,
                     b.structure.isEmpty() ? QString() : QStringLiteral(" of ") + u(b.structure),
                     lineOf(*b.declaration));
        if (b.kind == Binding::Kind::Prelude)
            return QStringLiteral("field %1 of %2 (standard prelude)").arg(name, u(b.structure));
        return {};
    }
    if (b.kind == Binding::Kind::Program && b.declaration) {
        const Declaration& d = *b.declaration;
        // A declaration with an empty mode would leave a blank before the name, which trimmed
        // takes off. Modes and priorities replace this head below, because their mode is what the
        // name is defined as.
        QString head = QStringLiteral("%1 %2").arg(u(d.mode), name).trimmed();
        if (d.kind == NameKind::Mode)
            head = QStringLiteral("MODE %1 = %2").arg(name, u(d.mode));
        else if (d.kind == NameKind::Priority)
            head = QStringLiteral("PRIO %1 = %2").arg(name, u(d.mode));
        return QStringLiteral("%1\n%2, declared in %3").arg(head, kindWord(d.kind), lineOf(d));
    }
    // Past this point only prelude names are left; an undecided name that is no operator shows
    // nothing.
    if (b.kind != Binding::Kind::Prelude)
        return {};
    QStringList lines;
    // A bold word is looked up among the modes and another name among the identifiers. The first
    // entry alone is described.
    const QList<const PreludeEntry*> entries =
        preludeLookup(b.bold ? PreludeKind::Mode : PreludeKind::Identifier, b.name);
    if (entries.isEmpty())
        return {};
    const PreludeEntry* e = entries.first();
    // A mode defined as itself would read MODE INT = INT, so the right side is written only when
    // it differs from the name.
    if (b.bold)
        lines << (QByteArray(e->mode) == e->name ? QStringLiteral("MODE %1 (standard prelude)").arg(name)
                                                 : QStringLiteral("MODE %1 = %2 (standard prelude)").arg(name, e->mode));
    else
        lines << QStringLiteral("%1 %2 (standard prelude)").arg(u(e->mode), u(e->name));
    const QString note = preludeNote(b.name);
    if (!note.isEmpty())
        lines << note;
    return lines.join('\n');
}

}  // namespace a68
