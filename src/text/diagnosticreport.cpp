// The words of the list and of `zorvik --check`: a diagnostic as a row or
// a GNU line.
#include "text/diagnosticreport.h"

#include <QFileInfo>
#include <algorithm>

bool hasError(const QList<A68gDiagnostic>& diagnostics)
{
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const A68gDiagnostic& d) {
                           return d.severity != A68gSeverity::Warning && d.severity != A68gSeverity::Frame &&
                                  d.severity != A68gSeverity::Note;
                       });
}

QString severityWord(A68gSeverity severity)
{
    switch (severity) {
    case A68gSeverity::Warning: return QStringLiteral("warning");
    case A68gSeverity::RuntimeError: return QStringLiteral("runtime error");
    case A68gSeverity::Frame: return QStringLiteral("frame");
    case A68gSeverity::Note: return QStringLiteral("note");
    case A68gSeverity::Error:
    case A68gSeverity::Fatal: break;
    }
    return QStringLiteral("error");
}

QString rowText(const A68gDiagnostic& d, int line)
{
    // A frame may have no names to show; a note has a68g's own word.
    const QString word = d.word.isEmpty() ? severityWord(d.severity) : d.word;
    const QString what = d.message.isEmpty() ? word : word + QStringLiteral(": ") + d.message;
    if (!d.hasLocation())
        return what;
    // The column gnuLine() prints, exact or not: the list and `zorvik --check`
    // name the same place.
    QString place = QStringLiteral("Line ") + QString::number(line) + QStringLiteral(", column ") +
                    QString::number(d.column);
    if (!d.file.isEmpty())
        place = QFileInfo(d.file).fileName() + QStringLiteral(", ") + place.toLower();
    return place + QStringLiteral(": ") + what;
}

QString gnuLine(const QString& file, const A68gDiagnostic& d)
{
    // Build tools know "error", "warning" and "note"; a runtime error is an
    // error, a frame of its backtrace a note, and so is a message of a kind
    // a68g names with a word of its own, which goes before its text.
    const bool note = d.severity == A68gSeverity::Frame || d.severity == A68gSeverity::Note;
    const QString severity = d.severity == A68gSeverity::Warning ? QStringLiteral("warning")
                             : note                              ? QStringLiteral("note")
                                                                 : QStringLiteral("error");
    const QString name = d.file.isEmpty() ? file : d.file;
    const QString text = d.word.isEmpty() ? d.message : d.word + QStringLiteral(": ") + d.message;
    const QString tail = QStringLiteral(": ") + severity + QStringLiteral(": ") + text;
    if (!d.hasLocation())
        return name + tail;
    return name + QLatin1Char(':') + QString::number(d.line) + QLatin1Char(':') + QString::number(d.column) + tail;
}
