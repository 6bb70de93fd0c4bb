/*
 * Turns a call being written into the text of its tip and the byte span of the current parameter.
 * The program's declarations are asked first, then the prelude's, and both end in the same
 * formatting.
 */
#include "text/signaturetips.h"

#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/analysedtext.h"

namespace a68 {

namespace {

// `name (A a, B b) R`, marking the parameter `argument`.
SignatureTip tipFor(const QByteArray& name, const QByteArrayList& parameters, const QByteArray& result, int argument)
{
    SignatureTip tip;
    tip.text = name + " (";
    for (int p = 0; p < parameters.size(); ++p) {
        if (p > 0)
            tip.text += ", ";
        // For f with parameters INT a and INT b, argument 1 gives "f (INT a, INT b) " and the span
        // [10, 15); an argument past the last leaves both ends 0.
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

std::optional<SignatureTip> signatureTip(const AnalysedText* text, const CallAt& call)
{
    if (call.name.isEmpty())
        return std::nullopt;
    if (text) {
        if (const std::optional<Declaration> d = text->names().resolve(call.name, call.open, false)) {
            // A program's name hides the prelude's, so one without parameters ends the search
            // here.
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
    const QString note = preludeNote(call.name);
    // Appended last, so the highlight's offsets still hold.
    if (!note.isEmpty())
        tip.text += "\n" + note.toUtf8();
    return tip;
}

}  // namespace a68
