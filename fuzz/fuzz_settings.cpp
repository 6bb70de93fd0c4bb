// The settings reader: any bytes give two trimmed lines without line ends,
// and what the writer writes reads back as it was.
#include "core/settingsfile.h"
#include "fuzzcheck.h"

#include <cstdint>

namespace {

bool trimmedLine(const QString& s)
{
    if (s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0x1a)))
        return false;
    return s.isEmpty() || (s.front().unicode() > 32 && s.back().unicode() > 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Settings s = parseSettings(bytes);
    FUZZ_CHECK(trimmedLine(s.a68Compiler));
    FUZZ_CHECK(trimmedLine(s.initialUserDir));

    const Settings again = parseSettings(formatSettings(s.a68Compiler, s.initialUserDir));
    FUZZ_CHECK(again.a68Compiler == s.a68Compiler);
    FUZZ_CHECK(again.initialUserDir == s.initialUserDir);
    return 0;
}
