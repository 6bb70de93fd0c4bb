// The name analysis on any bytes: no crash or stall; every range lies
// inside its parent and the text; declarations lie in the text, in its
// order, each in a range; what is visible at a place is declared in a range
// that holds it; a call found at a place opens before it; and an edit that
// the index follows leaves it as reading the edited text afresh does.
//
// Input: bytes 0-1 pick a place for the edit and the look-ups, byte 2 how
// many bytes it removes and byte 3 what it types (none, a letter, two
// letters), the rest is the text.
#include "fuzzcheck.h"
#include "text/a68help.h"
#include "text/a68names.h"
#include "text/a68textlines.h"

#include <cstdint>

namespace {

void checkIndex(const a68::NameIndex& index, qsizetype size)
{
    const std::vector<a68::NameRange>& ranges = index.ranges();
    FUZZ_CHECK(!ranges.empty());
    for (const a68::NameRange& r : ranges) {
        FUZZ_CHECK(0 <= r.start && r.start <= r.end && r.end <= size);
        if (r.parent >= 0) {
            const a68::NameRange& p = ranges[size_t(r.parent)];
            FUZZ_CHECK(p.start <= r.start && r.end <= p.end);
        }
    }
    qsizetype last = -1;
    for (const a68::Declaration& d : index.declarations()) {
        FUZZ_CHECK(0 <= d.position && d.position < size && d.position > last);
        FUZZ_CHECK(0 <= d.range && size_t(d.range) < ranges.size());
        last = d.position;
    }
}

QByteArray picture(const a68::NameIndex& index)
{
    QByteArray out;
    for (const a68::Declaration& d : index.declarations())
        out += d.name + '@' + QByteArray::number(d.position) + ':' + QByteArray::number(d.line) + ' ' + d.mode
               + ' ' + QByteArray::number(d.range) + " (" + d.parameters.join(", ") + ")\n";
    for (const a68::NameRange& r : index.ranges())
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
    a68::NameIndex index(text);
    checkIndex(index, text.size());
    for (const a68::Declaration* d : index.visibleAt(at)) {
        const a68::NameRange& r = index.ranges()[size_t(d->range)];
        FUZZ_CHECK(r.start <= at && at <= r.end);
    }
    a68::describeAt(index, at);
    a68::completionsAt(&index, at, text.mid(at, 2));
    const a68::A68TextLines lines(text);
    const a68::CallAt call = a68::callAt(lines, at);
    if (!call.name.isEmpty())
        FUZZ_CHECK(call.nameStart < call.open && call.open < at);
    a68::signatureTip(&index, call);

    const qsizetype removed = std::min<qsizetype>(data[2] % 3, text.size() - at);
    static const char* const typed[] = {"", "q", "xy"};
    const QByteArray inserted = typed[data[3] % 3];
    if (index.applyEdit(at, removed, inserted)) {
        QByteArray edited = text;
        edited.replace(at, removed, inserted);
        const a68::NameIndex fresh(edited);
        FUZZ_CHECK(picture(index) == picture(fresh));
    }
    return 0;
}
