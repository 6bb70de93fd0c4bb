// The a68g output parser: any output with any source gives diagnostics
// whose places lie inside the source, and the same ones every time, for a
// report through a pipe and for one from a terminal (a run's log), and the
// same from either stream of a check, whatever it cannot read. The
// hints for those diagnostics (and for the output taken whole as one
// message of each severity) never crash, and their spots and fixes lie
// inside the source.
// The input is the output, a NUL byte, then the source (all output when
// there is no NUL).
#include "editorlines.h"
#include "fuzzcheck.h"
#include "text/a68gdiagnostics.h"
#include "text/diagnostichints.h"

#include <QList>
#include <cstdint>

namespace {

// Every place the parser gives lies inside the source, and the same input
// gives the same list.
void checkReport(const QByteArray& output, const QByteArray& source, const QList<QByteArray>& lines, A68gReport report)
{
    const QList<A68gDiagnostic> diagnostics = parseA68gDiagnostics(output, QStringLiteral("a68g"), source, report);
    for (const A68gDiagnostic& d : diagnostics) {
        FUZZ_CHECK(d.severity != A68gSeverity::Fatal || !d.hasLocation());
        if (!d.hasLocation()) {
            FUZZ_CHECK(d.line == 0 && d.column == 0 && d.byteOffset == 0);
            continue;
        }
        FUZZ_CHECK(d.column >= 1 && d.byteOffset >= 0 && d.column - 1 <= d.byteOffset);
        FUZZ_CHECK((d.column == 1) == (d.byteOffset == 0));
        for (const int related : d.relatedLines)
            FUZZ_CHECK(related >= 1);
        if (!d.file.isEmpty())
            continue;
        FUZZ_CHECK(d.line <= lines.size());
        FUZZ_CHECK(d.byteOffset <= lines[d.line - 1].size());
        for (const int related : d.relatedLines)
            FUZZ_CHECK(related <= lines.size());
    }
    FUZZ_CHECK(parseA68gDiagnostics(output, QStringLiteral("a68g"), source, report) == diagnostics);
}

void checkHints(const QList<A68gDiagnostic>& diagnostics, const QByteArray& source, const QList<QByteArray>& lines)
{
    const QList<std::optional<DiagnosticHint>> hints = hintsFor(diagnostics, source);
    FUZZ_CHECK(hints.size() == diagnostics.size());
    for (const std::optional<DiagnosticHint>& h : hints) {
        if (!h)
            continue;
        FUZZ_CHECK(!h->text.isEmpty());
        if (h->spot) {
            FUZZ_CHECK(h->spot->line >= 1 && h->spot->line <= lines.size());
            FUZZ_CHECK(h->spot->byteOffset >= 0 && h->spot->byteOffset <= lines[h->spot->line - 1].size());
            FUZZ_CHECK(h->spot->column >= 1 && h->spot->column - 1 <= h->spot->byteOffset);
        }
        if (h->fix) {
            FUZZ_CHECK(h->fix->position >= 0 && h->fix->removed >= 0);
            FUZZ_CHECK(h->fix->position + h->fix->removed <= source.size());
            FUZZ_CHECK(!h->fix->label.isEmpty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArray output = nul < 0 ? input : input.left(nul);
    const QByteArray source = nul < 0 ? QByteArray() : input.mid(nul + 1);
    const QList<QByteArray> lines = editorLines(source);
    checkReport(output, source, lines, A68gReport::Piped);
    checkReport(output, source, lines, A68gReport::Terminal);
    const QList<A68gDiagnostic> piped = parseA68gDiagnostics(output, QStringLiteral("a68g"), source);
    const A68gCheckReading out = readA68gCheck(output, {}, QStringLiteral("a68g"), source);
    const A68gCheckReading err = readA68gCheck({}, output, QStringLiteral("a68g"), source);
    FUZZ_CHECK(out.diagnostics == piped && err.diagnostics == piped && out.unread == err.unread);
    for (const A68gDiagnostic& d : piped)
        FUZZ_CHECK((d.severity == A68gSeverity::Note) == !d.word.isEmpty());
    for (const QByteArray& line : out.unread)
        FUZZ_CHECK(output.contains(line));
    checkHints(parseA68gDiagnostics(output, QStringLiteral("a68g"), source), source, lines);
    // The output as a message of its own, at each line's start.
    QList<A68gDiagnostic> whole;
    for (const A68gSeverity severity : {A68gSeverity::Error, A68gSeverity::Warning, A68gSeverity::RuntimeError,
                                        A68gSeverity::Fatal, A68gSeverity::Note})
        for (int line = 1; line <= qMin(int(lines.size()), 8); ++line) {
            A68gDiagnostic d;
            d.severity = severity;
            d.line = line;
            d.column = 1;
            d.message = QString::fromUtf8(output);
            whole << d;
        }
    checkHints(whole, source, lines);
    return 0;
}
