// The recovery copy's reader: any bytes give a fault or a header whose size
// is exactly what follows it, and a header it accepts, written again, reads
// back the same.
#include "document/recoverycopy.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const RecoveryFile copy = parseRecoveryFile(bytes, bytes.size());
    if (!copy.fault.isEmpty())
        return 0;
    FUZZ_CHECK(copy.textOffset > 0 && copy.textOffset <= bytes.size());
    FUZZ_CHECK(copy.header.size == bytes.size() - copy.textOffset);
    FUZZ_CHECK(copy.header.time.isValid());

    const QByteArray again = encodeRecoveryHeader(copy.header) + bytes.sliced(copy.textOffset).toByteArray();
    const RecoveryFile reread = parseRecoveryFile(again, again.size());
    FUZZ_CHECK(reread.fault.isEmpty());
    FUZZ_CHECK(reread.header.documentPath == copy.header.documentPath);
    FUZZ_CHECK(reread.header.startFolder == copy.header.startFolder);
    FUZZ_CHECK(reread.header.time == copy.header.time);
    FUZZ_CHECK(reread.header.writer == copy.header.writer);
    FUZZ_CHECK(reread.header.size == copy.header.size);
    return 0;
}
