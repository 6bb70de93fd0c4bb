/*
 * Drives one DebugSession from the window's commands and carries what it reports to the editor,
 * the output pane, the views and the diagnostics. A command either starts a session or resumes a
 * stopped one; the session answers with signals, which end in stopped() and ended(). Two flags
 * record how the editor's text relates to the program being debugged: m_edited holds back caret
 * jumps and breakpoint updates, m_ofThisText holds back diagnostics once another text has been
 * loaded. start() sets both afresh, and updateActions() follows the changes of state.
 */
#include "app/debugcontroller.h"

#include "app/debugviews.h"
#include "app/outputpane.h"
#include "core/dialogs.h"
#include "core/idestate.h"
#include "document/document.h"
#include "editor/breakpoints.h"
#include "editor/diagnosticmodel.h"
#include "editor/sourceeditor.h"
#include "text/a68includes.h"
#include "toolchain/featuresystem.h"

#include <QAction>
#include <QDir>

namespace {

// The switch has no default, so a compiler can warn when a new Cause lacks its text; the last
// return serves a value outside the enumeration.
QString causeText(DebugSession::Cause cause)
{
    switch (cause) {
    case DebugSession::Cause::Start: return QStringLiteral("at the start");
    case DebugSession::Cause::Breakpoint: return QStringLiteral("at a breakpoint");
    case DebugSession::Cause::Step: return QStringLiteral("after a step");
    case DebugSession::Cause::Paused: return QStringLiteral("paused");
    case DebugSession::Cause::Error: return QStringLiteral("on a runtime error");
    case DebugSession::Cause::ProgramBreak: return QStringLiteral("by the program");
    }
    return QStringLiteral("by the monitor");
}


}  // namespace

DebugController::DebugController(SourceEditor& editor, Document& document, IdeState& state, Dialogs& dialogs,
                                 OutputPane& pane, DiagnosticModel& model, DebugViews& views, Actions actions,
                                 Hooks hooks, QObject* parent)
    : QObject(parent), m_editor(editor), m_document(document), m_state(state), m_dialogs(dialogs), m_pane(pane),
      m_model(model), m_views(views), m_actions(actions), m_hooks(std::move(hooks))
{
    connect(&m_session, &DebugSession::output, &m_pane, &OutputPane::output);
    connect(&m_session, &DebugSession::stopped, this, &DebugController::stopped);
    connect(&m_session, &DebugSession::ended, this, &DebugController::ended);
    // A wait for input that was shown before is over once the program runs again; waitingChanged
    // sets it anew when needed.
    connect(&m_session, &DebugSession::stateChanged, this, [this](DebugSession::State state) {
        if (state == DebugSession::State::Running)
            m_pane.setWaiting(false);
        updateActions();
    });
    // While it runs, the pane says when the program waits for its input.
    connect(&m_session, &DebugSession::waitingChanged, &m_pane, &OutputPane::setWaiting);
    connect(&m_session, &DebugSession::breakpointsRefused, this,
            [this](const QHash<int, QString>& refused) { m_editor.breakpoints().setRefused(refused); });
    connect(&m_session, &DebugSession::notice, this, [this](const QString& text) { m_hooks.say(text); });
    connect(&m_editor.breakpoints(), &Breakpoints::changed, this, &DebugController::breakpointsChanged);
    // The views give lines of the program as it was started, which after an edit no longer match
    // the editor, so the caret then stays where it is.
    connect(&m_views, &DebugViews::frameChosen, this, [this](int line, int byteOffset) {
        if (!m_edited && line > 0)
            jumpToLine(line, byteOffset);
    });
    updateActions();
}

// The session goes after the timer and the other members: what it tells
// on its way out is for no one.
DebugController::~DebugController()
{
    // Members are destroyed in reverse order, so the flags declared after m_session are gone when
    // its destructor runs; a signal from there must not reach this object. Connections made
    // straight to the pane are not cut by this.
    m_session.disconnect(this);
}

