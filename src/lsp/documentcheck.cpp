#include "lsp/documentcheck.h"

#include "toolchain/checkreport.h"

#include <QUrl>
#include <utility>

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
    m_checkedText.clear();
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
    m_checkedText.clear();
}

void DocumentCheck::start()
{
    m_checkedWith = m_a68g();
    // Shared with the document until it changes, which cancels the check.
    m_checkedText = m_document.text();
    m_runner.start(m_checkedWith, m_checkedText, documentPath(m_document.uri()));
}

void DocumentCheck::finished(const CheckResult& result)
{
    // The report's hints are made from the text a68g read; a change
    // cancels the check, so that text is the document's as it is now.
    const DiagnosticReport report =
        checkReport(result, m_checkedWith, CheckRunner::DefaultTimeout, std::exchange(m_checkedText, QByteArray()));
    m_held.clear();
    if (result.status != CheckStatus::Checked) {
        m_refusal.clear();
        m_failure = report.note ? report.note->text : QStringLiteral("The check could not run.");
        ++m_generation;
        emit checked();
        return;
    }
    for (int i = 0; i < report.diagnostics.size(); ++i) {
        HeldDiagnostic h;
        h.diagnostic = report.diagnostics[i];
        if (i < report.hints.size())
            h.hint = report.hints[i];
        if (h.diagnostic.hasLocation() && h.diagnostic.file.isEmpty())
            h.line = h.diagnostic.line - 1;
        if (h.hint && h.hint->spot)
            h.spotLine = h.hint->spot->line - 1;
        if (h.hint && h.hint->fix)
            h.fixLine = h.hint->fix->line - 1;
        m_held.append(h);
    }
    m_refusal = report.note && report.note->kind == NoteKind::Problem ? report.note->text : QString();
    m_failure.clear();
    ++m_generation;
    emit checked();
}
