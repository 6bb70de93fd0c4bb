// The check command and checking as you type: the pause timer, one check
// at a time with one more waiting, and the stale rule on the result.
#include "toolchain/programcheck.h"

#include "core/dialogs.h"
#include "core/idestate.h"
#include "document/document.h"
#include "toolchain/featuresystem.h"

ProgramCheck::ProgramCheck(Workspace workspace, Hooks hooks, QObject* parent)
    : QObject(parent), m_ws(workspace), m_hooks(std::move(hooks))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(TypingPause);
    connect(&m_pause, &QTimer::timeout, this, &ProgramCheck::pauseElapsed);
    m_long.setSingleShot(true);
    m_long.setInterval(LongCheck);
    connect(&m_long, &QTimer::timeout, this, [this] {
        if (!m_runner.isRunning())
            return;
        m_toldLong = true;
        emit runningLong(true);
    });
    connect(&m_runner, &CheckRunner::finished, this, &ProgramCheck::finished);
}

void ProgramCheck::checkProgramClick()
{
    if (!featureSystem(m_ws.state.A68Compiler).found()) {
        m_ws.dialogs.ShowMessage(QLatin1String(NoA68gMsg));
        return;
    }
    m_pause.stop();
    m_pending = false;
    start(Trigger::Command);
}

void ProgramCheck::textEdited()
{
    if (m_asYouType)
        m_pause.start();
}

void ProgramCheck::setAsYouType(bool on)
{
    const bool was = m_asYouType;
    m_asYouType = on;
    if (on) {
        if (!was)
            pauseElapsed();
        return;
    }
    m_pause.stop();
    m_pending = false;
    if (m_runner.isRunning() && m_trigger == Trigger::AsYouType)
        stopRunner();
}

void ProgramCheck::cancel()
{
    m_pause.stop();
    m_pending = false;
    stopRunner();
    m_toldNoSystem = false;
}

void ProgramCheck::systemChosen()
{
    m_pause.stop();
    pauseElapsed();
}

void ProgramCheck::textReplaced(Document::Replacement how)
{
    cancel();
    // A missing system is told once typing starts, as ever: nothing was typed yet.
    if (how != Document::Replacement::NewProgram && featureSystem(m_ws.state.A68Compiler).found())
        pauseElapsed();
}

void ProgramCheck::stopRunner()
{
    m_runner.cancel();
    endLong();
}

void ProgramCheck::endLong()
{
    m_long.stop();
    if (!m_toldLong)
        return;
    m_toldLong = false;
    emit runningLong(false);
}

void ProgramCheck::pauseElapsed()
{
    // An empty text has nothing to say but that it is no program.
    const qsizetype size = m_ws.document.textLength();
    if (!m_asYouType || size == 0 || size > AsYouTypeLimit)
        return;
    if (!featureSystem(m_ws.state.A68Compiler).found()) {
        if (!m_toldNoSystem && m_hooks.show)
            m_hooks.show({{}, DiagnosticNote{NoteKind::Info, QLatin1String(NoSystemNoteText)}});
        m_toldNoSystem = true;
        return;
    }
    // One at a time: the one running finishes first.
    if (m_runner.isRunning()) {
        m_pending = true;
        return;
    }
    start(Trigger::AsYouType);
}

void ProgramCheck::start(Trigger trigger)
{
    m_trigger = trigger;
    m_checkedText = m_ws.document.text().toByteArray();
    m_a68g = featureSystem(m_ws.state.A68Compiler).path;
    m_runner.start(m_a68g, m_checkedText, m_ws.document.FileNameWithPath(), m_timeout);
    m_long.start();
    emit checkStarted(trigger);
}

void ProgramCheck::finished(const CheckResult& result)
{
    const Trigger trigger = m_trigger;
    endLong();
    // What the user asked for is shown whatever was typed meanwhile.
    const bool stale = trigger == Trigger::AsYouType && m_ws.document.text() != m_checkedText;
    m_checkedText.clear();
    if (!stale) {
        m_toldNoSystem = false;
        if (m_hooks.show)
            m_hooks.show(checkReport(result, m_a68g, m_timeout));
    }
    emit checkEnded(trigger, !stale);
    if (m_pending) {
        m_pending = false;
        pauseElapsed();
    }
}
