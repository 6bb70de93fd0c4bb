// The language server's framing on any bytes: no crash or stall; the same
// stream read whole and cut into pieces (the first byte sets their size)
// gives the same messages and faults; no body is over the limit; and what
// the reader holds never exceeds a header and one body.
#include "fuzzcheck.h"
#include "lsp/messagereader.h"

#include <QList>
#include <cstdint>

namespace {

constexpr qsizetype Limit = 256;

struct Read {
    QList<int> kinds;
    QList<QByteArray> bodies;
    bool operator==(const Read& o) const { return kinds == o.kinds && bodies == o.bodies; }
};

Read read(QByteArrayView stream, qsizetype piece)
{
    MessageReader reader(Limit);
    Read out;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        reader.feed(stream.sliced(at, std::min(piece, stream.size() - at)), [&](MessageReader::Event e) {
            out.kinds << int(e.kind);
            FUZZ_CHECK(e.content.size() <= Limit);
            FUZZ_CHECK(e.kind == MessageReader::Event::Kind::Message || e.content.isEmpty());
            out.bodies << e.content;
        });
        FUZZ_CHECK(reader.held() <= MessageReader::MaxHeaderBytes + Limit);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const qsizetype piece = 1 + data[0] % 17;
    FUZZ_CHECK(read(stream, std::max<qsizetype>(1, stream.size())) == read(stream, piece));
    return 0;
}