// A stopped program counts as active just as a running one does.
bool DebugController::isActive() const
{
    const DebugSession::State s = m_session.state();
    return s != DebugSession::State::Idle && s != DebugSession::State::Ended;
}

// Returns false when a68g is not found or the session refuses; the user has been told by then, in
// a dialog or in the pane. The compiler is looked for first, so that a missing one leaves the
// views and the list untouched.
bool DebugController::start(bool stopAtStart)
{
    const FeatureSystem system = featureSystem(m_state.A68Compiler);
    if (!system.found()) {
        m_dialogs.ShowMessage(QLatin1String(NoA68gMsg));
        return false;
    }
    m_hooks.showViews();
    m_model.replace(DiagnosticSource::Program, {});
    m_views.clear();
    const QString path = m_document.FileNameWithPath();
    // The program is debugged from the editor's text, unsaved changes included, not from the file
    // on disk.
    const QByteArray text = m_document.text().toByteArray();
    const ProgramRun::Refusal refusal = m_session.start(system.path, text, path, m_state.CommandLineArgs,
                                                        m_editor.breakpoints().lines(), stopAtStart);
    if (refusal != ProgramRun::Refusal::None) {
        m_pane.refuse(ProgramRun::refusalText(refusal, system.path));
        return false;
    }
    // Reached only when the session has started: from here the text and the program are the same
    // again.
    m_edited = false;
    m_ofThisText = true;
    const QString name = ProgramRun::programTitle(path);
    m_pane.begin(QStringLiteral("[Debugging ") + name + QStringLiteral("]"), QStringLiteral("Running under the debugger"));
    // Stays off for the whole session; ended() and abandon() allow it again.
    m_pane.setInputEndAllowed(false);
    for (const QString& note : m_session.notes())
        m_pane.view().note(note);
    // Said once in this controller's life, and only for a text that includes other files.
    if (!m_includesSaid && !includedFiles(text).isEmpty()) {
        m_includesSaid = true;
        m_hooks.say(QStringLiteral("Breakpoints stop in this file only; lines of included files are not shown"));
    }
    m_hooks.activeChanged();
    updateActions();
    return true;
}

// Goes on from a stop, starts when nothing is active, and does nothing while the program runs.
void DebugController::debug()
{
    if (m_session.canResume())
        resume(DebugSession::Resume::Continue);
    else if (!isActive())
        start(false);
}

void DebugController::stepInto()
{
    if (m_session.canResume())
        resume(DebugSession::Resume::StepInto);
    else if (!isActive())
        start(true);
}

// Neither step needs a test of its own: resume() gives up when the session cannot go on.
void DebugController::stepOver() { resume(DebugSession::Resume::StepOver); }
void DebugController::stepOut() { resume(DebugSession::Resume::StepOut); }

void DebugController::runToCursor()
{
    int line = 0, index = 0;
    m_editor.getCursorPosition(&line, &index);
    // The editor counts lines from 0 and the session from 1: a cursor on the first line gives 0,
    // sent as 1.
    resume(DebugSession::Resume::RunToLine, line + 1);
}

void DebugController::resume(DebugSession::Resume how, int line)
{
    // Counted before the session goes on, so that it is the depth of the stop being left.
    const qsizetype calls = m_session.calls().calls.size();
    if (!m_session.resume(how, line))
        return;
    // Only a step over or out is expected to return to a caller; 0 keeps stopped() from speaking
    // of passed callers after any other command.
    m_callsBefore = how == DebugSession::Resume::StepOut || how == DebugSession::Resume::StepOver ? calls : 0;
    m_editor.breakpoints().showStop(-1);
    updateActions();
}

void DebugController::pause() { m_session.pause(); }

// Only asks the session to end; the tidying is done in ended(), whereas abandon() does its own.
void DebugController::stop()
{
    if (isActive())
        m_session.stop();
}

void DebugController::abandon()
{
    // Asked before the session is dropped, since afterwards it could no longer tell whether there
    // was one to report.
    const bool was = isActive();
    m_session.abandon();
    m_views.clear();
    m_editor.breakpoints().showStop(-1);
    m_pane.setInputEndAllowed(true);
    if (was)
        m_hooks.activeChanged();
    updateActions();
}

