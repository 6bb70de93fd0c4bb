// From frames to calls: the frames between two routine frames are the
// clauses of one call; a name is found in the text by the range its frame's
// clause opens, which gives its declaration (its place in the order, its
// mode as written, whether it is a variable); a reference's target is found
// among the generators of every frame listed.
#include "text/monitorcalls.h"

#include <QHash>
#include <QSet>
#include <climits>

namespace {

using a68::Declaration;
using a68::NameKind;

// "+3.50000000000000e  +0" as a learner writes it: "3.5". Worked on the
// digits, so that a LONG REAL keeps all of its own.
QString realText(QByteArrayView printed)
{
    // The blanks are dropped first because padding can stand inside the number, as between the e
    // and its sign: "+3.50e  +0" becomes "+3.50e+0".
    QByteArray t;
    for (const char c : printed)
        if (c != ' ')
            t += c;
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // The digits are gathered without their point, and `point` keeps how many of them stood before
    // it, or -1 when there was none. "+3.50e+0" gives the digits "350" and the point 1.
    QByteArray digits;
    qsizetype point = -1;
    for (; i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.'); ++i) {
        if (t[i] == '.')
            point = digits.size();
        else
            digits += t[i];
    }
    // Text that is not digits followed by an e and a whole exponent is handed back as printed,
    // only trimmed, so an unexpected form is still shown rather than lost.
    if (digits.isEmpty() || i >= t.size() || (t[i] != 'e' && t[i] != 'E'))
        return QString::fromUtf8(printed.trimmed());
    bool ok = false;
    const int exponent = t.mid(i + 1).toInt(&ok);
    if (!ok)
        return QString::fromUtf8(printed.trimmed());
    // From here the number is 0.DIGITS times ten to the power `at`, so `at` is the place of the
    // point counted from the first digit. It may be negative or lie past the last digit: "1.5e+3"
    // gives the digits "15" and at = 4.
    qsizetype at = (point < 0 ? digits.size() : point) + exponent;
    // Zeros at the end carry no value and go without moving the point; zeros at the front move it
    // one place left each. One digit is kept in both loops, so a zero ends as exactly "0", which
    // the test below relies on.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    while (digits.size() > 1 && digits.startsWith('0')) {
        digits.remove(0, 1);
        --at;
    }
    // The forms by example: "15" with at = 4 gives 1500.0, "15" with at = 1 gives 1.5, "1" with at
    // = -4 gives 0.00001. Beyond those bounds the exponent stays: "1" with at = 17 gives 1.0e16,
    // the exponent being at - 1 because one digit stands before the point. Each form has a digit
    // on both sides of the point.
    QByteArray out;
    if (digits == "0")
        out = "0.0";
    else if (at > 15 || at < -4)
        out = digits.left(1) + '.' + (digits.size() > 1 ? digits.mid(1) : QByteArray("0")) + 'e' +
              QByteArray::number(at - 1);
    else if (at <= 0)
        out = "0." + QByteArray(-at, '0') + digits;
    else if (at >= digits.size())
        out = digits + QByteArray(at - digits.size(), '0') + ".0";
    else
        out = digits.left(at) + '.' + digits.mid(at);
    return QString::fromUtf8((negative ? "-" : "") + out);
}

// Takes off one REF only, so "REF REF INT" becomes "REF INT"; a mode without a leading REF comes
// back unchanged.
QByteArray withoutRef(QByteArrayView mode)
{
    return (mode.startsWith("REF ") ? mode.sliced(4) : mode).toByteArray();
}

QString elementsText(int n)
{
    if (n == 0)
        return QStringLiteral("empty");
    return n == 1 ? QStringLiteral("1 element") : QStringLiteral("%1 elements").arg(n);
}

