// A run's output through the pane's filter and the backtrace reader: the
// same text is shown however the output comes in pieces; what is shown is
// the output with at most one stretch taken out (a68g's dump) and nothing
// added but the line end a plain run puts before its report; output
// without a dump's header goes through whole. The frames' places lie inside
// the source, and the same every time.
// The input is the output, a NUL byte, then the source (all output when
// there is no NUL).
#include "editorlines.h"
#include "fuzzcheck.h"
#include "text/a68gdiagnostics.h"
#include "toolchain/backtracefilter.h"

#include <QList>
#include <cstdint>

namespace {

QByteArray shownInPieces(const QByteArray& output, qsizetype piece)
{
    BacktraceFilter filter;
    QByteArray shown;
    for (qsizetype at = 0; at < output.size(); at += piece)
        shown += filter.feed(QByteArrayView(output).sliced(at, qMin(piece, output.size() - at)));
    return shown + filter.finish();
}

// `shown` is `output` less one stretch, with at most a line end put in
// where the stretch was.
bool lessOneStretch(const QByteArray& output, const QByteArray& shown)
{
    qsizetype front = 0;
    while (front < shown.size() && front < output.size() && shown[front] == output[front])
        ++front;
    qsizetype back = 0;
    while (back < shown.size() - front && back < output.size() - front
           && shown[shown.size() - 1 - back] == output[output.size() - 1 - back])
        ++back;
    const qsizetype added = shown.size() - front - back;
    return added == 0 || (added == 1 && shown[front] == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArray output = nul < 0 ? input : input.left(nul);
    const QByteArray source = nul < 0 ? QByteArray() : input.mid(nul + 1);

    const QByteArray whole = shownInPieces(output, qMax<qsizetype>(output.size(), 1));
    for (const qsizetype piece : {1, 3, 16})
        FUZZ_CHECK(shownInPieces(output, piece) == whole);
    FUZZ_CHECK(whole.size() <= output.size() + 1);
    FUZZ_CHECK(lessOneStretch(output, whole));
    if (!output.contains("\nStack backtrace\n"))
        FUZZ_CHECK(whole == output);

    const QList<QByteArray> lines = editorLines(source);
    const QList<A68gDiagnostic> diagnostics = parseA68gRun(output, QStringLiteral("a68g"), source);
    for (const A68gDiagnostic& d : diagnostics) {
        if (!d.hasLocation() || !d.file.isEmpty())
            continue;
        FUZZ_CHECK(d.line <= lines.size());
        FUZZ_CHECK(d.byteOffset <= lines[d.line - 1].size());
    }
    FUZZ_CHECK(parseA68gRun(output, QStringLiteral("a68g"), source) == diagnostics);
    return 0;
}
