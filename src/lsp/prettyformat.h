// Formatting through a68g's pretty printer, without a file of the user's:
// the text goes into a private copy in the IDE's own folder, a68g
// --pretty-print writes its result beside that copy, and the result comes
// back as one edit of the document. Nothing is written beside the document
// (the files it includes are then not found: a68g says so, and nothing is
// formatted).
#pragma once

#include "lsp/lspdocument.h"
#include "toolchain/a68grunner.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class SourceCopy;

class PrettyFormat : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds Timeout{10000};

    struct Result {
        bool formatted = false;
        QByteArray text;  // the pretty printer's text, when formatted
        QString problem;  // why not, otherwise
    };

    explicit PrettyFormat(QObject* parent = nullptr);
    ~PrettyFormat() override;

    // Formats `text` with the a68g at `a68g`; `finished` follows, never
    // from within this call.
    void start(const QString& a68g, const QByteArray& text);
    // Ends a68g; no result comes.
    void cancel();
    bool isRunning() const { return m_runner.isRunning() || m_copy != nullptr; }

signals:
    void finished(const PrettyFormat::Result& result);

private:
    void ended(const A68gOutcome& outcome);
    void finish(const Result& result);

    std::unique_ptr<SourceCopy> m_copy;
    QString m_programName;
    QByteArray m_text;
    std::chrono::milliseconds m_timeout{0};  // the bound a68g has: more for a long text
    A68gRunner m_runner;
};

// The pretty printer's text as it goes into the document: its line ends
// those of the document (CR LF where the document has them), a line end at
// its end where the document has one. The smallest run of whole lines that
// changed, as one edit; none when nothing did.
std::optional<ByteEdit> formattingEdit(const LspDocument& document, const QByteArray& formatted);