// Indexes the whole stack once, in the constructor, because a reference in one call may point at a
// generator in another. The calls are then built from those tables. They hold pointers into the
// stack's frames, so the stack must stay alive and unchanged as long as the reader.
class CallReader {
public:
    CallReader(const MonitorStack& stack, const MonitorSource& source) : m_stack(stack), m_source(source)
    {
        // A generator's owner is the variable of its own frame that refers
        // to it; a name of another frame that refers to it (a REF
        // parameter) is not.
        QHash<qint64, const MonitorFrame*> frameOf;
        for (const MonitorFrame& f : stack.frames)
            for (const MonitorItem& i : f.items)
                if (i.kind == MonitorItem::Kind::Local) {
                    // Keyed by address over all frames; if an address were listed twice, the later
                    // item would replace the earlier one in both tables.
                    m_locals.insert(i.address, &i);
                    frameOf.insert(i.address, &f);
                }
        // This needs `frameOf` complete, hence a second pass over the frames. When several names
        // of the frame refer to the same generator, the first one listed is kept as the owner.
        for (const MonitorFrame& f : stack.frames)
            for (const MonitorItem& i : f.items)
                if (i.kind == MonitorItem::Kind::Named && i.form == MonitorItem::Form::FrameName &&
                    frameOf.value(i.target) == &f && !m_owners.contains(i.target))
                    m_owners.insert(i.target, i.name);
        // A range counts as a routine's when a parameter is declared in it. insideRoutine looks
        // ranges up here.
        for (const Declaration& d : source.names().declarations()) {
            if (d.kind == NameKind::Parameter)
                m_routineRanges.insert(d.range);
        }
    }

