// The monitor's readers on any text with any source: every place they give
// lies inside the source; the program's output read from an answer never
// reaches into the stop read from it; what is certainly the program's in a
// part of the output is certainly the program's in all of it, so that no
// byte handed on is ever taken back; and the calls built from any stack
// listing stand inside the source.
// The input is the monitor's text, a NUL byte, then the source (all text
// when there is no NUL).
#include "editorlines.h"
#include "fuzzcheck.h"
#include "text/monitorcalls.h"

#include <cstdint>

namespace {

void checkPlace(int line, int byteOffset, const QList<QByteArray>& lines)
{
    if (line == 0)
        return;
    FUZZ_CHECK(line >= 1 && line <= lines.size());
    FUZZ_CHECK(byteOffset >= 0 && byteOffset <= lines[line - 1].size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArray text = nul < 0 ? input : input.left(nul);
    const QByteArray source = nul < 0 ? QByteArray() : input.mid(nul + 1);
    const QList<QByteArray> lines = editorLines(source);
    const MonitorSource program(source);

    const MonitorTail tail = readMonitorTail(text, program.echo());
    checkPlace(tail.stop.line, tail.stop.byteOffset, lines);
    if (tail.start >= 0) {
        FUZZ_CHECK(tail.start <= tail.outputEnd && tail.outputEnd <= text.size());
        FUZZ_CHECK(tail.stop.line > 0);
    }
    FUZZ_CHECK(readMonitorTail(text, program.echo()).stop == tail.stop);
    checkPlace(readMonitorStart(text, program.echo()).stop.line, readMonitorStart(text, program.echo()).stop.byteOffset,
               lines);

    const qsizetype whole = monitorCertainOutput(text);
    FUZZ_CHECK(whole >= 0 && whole <= text.size());
    for (qsizetype k = 0; k <= text.size(); k += 1 + text.size() / 16)
        FUZZ_CHECK(monitorCertainOutput(QByteArrayView(text).first(k)) <= whole);
    const qsizetype from = monitorOutputStart(text);
    if (from >= 0 && tail.start >= from && text.endsWith(MonitorPrompt)) {
        // What streams out before the prompt comes stays within the output.
        const QByteArrayView before = QByteArrayView(text).sliced(from, text.size() - 7 - from);
        FUZZ_CHECK(from + monitorCertainOutput(before) <= tail.outputEnd);
    }
    FUZZ_CHECK(monitorOutputAtEnd(text).size() <= text.size());

    for (const A68gPlace& p : readMonitorBreakpoints(text, program.echo()))
        checkPlace(p.line, p.byteOffset, lines);
    (void)readMonitorCall(text);
    (void)monitorError(text);
    const MonitorStack stack = readMonitorStack(text, program.echo(), 8);
    for (const MonitorFrame& f : stack.frames)
        checkPlace(f.line, f.byteOffset, lines);
    const MonitorCalls calls = monitorCalls(stack, tail.stop, program);
    for (const MonitorCall& c : calls.calls)
        checkPlace(c.line, c.byteOffset, lines);
    FUZZ_CHECK(calls.calls.size() >= 1);
    return 0;
}
