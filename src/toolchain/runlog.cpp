// The logs of a run and of the pretty printer: their paths, reading a log's
// tail, and the diagnostics in it, without script's own lines.
#include "toolchain/runlog.h"

#include <QByteArrayView>
#include <QFile>

namespace {

// The session without the lines `script` writes around it.
QByteArray session(const QByteArray& log)
{
    // For example, "Script started on X\nhello\nScript done on Y\n" comes out as "hello". A log
    // whose start was cut off by readLogTail has no opening line and keeps its beginning.
    QByteArrayView text(log);
    static constexpr QByteArrayView Started = "Script started on ";
    static constexpr QByteArrayView Done = "\nScript done on ";
    if (text.startsWith(Started)) {
        const qsizetype eol = text.indexOf('\n');
        text = eol < 0 ? QByteArrayView() : text.sliced(eol + 1);
    }
    // The last match is taken, so a program that prints these words itself does not cut its own
    // output short.
    const qsizetype done = text.lastIndexOf(Done);
    if (done >= 0)
        text.truncate(done);
    return text.toByteArray();
}

}  // namespace

QString runLogPath(const QString& runFolder)
{
    return runFolder + QLatin1String("/log");
}

QString runStatusPath(const QString& runFolder)
{
    return runFolder + QLatin1String("/status");
}

QList<A68gDiagnostic> runDiagnostics(const QByteArray& log, const QString& programName, const QByteArray& source)
{
    QList<A68gDiagnostic> kept;
    // An error without a location is dropped along with the warnings.
    for (const A68gDiagnostic& d : parseA68gDiagnostics(session(log), programName, source, A68gReport::Terminal))
        if (d.hasLocation() && (d.severity == A68gSeverity::Error || d.severity == A68gSeverity::RuntimeError))
            kept << d;
    return kept;
}

QList<A68gDiagnostic> prettyDiagnostics(const QByteArray& log, const QString& programName, const QByteArray& source)
{
    return parseA68gDiagnostics(log, programName, source);
}

QByteArray readLogTail(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= bytes)
        return file.readAll();
    // The cut can fall inside a line, so everything up to the first line break is discarded: the
    // last 6 bytes of "abc\ndef\n" are "c\ndef\n", which gives "def\n". A tail without a line
    // break gives nothing.
    file.seek(size - bytes);
    const QByteArray text = file.read(bytes);
    const qsizetype eol = text.indexOf('\n');
    return eol < 0 ? QByteArray() : text.mid(eol + 1);
}
