// a68g's check of one open document, as the server runs it: the text as
// the client has it now, half a second after changes pause (at once when
// the document opens), through the IDE's own check runner, with its copy
// and environment. A change cancels a check under way: its result would be
// for a text that is gone. The last result is held with each diagnostic's
// hint, made from the text a68g read, and the lines they name follow later
// edits, so that a quick fix is offered only on the text its hint saw.
#pragma once

#include "lsp/lspdocument.h"
#include "text/diagnostichints.h"
#include "toolchain/checkrunner.h"
#include "toolchain/a68groom.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// One diagnostic of the last check, with its hint and the lines (0-based,
// in the text as it is now; -1 once an edit went through them) of a68g's
// place, the hint's spot and the hint's fix.
struct HeldDiagnostic {
    A68gDiagnostic diagnostic;
    std::optional<DiagnosticHint> hint;
    int line = -1;
    int spotLine = -1;
    int fixLine = -1;
};

class DocumentCheck : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds Pause{500};
    // Larger texts are checked when opened and saved only, as in the window.
    static constexpr qsizetype AsYouTypeLimit = A68gRoom::AsYouTypeBytes;

    // `a68g` names the system to check with when a check starts.
    DocumentCheck(const LspDocument& document, std::function<QString()> a68g, QObject* parent = nullptr);

    void setPause(std::chrono::milliseconds pause) { m_pause.setInterval(pause); }

    void opened();
    void changed(const ByteEdit& edit);
    void saved();
    // Nothing more: the pause and a check under way go.
    void stop();

    // The last check's diagnostics, for the text as it is now.
    const QList<HeldDiagnostic>& held() const { return m_held; }
    // Counts the checks whose results were held, so that a diagnostic the
    // client hands back can be told apart from one of an older check.
    int generation() const { return m_generation; }
    // A note in place of diagnostics: a68g refused the program without
    // saying where.
    const QString& refusal() const { return m_refusal; }
    // Why the last check could not run, in words for the user; empty when
    // it ran.
    const QString& failure() const { return m_failure; }
    bool isRunning() const { return m_runner.isRunning(); }

signals:
    // A check has ended: new diagnostics are held, for the document's
    // version now (none when it could not run).
    void checked();

private:
    void start();
    void finished(const CheckResult& result);

    const LspDocument& m_document;
    std::function<QString()> m_a68g;
    CheckRunner m_runner;
    QTimer m_pause;
    QString m_checkedWith;
    QByteArray m_checkedText;  // what the check under way reads
    QList<HeldDiagnostic> m_held;
    QString m_refusal;
    QString m_failure;
    int m_generation = 0;
};
