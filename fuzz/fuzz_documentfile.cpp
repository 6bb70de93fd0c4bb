// The document file: reading in any pieces equals reading at once, and any
// bytes come back from Open and Save with only their line ends changed to
// CR LF and a final one added.
#include "document/documentfile.h"
#include "fuzzcheck.h"
#include "savedbytes.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    const EditorText text = editorTextFromFile(file);

    // The editor text's only line ends are CR LF pairs.
    for (qsizetype i = 0; i < text.bytes.size(); ++i) {
        if (text.bytes[i] == '\r')
            FUZZ_CHECK(i + 1 < text.bytes.size() && text.bytes[i + 1] == '\n');
        if (text.bytes[i] == '\n')
            FUZZ_CHECK(i > 0 && text.bytes[i - 1] == '\r');
    }

    // Pieces of any size read as the whole.
    const qsizetype cut = size ? qsizetype(data[0]) % qsizetype(size + 1) : 0;
    LineEndNormalizer pieces;
    QByteArray joined;
    pieces.feed(file.first(cut), joined);
    pieces.feed(file.sliced(cut), joined);
    FUZZ_CHECK(joined == text.bytes);
    FUZZ_CHECK(pieces.hasLines() == text.hasLines);

    // Open then Save.
    FUZZ_CHECK(fileBytesFromEditor(text.bytes, text.hasLines) == savedBytes(file));
    return 0;
}
