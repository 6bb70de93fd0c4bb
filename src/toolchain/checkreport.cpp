// A check's result as the list's report.
#include "toolchain/checkreport.h"

namespace {

QString firstLine(const QByteArray& output)
{
    // Trimming before the split skips blank lines at the start: "\n\nfoo\nbar" gives "foo". Empty
    // output gives an empty string, which checkReport() tests for.
    const QByteArray line = output.trimmed().split('\n').value(0).trimmed();
    return QString::fromUtf8(line.left(200));
}

DiagnosticReport problem(const QString& text)
{
    return {{}, DiagnosticNote{NoteKind::Problem, text}};
}

}  // namespace

// Each status but Checked returns at once with a note and no diagnostics. A finished check keeps
// its diagnostics, and the tests below decide whether a note goes with them.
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
        // The result's own bound is preferred when it is above 0, since the job may have added
        // time to the one asked for. Dividing by 1000.0 keeps fractions: 2500 ms reads as 2.5
        // seconds.
        return problem(QStringLiteral("The check failed: ") + quoted + QStringLiteral(" did not finish within ") +
                       QString::number(double((result.timeout.count() > 0 ? result.timeout : timeout).count()) / 1000.0) +
                       QStringLiteral(" seconds and was stopped."));
    }
    // The diagnostics stay in the report even when a note is added, so messages that could be read
    // are still listed beside one that could not.
    DiagnosticReport report{result.diagnostics, std::nullopt};
    if (!result.unread.isEmpty()) {
        // Better no answer than a wrong one: what a68g says of that line
        // is not known, so the program is neither clean nor refused here.
        const QString line = QString::fromUtf8(result.unread.first().trimmed().left(120));
        report.note = DiagnosticNote{
            NoteKind::Problem, quoted + QStringLiteral(" reported on the line \"") + line +
                                   QStringLiteral("\" in a form this IDE cannot read: its messages are not in the list.")};
    } else if (result.exitCode != 0 && !hasError(result.diagnostics)) {
        // a68g refused the program but said nothing the parser knows.
        const QString said = firstLine(result.output);
        // With exit code 1 and no output this reads "a68g stopped with exit code 1."; otherwise a
        // colon and the first line of output follow.
        QString text = QStringLiteral("a68g stopped with exit code ") + QString::number(result.exitCode);
        text += said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said;
        report.note = DiagnosticNote{NoteKind::Problem, text};
    } else if (result.diagnostics.isEmpty()) {
        // Reached only with nothing unread and exit code 0, because a nonzero code with no
        // diagnostics is caught above. A program with warnings alone and exit code 0 gets no note.
        report.note = DiagnosticNote{NoteKind::Clean, QLatin1String(CleanNoteText)};
    }
    return report;
}