void DebugController::breakpointsChanged()
{
    // Line numbers from an edited text would set breakpoints on the wrong lines of the running
    // program. The next start() passes the full set anyway.
    if (isActive() && !m_edited)
        m_session.setBreakpoints(m_editor.breakpoints().lines());
}

void DebugController::stopped(const MonitorStop& stop, const MonitorCalls& calls)
{
    QString why = QStringLiteral("Stopped %1, line %2").arg(causeText(m_session.cause())).arg(stop.line);
    // a68g stops only where a unit begins: callers with nothing left to
    // run after the call returned are passed by.
    const qsizetype passed = std::exchange(m_callsBefore, 0) - calls.calls.size() - 1;
    if (passed > 0 && calls.complete)
        why += passed == 1 ? QStringLiteral(" (the caller had nothing left to run after the call returned)")
                           : QStringLiteral(" (%1 callers had nothing left to run after their calls returned)").arg(passed);
    m_pane.setStatus(why);
    m_hooks.say(why);
    // Stop lines count from 1 and the editor's marks from 0, hence the - 1; a line of 0 moves
    // nothing. After an edit the mark is still placed, but the caret is left to the user.
    if (stop.line > 0 && !m_edited) {
        jumpToLine(stop.line, stop.byteOffset);
        m_editor.breakpoints().showStop(stop.line - 1);
    } else if (stop.line > 0) {
        m_editor.breakpoints().showStop(stop.line - 1, true);
    }
    m_views.showCalls(calls);
    // Tests m_ofThisText and not m_edited: the error still concerns this text after an edit, but
    // not after another has replaced it.
    if (stop.reason == MonitorStop::Reason::Error && m_ofThisText)
        m_model.replace(DiagnosticSource::Program, {m_session.errorDiagnostics(), std::nullopt});
    updateActions();
}

// A place a68g gives: a line (1-based) and the byte in it.
void DebugController::jumpToLine(int line, int byteOffset)
{
    m_editor.jumpTo(int(m_editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1)) + byteOffset);
}

void DebugController::ended(const ProgramEnd& end)
{
    m_pane.end(end);
    // For a crash, exitCode holds the signal's number.
    if (end.how == ProgramEnd::How::Crashed && m_ofThisText)
        m_model.replace(DiagnosticSource::Program,
                        {{}, DiagnosticNote{NoteKind::Problem,
                                            QStringLiteral("a68g ended by signal %1 while debugging the program")
                                                .arg(end.exitCode)}});
    m_pane.setInputEndAllowed(true);
    m_editor.breakpoints().showStop(-1);
    m_editor.breakpoints().setRefused({});
    // The values were the ended program's.
    m_views.clear();
    m_hooks.activeChanged();
    updateActions();
}

void DebugController::textEdited()
{
    // Only the first edit in a session matters; m_edited then stays set until the next start(),
    // even if the edit is undone.
    if (!isActive() || m_edited)
        return;
    m_edited = true;
    m_editor.breakpoints().setStale(true);
    m_hooks.say(QStringLiteral("The text was edited: the program being debugged is the one from before"));
}

void DebugController::textReplaced()
{
    // Does not end the session; it only cuts the tie between the program and what the editor now
    // holds.
    m_ofThisText = false;
    m_edited = true;
    m_editor.breakpoints().showStop(-1);
    m_views.clear();
}

// With no session only debug and stepInto are enabled, as both can start one. Must run after each
// change of state, or the menu offers commands that would do nothing.
void DebugController::updateActions()
{
    const bool active = isActive();
    const bool canGo = m_session.canResume();
    const DebugSession::State s = m_session.state();
    m_actions.debug->setEnabled(!active || canGo);
    m_actions.stepInto->setEnabled(!active || canGo);
    m_actions.stepOver->setEnabled(canGo);
    m_actions.stepOut->setEnabled(canGo);
    m_actions.runToCursor->setEnabled(canGo);
    m_actions.pause->setEnabled(s == DebugSession::State::Running);
}