    MonitorCalls read(const MonitorStop& stop)
    {
        MonitorCalls out;
        out.complete = m_stack.complete;
        QList<const MonitorFrame*> group;
        QList<QList<const MonitorFrame*>> groups;
        for (const MonitorFrame& f : m_stack.frames) {
            // A procedure's frame closes its group, so the frames clause, f, clause, main give the
            // groups (clause, f) and (clause, main). The innermost call comes first.
            group << &f;
            if (f.procedure) {
                groups << group;
                group.clear();
            }
        }
        // The main program's frames; or, in a listing cut short, those of
        // the calls further out, which never pass for the whole stack.
        groups << group;
        // The last group is the one left over after the last procedure frame, and it may be empty.
        // Only the first call stands where the program stopped; each further one is placed by the
        // name of the routine in the call just before it, so the calls must be built in this
        // order.
        for (qsizetype g = 0; g < groups.size(); ++g) {
            MonitorCall call = callOf(groups[g], g == groups.size() - 1);
            if (g == 0) {
                call.line = stop.line;
                call.byteOffset = stop.byteOffset;
            } else {
                placeCall(call, groups[g], out.calls.back().routine);
            }
            out.calls << call;
        }
        return out;
    }

private:
    // Builds one call from its frames: the names in the order of the text, then the title.
    // `outermost` marks the leftover group, which has no routine frame at its end and gets a fixed
    // title.
    MonitorCall callOf(const QList<const MonitorFrame*>& frames, bool outermost)
    {
        MonitorCall call;
        const MonitorFrame* routine = outermost || frames.isEmpty() || !frames.back()->procedure ? nullptr : frames.back();
        struct Ordered {
            qsizetype order;
            MonitorValue value;
        };
        QList<Ordered> names;
        qsizetype unknown = LLONG_MAX / 2;
        for (const MonitorFrame* f : frames) {
            const int range = rangeOf(*f);
            for (const MonitorItem& i : f->items) {
                if (i.kind != MonitorItem::Kind::Named)
                    continue;
                // Declared procedures and operators are left out, as the list is for values. A
                // variable or parameter that holds a routine has another kind and stays in.
                const Declaration* d = declarationOf(i.name, range, *f);
                if (d && (d->kind == NameKind::Procedure || d->kind == NameKind::Operator))
                    continue;
                // A routine the program declares as such, its text unseen.
                if (!d && i.form == MonitorItem::Form::Routine && !i.mode.startsWith("REF "))
                    continue;
                // A declared name sorts by its place in the text. One without a declaration gets a
                // number counted down from far above such places, so these come after the declared
                // names, the last listed first.
                names << Ordered{d ? d->position : unknown--, named(i, d)};
            }
        }
        std::stable_sort(names.begin(), names.end(),
                         [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
        for (const Ordered& n : names)
            call.names << n.value;
        if (routine) {
            call.frame = routine->address;
            call.routine = QString::fromUtf8(m_source.routineName(routine->line, routine->byteOffset));
            // A place outside the text (another file's): the monitor's word.
            if (call.routine.isEmpty() && m_source.position(routine->line, routine->byteOffset) < 0)
                call.routine = QString::fromUtf8(nameFromMonitor(*routine));
            // Its parameters, in the order they are declared, as the names are.
            QSet<QByteArray> parameterNames;
            for (const MonitorItem& i : routine->items)
                if (i.kind == MonitorItem::Kind::Named)
                    parameterNames.insert(i.name);
            QStringList parameters;
            // Removing a name as it is used lets each parameter appear once. When an inner clause
            // declares the same name again, the sort has put the earlier declaration first, so
            // that one goes into the title, as in "f (n = 3)".
            for (const MonitorValue& v : call.names)
                if (parameterNames.remove(v.name.toUtf8()))
                    parameters << v.name + QStringLiteral(" = ") + v.value;
            call.title = call.routine.isEmpty() ? QStringLiteral("routine at line %1").arg(routine->line)
                                                : call.routine;
            if (!parameters.isEmpty())
                call.title += QStringLiteral(" (") + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else if (m_stack.complete) {
            call.title = QStringLiteral("Program");
        } else {
            call.title = QStringLiteral("Calls further out (not listed)");
        }
        return call;
    }

    // The routine's name as its caller's frame lists it: a PROC of that
    // line, when only one is.
    QByteArray nameFromMonitor(const MonitorFrame& routine) const
    {
        const QByteArray line = "line " + QByteArray::number(routine.line) + ',';
        QByteArray found;
        int count = 0;
        // The frame searched is the one the routine's static link points at. Two routines written
        // on one line cannot be told apart, so then no name is given.
        for (const MonitorFrame& f : m_stack.frames)
            if (f.address == routine.staticLink)
                for (const MonitorItem& i : f.items)
                    if (i.kind == MonitorItem::Kind::Named && i.form == MonitorItem::Form::Routine &&
                        i.text.startsWith(line)) {
                        found = i.name;
                        ++count;
                    }
        return count == 1 ? found : QByteArray();
    }

    // Where an outer call stands: at the call of the routine it is in,
    // when the clause it is in makes exactly one such call.
    void placeCall(MonitorCall& call, const QList<const MonitorFrame*>& frames, const QString& callee)
    {
        // The front frame is the innermost clause of this call, the one that was running when the
        // inner call was made. Its own place is set first and stays as the answer whenever the
        // search below finds no single site.
        const MonitorFrame* inner = frames.isEmpty() ? nullptr : frames.front();
        if (!inner)
            return;
        call.line = inner->line;
        call.byteOffset = inner->byteOffset;
        if (callee.isEmpty())
            return;
        const int range = rangeOf(*inner);
        if (range < 0)
            return;
        const a68::NameIndex& names = m_source.names();
        const a68::NameRange& r = names.ranges()[size_t(range)];
        // The place where a name is declared is also an identifier token with the same text, and
        // must not count as a use of it.
        QSet<qsizetype> defining;
        for (const Declaration& d : names.declarations())
            defining.insert(d.position);
        const QByteArray name = callee.toUtf8();
        qsizetype site = -1;
        int sites = 0;
        // Counts the uses of the callee's name from the clause's start up to, but not including,
        // its end. With two or more, the text cannot tell which one is running, so the clause's
        // place is kept.
        for (size_t t = 0; t < names.tokens().size(); ++t) {
            const a68::NameToken& token = names.tokens()[t];
            if (token.start < r.start || token.start >= r.end || token.kind != a68::NameToken::Identifier ||
                defining.contains(token.start) || insideRoutine(token.start, range) ||
                names.tokenText(int(t)) != name)
                continue;
            site = token.start;
            ++sites;
        }
        if (sites != 1)
            return;
        const auto [line, byte] = m_source.placeOf(site);
        call.line = line;
        call.byteOffset = byte;
    }

    // Inside a routine text written inside range `outer`: a call there is
    // not the outer clause's own.
    bool insideRoutine(qsizetype position, int outer) const
    {
        const a68::NameIndex& names = m_source.names();
        // Walks outwards from the innermost range at the position and stops before testing
        // `outer`. So a clause that is itself a routine's range does not rule out its own calls.
        for (int r = names.rangeAt(position); r >= 0 && r != outer; r = names.ranges()[size_t(r)].parent)
            if (m_routineRanges.contains(r))
                return true;
        return false;
    }

    // The range a frame's clause or routine text opens: the one that
    // starts where the frame is written, or right after its first word.
    int rangeOf(const MonitorFrame& f) const
    {
        // A negative position means the frame lies outside the text, and -1 is passed on as "no
        // range".
        const qsizetype at = m_source.position(f.line, f.byteOffset);
        if (at < 0)
            return -1;
        const a68::NameIndex& names = m_source.names();
        const int token = names.tokenAt(at);
        const qsizetype wordEnd = token >= 0 ? names.tokens()[size_t(token)].end : at;
        int best = -1;
        // Accepts a range that starts between the frame's place and one byte past the end of its
        // first word: for a word from 10 to 15, a start from 10 to 16. The latest start wins, and
        // of equal starts the later entry. When none fits, the range around the place is used.
        for (size_t r = 0; r < names.ranges().size(); ++r) {
            const a68::NameRange& range = names.ranges()[r];
            if (range.start >= at && range.start <= wordEnd + 1 && (best < 0 || range.start >= names.ranges()[size_t(best)].start))
                best = int(r);
        }
        return best >= 0 ? best : names.rangeAt(at);
    }

    // The declaration of a frame's name: in the range its clause opens,
    // or in one inside that (a loop's counter, a routine's parameters).
    const Declaration* declarationOf(const QByteArray& name, int range, const MonitorFrame& f) const
    {
        const a68::NameIndex& names = m_source.names();
        const qsizetype at = m_source.position(f.line, f.byteOffset);
        const Declaration* inside = nullptr;
        const Declaration* counter = nullptr;
        for (const Declaration& d : names.declarations()) {
            // Modes, priorities and labels are not values a frame holds, so a match on their name
            // alone would give the wrong declaration.
            if (d.name != name || d.kind == NameKind::Mode || d.kind == NameKind::Priority || d.kind == NameKind::Label)
                continue;
            // An exact match of the range ends the search at once and beats any candidate
            // remembered from earlier declarations.
            if (d.range == range)
                return &d;
            // The first match in the order of the declarations is kept, and only one written at or
            // after the frame's place.
            if (!inside && d.position >= at && within(d.range, range))
                inside = &d;
            // A loop's counter is declared before the clause whose frame
            // holds it.
            if (d.kind == NameKind::LoopCounter && d.position <= at && within(range, d.range) &&
                (!counter || d.position > counter->position))
                counter = &d;
        }
        return inside ? inside : counter;
    }

    // Tells whether range `r` is `outer` or lies inside it, by following the parents. An `outer`
    // of -1 never matches, since the walk ends at the first negative range.
    bool within(int r, int outer) const
    {
        const a68::NameIndex& names = m_source.names();
        for (; r >= 0; r = names.ranges()[size_t(r)].parent)
            if (r == outer)
                return true;
        return false;
    }

    // A frame's name: a variable by the value its name refers to, with the
    // mode it was declared with; any other name as it is.
    MonitorValue named(const MonitorItem& i, const Declaration* d)
    {
        // Without a declaration the name is taken for a variable when it owns the generator it
        // refers to. A REF parameter fails that test, because the generator belongs to another
        // frame, and so is shown as a reference.
        const bool variable = d ? d->kind == NameKind::Variable
                                : i.form == MonitorItem::Form::FrameName && i.mode.startsWith("REF ") &&
                                      m_owners.value(i.target) == i.name;
        MonitorValue v;
        // The generator's value is shown in place of the reference, and the mode loses its REF to
        // match: a name of mode REF INT whose generator holds 5 reads as an INT with the value 5.
        // If the generator is not among the locals listed, the name is shown as the reference it
        // is.
        if (variable && i.form == MonitorItem::Form::FrameName && m_locals.contains(i.target)) {
            const MonitorItem& target = *m_locals.value(i.target);
            v = valueOf(target, QString::fromUtf8(d ? withoutRef(d->mode) : m_source.modes().write(withoutRef(i.mode))));
        } else {
            v = valueOf(i, QString::fromUtf8(d ? d->mode : m_source.modes().write(i.mode)));
        }
        v.name = QString::fromUtf8(i.name);
        return v;
    }

    QString modeOf(const MonitorItem& i) const { return QString::fromUtf8(m_source.modes().write(i.mode)); }

    // What a reference refers to, and that value, as the reference's own.
    void refersTo(MonitorValue& v, const QString& what, const MonitorItem& target, const QString& name)
    {
        MonitorValue inner = valueOf(target, modeOf(target));
        const bool reference = target.form == MonitorItem::Form::FrameName || target.form == MonitorItem::Form::HeapName;
        // A target that is itself a reference becomes one child, so a chain of references opens
        // step by step instead of running together in one line.
        if (reference) {
            inner.name = name;
            v.value = QStringLiteral("refers to ") + what;
            v.children = {inner};
        } else if (inner.children.isEmpty() && inner.elements < 0) {
            // A plain value fits on the line, as in "refers to n (5)". An empty row has no
            // children either, but its count is 0 and not negative, so it takes the branch below
            // and reads "refers to a, empty".
            v.value = QStringLiteral("refers to %1 (%2)").arg(what, inner.value);
        } else {
            v.value = QStringLiteral("refers to ") + what;
            if (!inner.value.isEmpty())
                v.value += QStringLiteral(", ") + inner.value;
            // The parts of a row or structure are put directly under the reference, without a
            // level for the target between them. A structure has no value text of its own, hence
            // the test for an empty one.
            v.children = inner.children;
            v.elements = inner.elements;
        }
    }

    // Turns one item into text and children according to its form. The caller chooses the mode, as
    // a variable's differs from its item's; it also sets the name, which is left empty here.
    MonitorValue valueOf(const MonitorItem& i, const QString& mode, int depth = 0)
    {
        MonitorValue v;
        v.mode = mode;
        if (depth > 256) {
            v.value = QStringLiteral("…");
            return v;
        }
        using F = MonitorItem::Form;
        switch (i.form) {
        case F::Value: v.value = learnerValue(i.mode, i.text); break;
        case F::Uninitialised: v.value = QStringLiteral("uninitialised"); break;
        case F::Nil: v.value = QStringLiteral("NIL"); break;
        case F::Unshown: v.value = QStringLiteral("cannot be shown"); break;
        case F::StackName: v.value = QStringLiteral("refers to a value being worked out"); break;
        case F::FrameName: {
            // Only generators in the frames listed can be looked up; value() gives a null pointer
            // for any other address.
            const MonitorItem* target = m_locals.value(i.target);
            if (!target) {
                v.value = QStringLiteral("refers to a name in a call further out");
                break;
            }
            const QString owner = QString::fromUtf8(m_owners.value(i.target));
            // A target that no name of its own frame refers to is described by its mode, such as
            // "a local INT".
            refersTo(v, owner.isEmpty() ? QStringLiteral("a local ") + modeOf(*target) : owner, *target, owner);
            break;
        }
        case F::HeapName:
            if (i.children.isEmpty()) {
                v.value = QStringLiteral("refers to the heap");
                break;
            }
            refersTo(v, QStringLiteral("a heap ") + modeOf(i.children[0]), i.children[0], QString());
            break;
        case F::Row:
            // The count is the item's own and is not taken from the children. The elements are
            // given an empty mode.
            v.elements = i.elements;
            v.value = elementsText(i.elements);
            for (const MonitorItem& e : i.children) {
                MonitorValue element = valueOf(e, QString(), depth + 1);
                element.name = QString::fromUtf8(e.name);
                v.children << element;
            }
            break;
        case F::Structure:
            for (const MonitorItem& field : i.children) {
                MonitorValue f = valueOf(field, modeOf(field), depth + 1);
                f.name = QString::fromUtf8(field.name);
                v.children << f;
            }
            break;
        case F::United: {
            // For a united value the item's text is the mode it holds at present and the first
            // child is the value itself, giving for example "INT: 5". A held structure shows the
            // mode alone, and its fields become the children.
            const QString now = QString::fromUtf8(m_source.modes().write(i.text));
            if (i.children.isEmpty()) {
                v.value = now;
                break;
            }
            const MonitorValue held = valueOf(i.children[0], now, depth + 1);
            v.value = held.children.isEmpty() && held.elements < 0 ? now + QStringLiteral(": ") + held.value
                                                                   : now + (held.value.isEmpty() ? QString()
                                                                                                 : QStringLiteral(": ") + held.value);
            v.children = held.children;
            v.elements = held.elements;
            break;
        }
        case F::Routine: v.value = routineText(i.text); break;
        }
        return v;
    }

    static QString routineText(const QByteArray& text)
    {
        if (text.startsWith("line ")) {
            const qsizetype comma = text.indexOf(',');
            return QStringLiteral("routine at line ") + QString::fromUtf8(text.mid(5, comma < 0 ? -1 : comma - 5));
        }
        if (text.startsWith("standenv procedure")) {
            const qsizetype open = text.indexOf('(');
            return QStringLiteral("the prelude's ") +
                   (open < 0 ? QStringLiteral("procedure")
                             : QString::fromUtf8(text.mid(open + 1, text.indexOf(')') - open - 1)));
        }
        if (text == "skip procedure")
            return QStringLiteral("SKIP");
        return QString::fromUtf8(text);
    }

    const MonitorStack& m_stack;
    const MonitorSource& m_source;
    QHash<qint64, const MonitorItem*> m_locals;
    QHash<qint64, QByteArray> m_owners;  // a generator's address -> the variable whose it is
    QSet<int> m_routineRanges;
};

}  // namespace

QString learnerValue(QByteArrayView a68gMode, QByteArrayView a68gValue)
{
    const QByteArrayView mode = a68gMode.trimmed();
    const QByteArrayView value = a68gValue.trimmed();
    // Testing the end of the mode takes in LONG REAL as well as REAL. A value that is not printed
    // as a real comes back from realText unchanged.
    if (mode.endsWith("REAL"))
        return realText(value);
    // The mode is tested as well as the letter, so a character T is not turned into TRUE.
    if (mode == "BOOL" && (value == "T" || value == "F"))
        return value == "T" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return QString::fromUtf8(value);
}

MonitorCalls monitorCalls(const MonitorStack& stack, const MonitorStop& stop, const MonitorSource& source)
{
    // The reader keeps references to the stack and the source, so it lives only for this one
    // expression.
    return CallReader(stack, source).read(stop);
}
