#include "lsp/documentcheck.h"

#include "toolchain/checkreport.h"

#include <QUrl>
#include <memory>

namespace {

// The document's path for the check's copy: beside it where that is safe,
// so that a68g finds the files it includes. A document that is no file
// (untitled:) has none.
QString documentPath(const QString& uri)
{
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A line after an edit: unchanged above it, moved below it, lost inside it.
int follow(int line, const ByteEdit& edit)
{
    if (line < 0 || line < edit.firstLine)
        return line;
    if (line > edit.lastLineBefore)
        return line + edit.lastLineAfter - edit.lastLineBefore;
    return -1;
}

}  // namespace

DocumentCheck::DocumentCheck(const LspDocument& document, std::function<QString()> a68g, QObject* parent)
    : QObject(parent), m_document(document), m_a68g(std::move(a68g))
{
    m_pause.setSingleShot(true);
    // A coarse timer may end the pause up to a twentieth early.
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(Pause);
    connect(&m_pause, &QTimer::timeout, this, &DocumentCheck::start);
    connect(&m_runner, &CheckRunner::finished, this, &DocumentCheck::finished);
}

void DocumentCheck::opened()
{
    m_pause.stop();
    start();
}

void DocumentCheck::changed(const ByteEdit& edit)
{
    m_runner.cancel();
    for (HeldDiagnostic& h : m_held) {
        h.line = follow(h.line, edit);
        h.spotLine = follow(h.spotLine, edit);
        h.fixLine = follow(h.fixLine, edit);
    }
    if (m_document.text().size() <= AsYouTypeLimit)
        m_pause.start();
    else
        m_pause.stop();
}

void DocumentCheck::saved()
{
    if (m_document.text().size() > AsYouTypeLimit && !m_runner.isRunning())
        start();
}

void DocumentCheck::stop()
{
    m_pause.stop();
    m_runner.cancel();
}

void DocumentCheck::start()
{
    m_checkedWith = m_a68g();
    m_runner.start(m_checkedWith, m_document.text(), documentPath(m_document.uri()));
}

void DocumentCheck::finished(const CheckResult& result)
{
    // A change cancels the check, so the result is for the text as it is.
    const DiagnosticReport report = checkReport(result, m_checkedWith, CheckRunner::DefaultTimeout);
    if (result.status != CheckStatus::Checked) {
        m_held.clear();
        m_refusal.clear();
        m_failure = report.note ? report.note->text : QStringLiteral("The check could not run.");
        ++m_generation;
        emit checked();
        return;
    }
    // The hints read the whole text: only when a diagnostic has a place in it.
    std::unique_ptr<DiagnosticHints> hints;
    m_held.clear();
    for (const A68gDiagnostic& d : report.diagnostics) {
        HeldDiagnostic h;
        h.diagnostic = d;
        if (d.hasLocation() && d.file.isEmpty()) {
            if (!hints)
                hints = std::make_unique<DiagnosticHints>(m_document.text());
            h.line = d.line - 1;
            h.hint = hints->hintFor(d);
            if (h.hint && h.hint->spot)
                h.spotLine = h.hint->spot->line - 1;
            if (h.hint && h.hint->fix)
                h.fixLine = h.hint->fix->line - 1;
        }
        m_held.append(h);
    }
    m_refusal = report.note && report.note->kind == NoteKind::Problem ? report.note->text : QString();
    m_failure.clear();
    ++m_generation;
    emit checked();
}
