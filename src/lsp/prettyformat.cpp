/*
 * Runs a68g's pretty printer over a private copy of a text and reduces formatted text to one edit.
 * start() writes the copy and launches a68g; when the runner reports the end, ended() reads the
 * output file or words the reason there is none. Failures found in start() and the outcomes in
 * ended() are both reported through finish(). m_copy, m_text, m_programName and m_timeout carry
 * the run from start() to ended(), so they must stay unchanged while a68g runs. formattingEdit()
 * uses none of this state.
 */
#include "lsp/prettyformat.h"

#include "text/a68gdiagnostics.h"
#include "toolchain/a68gprogram.h"
#include "toolchain/a68groom.h"
#include "toolchain/scripts.h"
#include "toolchain/sourcecopy.h"

#include <QFile>
#include <algorithm>
#include <QTimer>

PrettyFormat::PrettyFormat(QObject* parent) : QObject(parent)
{
    // Lets a Result travel through a queued connection.
    qRegisterMetaType<PrettyFormat::Result>();
    connect(&m_runner, &A68gRunner::finished, this, &PrettyFormat::ended);
}

PrettyFormat::~PrettyFormat()
{
    // a68g goes before its folder.
    m_runner.stop();
}

void PrettyFormat::start(const QString& a68g, const QByteArray& text)
{
    // A run still under way must stop before the members below are replaced, as ended() would
    // match its output against the new text and copy.
    cancel();
    m_text = text;
    const A68gProgram program = findA68g(a68g);
    const QString quoted = QLatin1Char('"') + a68g + QLatin1Char('"');
    if (program.problem == A68gProgram::Problem::Missing)
        return finish({false, {}, QStringLiteral("Not formatted: the Algol 68 system ") + quoted +
                                      QStringLiteral(" was not found.")});
    if (program.problem == A68gProgram::Problem::NotExecutable)
        return finish({false, {}, QStringLiteral("Not formatted: ") + quoted +
                                      QStringLiteral(" is not a program that can be run.")});
    m_programName = program.name;
    m_copy = std::make_unique<SourceCopy>();
    // No document path: the copy goes to the private folder, never beside
    // the document, where a68g would write its result.
    if (!m_copy->write(text, QString(), QStringLiteral("pretty"))) {
        m_copy.reset();
        return finish({false, {}, QStringLiteral("Not formatted: no temporary copy of the text could be written.")});
    }
    // A long program needs the heap and stack its check gets.
    const A68gRoom room = a68gRoomFor(text);
    A68gInvocation invocation;
    invocation.program = program.path;
    invocation.arguments = QStringList{QStringLiteral("--pretty-print")} + room.arguments() + QStringList{m_copy->path()};
    invocation.stackBytes = room.stackBytes;
    invocation.standardOutput.wiring = OutputWiring::Capture;
    invocation.standardError.wiring = OutputWiring::Capture;
    invocation.environment = A68gEnvironment::Clean;
    invocation.home = m_copy->privatePath();
    invocation.workingFolder = m_copy->privatePath();
    // Kept in m_timeout as well, because the message in ended() names the bound: 10000 ms with
    // 5000 extra reads as 15 seconds.
    invocation.timeout = m_timeout = Timeout + room.extraTime;
    m_runner.start(invocation);
}

void PrettyFormat::cancel()
{
    m_runner.stop();
    m_copy.reset();
}

void PrettyFormat::ended(const A68gOutcome& outcome)
{
    Result result;
    QFile output(prettyOutputPath(m_copy->path()));
    // Exit code 0 is not enough: when the output file cannot be opened, the last branch reports
    // the failure from what a68g printed.
    if (outcome.ending == A68gOutcome::Ending::Exited && outcome.exitCode == 0 && output.open(QIODevice::ReadOnly)) {
        result.formatted = true;
        result.text = output.readAll();
    } else if (outcome.ending == A68gOutcome::Ending::TimedOut) {
        result.problem = QStringLiteral("Not formatted: a68g did not finish within %1 seconds and was stopped.")
                             .arg(double(m_timeout.count()) / 1000.0);
    } else {
        const QByteArray said =
            m_copy->hideName(outcome.standardOutput + outcome.standardError, QString());
        const QList<A68gDiagnostic> diagnostics = parseA68gDiagnostics(said, m_programName, m_text);
        // The first error says enough: the check shows them all.
        const auto first = std::find_if(diagnostics.begin(), diagnostics.end(),
                                        [](const A68gDiagnostic& d) { return d.severity != A68gSeverity::Warning; });
        result.problem = QStringLiteral("Not formatted: a68g found errors");
        if (first == diagnostics.end())
            result.problem += QLatin1Char('.');
        else if (first->hasLocation())
            result.problem += QStringLiteral("; line %1: ").arg(first->line) + first->message;
        else
            result.problem += QStringLiteral(": ") + first->message;
    }
    // The file lies beside the copy, so it is closed before the copy is let go.
    output.close();
    m_copy.reset();
    finish(result);
}

void PrettyFormat::finish(const Result& result)
{
    // Deferred to the event loop so that a failure in start() is not signalled before start()
    // returns. The result is captured by value, as callers pass temporaries and locals; with
    // `this` as context, nothing is emitted once the object is destroyed.
    QTimer::singleShot(0, this, [this, result] { emit finished(result); });
}

std::optional<ByteEdit> formattingEdit(const LspDocument& document, const QByteArray& formatted)
{
    const QByteArray& old = document.text();
    // One CR LF is enough: a document with mixed line ends gets CR LF throughout the inserted
    // text.
    const bool crlf = old.contains("\r\n");
    QByteArray text;
    text.reserve(formatted.size() + formatted.size() / 16 + 2);
    for (qsizetype i = 0; i < formatted.size(); ++i) {
        const char c = formatted[i];
        // CRs are dropped first, so a CR LF in the output does not become CR CR LF below.
        if (c == '\r')
            continue;
        if (c == '\n' && crlf)
            text += '\r';
        text += c;
    }
    const bool oldEndsInLine = old.endsWith('\n') || old.endsWith('\r');
    const bool newEndsInLine = text.endsWith('\n');
    if (oldEndsInLine && !newEndsInLine)
        text += crlf ? "\r\n" : "\n";
    if (text == old)
        return std::nullopt;

    // Whole lines at both ends that did not change stay.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(old.size(), text.size());
    // The prefix moves only past a line feed, so a line that differs partway is replaced from its
    // start. For old "a\nb\nc\n" and new "a\nx\nc\n" it stops at 2.
    for (qsizetype i = 0; i < shorter && old[i] == text[i]; ++i)
        if (old[i] == '\n')
            prefix = i + 1;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the two ends from overlapping when lines repeat. The
    // suffix grows only where a line feed precedes it: in the same example "c\n" gives 2, so the
    // edit at 2 removes the two bytes "b\n" and inserts "x\n".
    for (qsizetype i = 1; i <= shorter - prefix && old[old.size() - i] == text[text.size() - i]; ++i)
        if (i > 1 && old[old.size() - i] == '\n')
            suffix = i - 1;
    ByteEdit edit;
    edit.position = prefix;
    edit.removed = old.size() - prefix - suffix;
    edit.inserted = text.mid(prefix, text.size() - prefix - suffix);
    return edit;
}
