// The notes and words of the list and of `zorvik --check`: a check's
// result as a report, and a diagnostic as a row or a GNU line.
#include "toolchain/checkreport.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString firstLine(const QByteArray& output)
{
    const QByteArray line = output.trimmed().split('\n').value(0).trimmed();
    return QString::fromUtf8(line.left(200));
}

DiagnosticReport problem(const QString& text)
{
    return {{}, DiagnosticNote{NoteKind::Problem, text}};
}

}  // namespace

DiagnosticReport checkReport(const CheckResult& result, const QString& a68g, std::chrono::milliseconds timeout)
{
    // Concatenated, not filled with arg(): a path may hold "%1".
    const QString quoted = QLatin1Char('"') + a68g + QLatin1Char('"');
    switch (result.status) {
    case CheckStatus::Checked: break;
    case CheckStatus::Missing:
        return problem(QStringLiteral("Not checked: the Algol 68 system ") + quoted + QStringLiteral(" was not found."));
    case CheckStatus::NotExecutable:
        return problem(QStringLiteral("Not checked: ") + quoted + QStringLiteral(" is not a program that can be run."));
    case CheckStatus::FailedToStart:
        return problem(QStringLiteral("Not checked: ") + quoted + QStringLiteral(" could not be started."));
    case CheckStatus::NoTemporaryFile:
        return problem(QStringLiteral("Not checked: no temporary copy of the text could be written."));
    case CheckStatus::Crashed:
        return problem(QStringLiteral("The check failed: ") + quoted + QStringLiteral(" crashed (signal ") +
                       QString::number(result.exitCode) + QStringLiteral(")."));
    case CheckStatus::TimedOut:
        return problem(QStringLiteral("The check failed: ") + quoted + QStringLiteral(" did not finish within ") +
                       QString::number(double(timeout.count()) / 1000.0) + QStringLiteral(" seconds and was stopped."));
    }
    DiagnosticReport report{result.diagnostics, std::nullopt};
    if (result.exitCode != 0 && !hasError(result.diagnostics)) {
        // a68g refused the program but said nothing the parser knows.
        const QString said = firstLine(result.output);
        QString text = QStringLiteral("a68g stopped with exit code ") + QString::number(result.exitCode);
        text += said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said;
        report.note = DiagnosticNote{NoteKind::Problem, text};
    } else if (result.diagnostics.isEmpty()) {
        report.note = DiagnosticNote{NoteKind::Clean, QLatin1String(CleanNoteText)};
    }
    return report;
}

bool hasError(const QList<A68gDiagnostic>& diagnostics)
{
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const A68gDiagnostic& d) { return d.severity != A68gSeverity::Warning; });
}

QString severityWord(A68gSeverity severity)
{
    switch (severity) {
    case A68gSeverity::Warning: return QStringLiteral("warning");
    case A68gSeverity::RuntimeError: return QStringLiteral("runtime error");
    case A68gSeverity::Error:
    case A68gSeverity::Fatal: break;
    }
    return QStringLiteral("error");
}

QString rowText(const A68gDiagnostic& d, int line)
{
    const QString what = severityWord(d.severity) + QStringLiteral(": ") + d.message;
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
    // Build tools know "error" and "warning"; a runtime error is an error.
    const QString severity = d.severity == A68gSeverity::Warning ? QStringLiteral("warning") : QStringLiteral("error");
    const QString name = d.file.isEmpty() ? file : d.file;
    const QString tail = QStringLiteral(": ") + severity + QStringLiteral(": ") + d.message;
    if (!d.hasLocation())
        return name + tail;
    return name + QLatin1Char(':') + QString::number(d.line) + QLatin1Char(':') + QString::number(d.column) + tail;
}
