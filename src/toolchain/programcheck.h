// Checking the program in the editor with `a68g --check`: the Check Program
// command and the check that runs by itself when typing pauses. It owns the check runner, the pause,
// the rule that drops a result for a text that has changed since, and the
// size above which only the command checks.
#pragma once

#include "document/document.h"
#include "toolchain/a68groom.h"
#include "toolchain/checkreport.h"
#include "toolchain/checkrunner.h"
#include "toolchain/workspace.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class ProgramCheck : public QObject {
    Q_OBJECT

public:
    // How long typing must pause before the text is checked by itself.
    static constexpr std::chrono::milliseconds TypingPause{500};
    // A check that runs longer than this is said to be running.
    static constexpr std::chrono::milliseconds LongCheck{500};
    static constexpr qsizetype AsYouTypeLimit = A68gRoom::AsYouTypeBytes;

    enum class Trigger { Command, AsYouType };
    Q_ENUM(Trigger)

    struct Hooks {
        // Replaces what the list shows with a check's report.
        std::function<void(const DiagnosticReport&)> show;
    };

    ProgramCheck(Workspace workspace, Hooks hooks, QObject* parent = nullptr);

    // The command: the text as it is now, unsaved, with the chosen system,
    // else the a68g on the PATH (featureSystem()); without either, the
    // message that says how to get one.
    void checkProgramClick();
    // The editor's text changed: the pause starts again. Costs the same for
    // any size of text.
    void textEdited();

    // Checking as you type; off, it neither waits nor runs. Switched on,
    // the text is checked at once: what the list shows may be old.
    void setAsYouType(bool on);
    bool asYouType() const { return m_asYouType; }

    // Forgets what is under way: the pause, a check still running (its
    // result is not shown). The list was emptied, so a missing a68g is
    // told again.
    void cancel();
    bool isRunning() const { return m_runner.isRunning(); }

    // Another system was chosen: the text is checked with it at once, when
    // checking as you type.
    void systemChosen();
    // The editor holds another program: what is under way for the old one
    // is cancelled. A program that was loaded (opened or restored) is
    // checked at once when checking as you type with an a68g to check with;
    // New's template waits for typing.
    void textReplaced(Document::Replacement how);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

signals:
    void checkStarted(ProgramCheck::Trigger trigger);
    // `shown` is false when the result was dropped: checked as you type,
    // for a text that has changed since.
    void checkEnded(ProgramCheck::Trigger trigger, bool shown);
    // True once a check has run for LongCheck; false when that check ends,
    // is dropped or is cancelled.
    void runningLong(bool running);

private:
    void pauseElapsed();
    void start(Trigger trigger);
    void finished(const CheckResult& result);
    void stopRunner();
    void endLong();

    Workspace m_ws;
    Hooks m_hooks;
    CheckRunner m_runner;
    QTimer m_pause;
    QTimer m_long;
    bool m_toldLong = false;
    std::chrono::milliseconds m_timeout = CheckRunner::DefaultTimeout;
    bool m_asYouType = true;
    // A pause ended while a check ran: check again once it is done.
    bool m_pending = false;
    bool m_toldNoSystem = false;
    // The running check's: what it was asked, for the stale rule and the notes.
    Trigger m_trigger = Trigger::Command;
    QByteArray m_checkedText;
    QString m_a68g;
};
