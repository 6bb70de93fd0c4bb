// The name analysis on any bytes: no crash or stall; every range lies
// inside its parent and the text; declarations lie in the text, in its
// order, each in a range; what is visible at a place is declared in a range
// that holds it; a call found at a place opens before it; a binding at a
// place names a declaration of the text; and an edit of any kind, in a text
// cut into small pieces, leaves the names as reading the edited text afresh
// does.
//
// Input: bytes 0-1 pick a place for the edit and the look-ups, byte 2 how
// many bytes it removes and byte 3 what it types, the rest is the text.
#include "fuzzcheck.h"
#include "text/analysedtext.h"
#include "text/completions.h"
#include "text/hovertext.h"
#include "text/namebinding.h"
#include "text/signaturetips.h"

#include <cstdint>

namespace {

void checkTable(const a68::NameTable& table, qsizetype size)
{
    FUZZ_CHECK(!table.ranges.empty());
    for (const a68::NameRange& r : table.ranges) {
        FUZZ_CHECK(0 <= r.start && r.start <= r.end && r.end <= size);
        if (r.parent >= 0) {
            const a68::NameRange& p = table.ranges[size_t(r.parent)];
            FUZZ_CHECK(p.start <= r.start && r.end <= p.end);
        }
    }
    qsizetype last = -1;
    for (const a68::Declaration& d : table.declarations) {
        FUZZ_CHECK(0 <= d.position && d.position < size && d.position >= last);
        FUZZ_CHECK(0 <= d.range && size_t(d.range) < table.ranges.size());
        last = d.position;
    }
}

QByteArray picture(const a68::AnalysedText& text)
{
    text.readNames();
    const a68::NameTable table = text.names().table();
    QByteArray out;
    for (const std::vector<a68::Declaration>* list : {&table.declarations, &table.fields})
        for (const a68::Declaration& d : *list)
            out += d.name + '@' + QByteArray::number(d.position) + ':' + QByteArray::number(d.line) + ' ' + d.mode
                   + ' ' + QByteArray::number(d.range) + " (" + d.parameters.join(", ") + ") "
                   + QByteArray::number(d.modeAt) + '\n';
    for (const a68::NameRange& r : table.ranges)
        out += QByteArray::number(r.start) + '-' + QByteArray::number(r.end) + '<' + QByteArray::number(r.parent)
               + '\n';
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const qsizetype at = text.isEmpty() ? 0 : ((data[0] << 8) | data[1]) % (text.size() + 1);
    a68::AnalysedText index(text);
    index.setPieceBytes(16);
    index.readNames();
    const a68::NameTable table = index.names().table();
    checkTable(table, text.size());
    for (const a68::Declaration* d : table.visibleAt(at)) {
        const a68::NameRange& r = table.ranges[size_t(d->range)];
        FUZZ_CHECK(r.start <= at && at <= r.end);
    }
    FUZZ_CHECK(index.names().visibleAt(at).size() == table.visibleAt(at).size());
    a68::describeAt(index, at);
    a68::completionsAt(&index, at, text.mid(at, 2));
    const a68::Binding b = a68::bindingAt(index, at);
    if (b.declaration)
        FUZZ_CHECK(0 <= b.declaration->position && b.declaration->position < text.size());
    const a68::CallAt call = a68::callAt(index, at);
    if (!call.name.isEmpty())
        FUZZ_CHECK(call.nameStart < call.open && call.open < at);
    a68::signatureTip(&index, call);

    const qsizetype removed = std::min<qsizetype>(data[2] % 7, text.size() - at);
    static const char* const typed[] = {"", "q", "xy", "BEGIN ", ";", "(", "# ", "\"", "\n", "OP Z = (INT a) INT: a;"};
    const QByteArray inserted = typed[data[3] % 10];
    index.edit(at, removed, inserted);
    QByteArray edited = text;
    edited.replace(at, removed, inserted);
    a68::AnalysedText fresh(edited);
    fresh.setPieceBytes(16);
    FUZZ_CHECK(picture(index) == picture(fresh));
    return 0;
}
