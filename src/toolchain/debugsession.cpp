// The session: a queue of monitor commands, each sent once the monitor
// waits; commands whose answers are a68g's own words go several at once (a
// step with 300 breakpoints costs what one costs). While a command lets the
// program run, its output is handed on as soon as it cannot be the start of
// the monitor's stop. Every prompt is looked at before it is believed.
#include "toolchain/debugsession.h"

#include "core/pathparts.h"
#include "toolchain/sourcecopy.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QByteArrayView Prompt(MonitorPrompt);

// a68g ends the last line of a program run with PR regression PR; under
// the monitor its closing line comes first and hides that.
bool asksForRegression(const QByteArray& text)
{
    static const QRegularExpression pragmat(QStringLiteral("\\bPR(AGMAT)?\\b[^\\n]*\\bregression\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pragmat.match(QString::fromUtf8(text)).hasMatch();
}

}  // namespace

DebugSession::DebugSession(QObject* parent) : QObject(parent)
{
    connect(&m_runner, &A68gRunner::output, this, &DebugSession::readOutput);
    connect(&m_runner, &A68gRunner::finished, this, &DebugSession::a68gEnded);
    m_promptLook.setSingleShot(true);
    connect(&m_promptLook, &QTimer::timeout, this, &DebugSession::lookAtPrompt);
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(AnswerWaitMs);
    connect(&m_answerWait, &QTimer::timeout, this, &DebugSession::answerTimedOut);
    m_inputLook.setInterval(InputLookMs);
    m_inputLook.setSingleShot(true);
    connect(&m_inputLook, &QTimer::timeout, this, &DebugSession::feedInput);
    m_waitLook.setInterval(ProgramRun::WaitLookMs);
    connect(&m_waitLook, &QTimer::timeout, this, &DebugSession::lookForReading);
}

DebugSession::~DebugSession()
{
    abandon();
}

ProgramRun::Refusal DebugSession::start(const QString& a68g, const QByteArray& text, const QString& documentPath,
                                        const QString& arguments, const QList<int>& breakpoints, bool stopAtStart)
{
    abandon();
    ProgramRun::Prepared run = ProgramRun::prepare(a68g, text, documentPath, arguments, QStringLiteral("--debug"),
                                                   QStringLiteral("debug"));
    if (run.refusal != ProgramRun::Refusal::None)
        return run.refusal;
    m_copy = std::move(run.copy);
    m_source = std::make_unique<MonitorSource>(text);
    m_notes = run.notes;
    m_documentPath = documentPath;
    m_shownName = documentPath.isEmpty() ? QStringLiteral("Untitled") : fileNamePart(documentPath);
    m_programName = run.programName;
    m_regression = asksForRegression(text);
    m_breakpoints = breakpoints;
    m_monitorBreakpoints.clear();
    m_cannotSet.clear();
    m_neverStops.clear();
    m_breakpointsChanged = true;
    m_refused.clear();
    m_commands.clear();
    m_inFlight = 0;
    m_commandsSent = 0;
    m_started = false;
    m_takenOver = false;
    m_pausing = false;
    m_finishWaiting = false;
    m_buffer.clear();
    m_outputStart = -1;
    m_lastByteEnded = true;
    m_heldInput.clear();
    m_tail[0].clear();
    m_tail[1].clear();
    m_telling = Telling::NotYet;
    m_saidCannotTell = false;
    m_stop = {};
    m_call = 0;
    m_calls = {};
    m_cause = Cause::Start;
    m_stopAtStart = stopAtStart;
    m_clock.start();
    setState(State::Busy);
    m_runner.start(run.invocation);
    return ProgramRun::Refusal::None;
}

void DebugSession::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (state == State::Running) {
        m_waitLook.start();
    } else {
        m_waitLook.stop();
        setWaiting(false);
    }
    emit stateChanged(state);
}

void DebugSession::setWaiting(bool waiting)
{
    if (waiting != m_waiting) {
        m_waiting = waiting;
        emit waitingChanged(waiting);
    }
}

void DebugSession::cannotTell(const QString& why)
{
    m_telling = Telling::No;
    if (std::exchange(m_saidCannotTell, true))
        return;
    emit notice(why + QStringLiteral(": a program that prints \"(a68g) \" itself may be taken for the "
                                     "monitor. Its input is typed as always; Stop ends it in any state."));
}

void DebugSession::command(const QByteArray& text, Kind kind, std::function<void(const QByteArray&)> answer)
{
    m_commands.push_back({text, kind, std::move(answer)});
    sendNext();
}

// The quiet commands at the front go together with the one after them.
void DebugSession::sendNext()
{
    if (m_inFlight > 0 || !m_started || m_commands.empty() || !m_runner.isRunning())
        return;
    QByteArray batch;
    int count = 0;
    for (const Command& c : m_commands) {
        batch += c.text + '\n';
        ++count;
        if (c.kind != Kind::Quiet)
            break;
    }
    m_inFlight = count;
    m_commandsSent += count;
    m_buffer.clear();
    m_outputStart = -1;
    const bool runs = m_commands[size_t(count) - 1].kind == Kind::Runs;
    setState(runs ? State::Running : State::Busy);
    if (!runs)
        m_answerWait.start();
    m_runner.write(batch);
    if (runs)
        feedInput();
}

// The program and the monitor read the same input: a line goes only once
// the program itself waits for it, one line at a time, so that a stop in
// between never takes the rest for commands.
void DebugSession::send(const QByteArray& bytes)
{
    if (m_state == State::Idle || m_state == State::Ended)
        return;
    m_heldInput += bytes;
    feedInput();
}

void DebugSession::feedInput()
{
    if (m_heldInput.isEmpty() || m_state != State::Running)
        return;
    const A68gRunner::InputRead read = m_runner.inputRead();
    using S = A68gRunner::InputRead::State;
    bool programReads = false;
    if (read.state == S::Unknown)
        programReads = m_outputStart >= 0;  // nothing tells: the user's input is the user's
    else if (read.state == S::Reading)
        programReads = m_telling == Telling::Yes ? read.place != m_monitorPlace
                                                 : m_outputStart >= 0 && !endsInPrompt() && !endsInQuestion();
    if (!programReads) {
        if (!m_inputLook.isActive())
            m_inputLook.start();
        return;
    }
    const qsizetype eol = m_heldInput.indexOf('\n');
    const qsizetype size = eol < 0 ? m_heldInput.size() : eol + 1;
    m_runner.write(m_heldInput.first(size));
    m_heldInput.remove(0, size);
    if (!m_heldInput.isEmpty() && !m_inputLook.isActive())
        m_inputLook.start();
}

bool DebugSession::endsInPrompt() const
{
    if (!m_buffer.endsWith(Prompt))
        return false;
    // The monitor's prompt begins a line, or follows its last prompt.
    const qsizetype before = m_buffer.size() - Prompt.size();
    return before == 0 || m_buffer[before - 1] == '\n' || QByteArrayView(m_buffer).first(before).endsWith(Prompt);
}

bool DebugSession::endsInQuestion() const
{
    return m_buffer.endsWith(" (yes|no): ") && m_buffer.lastIndexOf("\nTerminate ") >= 0;
}

void DebugSession::readOutput(OutputStream stream, const QByteArray& bytes)
{
    ProgramRun::keepTail(m_tail[stream == OutputStream::Standard ? 0 : 1], bytes);
    if (stream == OutputStream::Error) {
        emitOutput(stream, bytes);
        return;
    }
    if (m_takenOver) {
        emitOutput(stream, bytes);
        return;
    }
    // The monitor is still answering: its answer has not stopped coming.
    if (m_answerWait.isActive())
        m_answerWait.start();
    m_buffer += bytes;
    splitQuietAnswers();
    if (m_inFlight == 1 && m_commands.front().kind == Kind::Runs)
        forwardProgramOutput();
    if (endsInPrompt() || endsInQuestion()) {
        m_promptLooks = 0;
        if (!m_promptLook.isActive())
            m_promptLook.start(0);
    }
}

// The answers of the quiet commands in flight, each ended by a prompt
// that cannot be the program's: no program runs while the monitor answers.
void DebugSession::splitQuietAnswers()
{
    while (m_inFlight > 1 && m_commands.front().kind == Kind::Quiet) {
        const qsizetype at = m_buffer.indexOf(Prompt);
        if (at < 0)
            return;
        Command done = std::move(m_commands.front());
        m_commands.pop_front();
        --m_inFlight;
        const QByteArray answer = m_buffer.left(at);
        m_buffer.remove(0, at + Prompt.size());
        if (done.answer)
            done.answer(answer);
    }
}

void DebugSession::emitOutput(OutputStream stream, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_lastByteEnded = bytes.endsWith('\n');
    emit output(stream, m_copy ? m_copy->shownAs(bytes, m_shownName) : bytes);
}

// The program's output between "Continuing ..." and the monitor's next
// stop goes on as it comes, but for what may be the stop's start. What went
// on is not kept: a program that prints without end would fill the memory.
void DebugSession::forwardProgramOutput()
{
    if (m_outputStart < 0) {
        m_outputStart = monitorOutputStart(m_buffer);
        if (m_outputStart < 0)
            return;
    }
    const qsizetype certain = monitorCertainOutput(QByteArrayView(m_buffer).sliced(m_outputStart));
    if (certain > 0) {
        emitOutput(OutputStream::Standard, m_buffer.mid(m_outputStart, certain));
        m_buffer.remove(m_outputStart, certain);
    }
}

// A prompt is believed once a68g reads from the monitor's place; while it
// has not begun to read, it is looked at again a little later.
void DebugSession::lookAtPrompt()
{
    if (!(endsInPrompt() || endsInQuestion()) || !m_runner.isRunning())
        return;
    using S = A68gRunner::InputRead::State;
    const A68gRunner::InputRead read = m_runner.inputRead();
    // What it printed before it began to read is in the pipe by now.
    const qsizetype before = m_buffer.size();
    m_runner.readPendingOutput();
    if (m_buffer.size() != before)
        return;  // more came: readOutput() looks again
    if (!m_started) {
        if (read.state == S::Unknown) {
            cannotTell(QStringLiteral("The system does not tell which of a68g's monitor and the program reads"));
        } else if (read.state == S::Reading) {
            m_telling = Telling::Yes;
            m_monitorPlace = read.place;
        } else {
            m_promptLook.start(qMin(1 << qMin(m_promptLooks++, 5), 20));
            return;
        }
        firstPromptCame();
        return;
    }
    if (m_telling == Telling::No || read.state == S::Unknown) {
        promptCame();
        return;
    }
    if (read.state == S::NotReading) {
        m_promptLook.start(qMin(1 << qMin(m_promptLooks++, 5), 20));
        return;
    }
    if (read.place == m_monitorPlace)
        promptCame();
    else
        programReads();
}

// The program printed the prompt itself and reads: it is its output.
void DebugSession::programReads()
{
    if (m_inFlight == 1 && m_commands.front().kind == Kind::Runs && m_outputStart >= 0) {
        emitOutput(OutputStream::Standard, m_buffer.mid(m_outputStart));
        m_buffer.truncate(m_outputStart);
    }
    setWaiting(true);
    feedInput();
}

// While it runs: whether the program itself reads its input.
void DebugSession::lookForReading()
{
    using S = A68gRunner::InputRead::State;
    const A68gRunner::InputRead read = m_runner.inputRead();
    if (read.state != S::Reading) {
        setWaiting(false);
        return;
    }
    m_runner.readPendingOutput();
    if (m_state != State::Running)
        return;
    const bool monitorReads = endsInPrompt() || endsInQuestion();
    if (m_telling == Telling::Yes && read.place == m_monitorPlace) {
        // The program reads from where the monitor does: no telling.
        if (!monitorReads)
            cannotTell(QStringLiteral("This a68g reads the program's input as its monitor reads commands"));
        return;
    }
    if (!monitorReads || m_telling == Telling::Yes)
        programReads();
}

void DebugSession::firstPromptCame()
{
    m_started = true;
    const MonitorStart start = readMonitorStart(m_buffer, m_source->echo());
    // a68g's warnings, as a plain run prints them before the program.
    emitOutput(OutputStream::Standard, start.diagnostics);
    m_buffer.clear();
    const MonitorStop first = start.stop;
    syncBreakpoints([this, first] {
        // A breakpoint where the program starts stops there.
        const bool atBreakpoint = !m_stopAtStart && m_breakpoints.contains(first.line) && !m_refused.contains(first.line);
        if (m_stopAtStart || atBreakpoint || first.line == 0) {
            m_cause = atBreakpoint ? Cause::Breakpoint : Cause::Start;
            arrived(first);
            return;
        }
        StepGoal goal;
        goal.kind = StepGoal::Kind::Continue;
        goal.line = first.line;
        goal.column = first.column;
        m_walkCommands = 0;
        walk(goal, firstStepMove(goal), 0);
    });
}

void DebugSession::promptCame()
{
    if (m_inFlight == 0 || m_commands.empty())
        return;
    if (endsInQuestion()) {
        // After an interrupt a68g asks whether to end: the program stays.
        m_runner.write("no\n");
        return;
    }
    m_answerWait.stop();
    splitQuietAnswers();
    Command done = std::move(m_commands.front());
    m_commands.pop_front();
    m_inFlight = 0;
    QByteArray answer;
    answer.swap(m_buffer);
    if (done.kind == Kind::Runs && m_outputStart >= 0) {
        const MonitorTail tail = readMonitorTail(answer, m_source->echo());
        // A stop not understood: what cannot be the monitor's.
        const qsizetype end = tail.outputEnd >= m_outputStart
                                  ? tail.outputEnd
                                  : m_outputStart + monitorCertainOutput(QByteArrayView(answer).sliced(m_outputStart));
        emitOutput(OutputStream::Standard, answer.mid(m_outputStart, end - m_outputStart));
    }
    m_outputStart = -1;
    if (done.answer)
        done.answer(answer);
    sendNext();
}

void DebugSession::answerTimedOut()
{
    if (m_inFlight == 0 || m_commands.front().kind == Kind::Runs || !m_runner.isRunning())
        return;
    // The program took the command: from here on its input is the user's,
    // and only Stop is left.
    m_commands.clear();
    m_inFlight = 0;
    m_outputStart = 0;
    m_takenOver = true;
    emitOutput(OutputStream::Standard, m_buffer);
    m_buffer.clear();
    cannotTell(QStringLiteral("The program took a command of the debugger's as its input"));
    setState(State::Running);
}

// The monitor's breakpoints made the user's, sending only what changed
// (a68g clears breakpoints only all at once); then their places, for the
// lines where a68g takes one but never stops. The text does not change in
// a session, so what a68g said of a line holds for the session.
void DebugSession::syncBreakpoints(const std::function<void()>& then)
{
    if (!std::exchange(m_breakpointsChanged, false)) {
        then();
        return;
    }
    const QSet<int> wanted(m_breakpoints.cbegin(), m_breakpoints.cend());
    if (!wanted.contains(m_monitorBreakpoints)) {
        command("breakpoint clear all", Kind::Quiet);
        m_monitorBreakpoints.clear();
    }
    QList<int> adding;
    for (const int line : wanted)
        if (!m_monitorBreakpoints.contains(line) && !m_cannotSet.contains(line))
            adding << line;
    std::sort(adding.begin(), adding.end());
    for (const int line : std::as_const(adding))
        command("breakpoint " + QByteArray::number(line), Kind::Quiet, [this, line](const QByteArray& answer) {
            if (const std::optional<QString> why = monitorError(answer))
                m_cannotSet.insert(line, *why);
            else
                m_monitorBreakpoints.insert(line);
        });
    const auto report = [this, then] {
        m_refused.clear();
        for (const int line : std::as_const(m_breakpoints)) {
            if (m_cannotSet.contains(line))
                m_refused.insert(line, m_cannotSet.value(line));
            else if (m_neverStops.contains(line))
                m_refused.insert(line, QStringLiteral("a68g never stops on a routine's declaration: put the "
                                                      "breakpoint on a line of its body"));
        }
        emit breakpointsRefused(m_refused);
        then();
    };
    if (adding.isEmpty()) {
        report();
        return;
    }
    command("breakpoint", Kind::Listing, [this, report](const QByteArray& answer) {
        QHash<int, bool> stops;  // a line: whether any of its units can stop
        for (const A68gPlace& p : readMonitorBreakpoints(answer, m_source->echo()))
            stops[p.line] = stops.value(p.line) || !m_source->startsDeclaredRoutine(p.line, p.byteOffset);
        for (auto it = stops.cbegin(); it != stops.cend(); ++it)
            if (!it.value())
                m_neverStops.insert(it.key());
        report();
    });
}

void DebugSession::setBreakpoints(const QList<int>& lines)
{
    if (lines == m_breakpoints)
        return;
    m_breakpoints = lines;
    m_breakpointsChanged = true;
    if (m_state == State::Stopped)
        syncBreakpoints([this] { setState(State::Stopped); });
}

// One command of a walk: `finish` from inside a call leaves a frame waited
// for; from the main program it waits for none.
void DebugSession::walk(const StepGoal& goal, const StepMove& move, qint64 callHere)
{
    if (move.action == StepMove::Action::Arrive) {
        arrived(m_stop);
        return;
    }
    if (move.command == "finish")
        m_finishWaiting = callHere != 0;
    ++m_walkCommands;
    const StepGoal next = move.goal.value_or(goal);
    syncBreakpoints([this, next, move] {
        command(move.command, Kind::Runs, [this, next](const QByteArray& answer) {
            if (monitorOutputStart(answer) < 0)
                if (const std::optional<QString> why = monitorError(answer))
                    emit notice(QStringLiteral("a68g: ") + *why);
            walkStopped(next, readMonitorTail(answer, m_source->echo()).stop);
        });
    });
}

void DebugSession::walkStopped(const StepGoal& goal, const MonitorStop& stop)
{
    if (stop.line == 0) {
        // Refused (until a line a68g cannot stop at), or not understood.
        arrived(m_stop);
        return;
    }
    if (std::exchange(m_pausing, false)) {
        m_cause = Cause::Paused;
        arrived(stop);
        return;
    }
    StepStop at;
    at.stop = stop;
    at.declaration = m_source->startsDeclaration(stop.line, stop.byteOffset);
    at.finishWaiting = m_finishWaiting;
    decide(goal, at);
}

void DebugSession::decide(const StepGoal& goal, StepStop at)
{
    const StepMove move = nextStepMove(goal, at, m_walkCommands);
    switch (move.action) {
    case StepMove::Action::AskCall:
        command("calls 1", Kind::Listing, [this, goal, at](const QByteArray& answer) mutable {
            at.call = readMonitorCall(answer);
            decide(goal, at);
        });
        return;
    case StepMove::Action::Send: m_stop = at.stop; walk(goal, move, at.call.value_or(goal.call)); return;
    case StepMove::Action::Arrive: break;
    }
    using R = MonitorStop::Reason;
    switch (at.stop.reason) {
    case R::Error: m_cause = Cause::Error; break;
    case R::Breakpoint:
    case R::Watchpoint: m_cause = Cause::Breakpoint; break;
    case R::Interrupt:
        m_cause = goal.kind == StepGoal::Kind::Continue && !at.finishWaiting ? Cause::ProgramBreak : Cause::Step;
        break;
    case R::Step: m_cause = Cause::Step; break;
    }
    arrived(at.stop);
}

// The walk is done: the calls and their names at the stop, rows listed
// further than the monitor lists by itself.
void DebugSession::arrived(const MonitorStop& stop)
{
    m_stop = stop;
    if (stop.reason == MonitorStop::Reason::Error)
        m_cause = Cause::Error;
    syncBreakpoints([this] {
        command("elems " + QByteArray::number(ListedElements), Kind::Quiet);
        command("stack " + QByteArray::number(ListedFrames), Kind::Listing, [this](const QByteArray& answer) {
            const MonitorStack stack =
                readMonitorStack(QByteArrayView(answer).chopped(Prompt.size()), m_source->echo(), ListedFrames);
            m_call = stack.frames.isEmpty() ? 0 : stack.frames.front().parameters;
            m_calls = monitorCalls(stack, m_stop, *m_source);
            setState(State::Stopped);
            emit stopped(m_stop, m_calls);
        });
    });
}

bool DebugSession::resume(Resume how, int line)
{
    if (!canResume())
        return false;
    StepGoal goal;
    goal.line = m_stop.line;
    goal.column = m_stop.column;
    goal.call = m_call;
    switch (how) {
    case Resume::Continue: goal.kind = StepGoal::Kind::Continue; break;
    case Resume::StepInto: goal.kind = StepGoal::Kind::Into; break;
    case Resume::StepOver: goal.kind = StepGoal::Kind::Over; break;
    case Resume::StepOut: goal.kind = StepGoal::Kind::Out; break;
    case Resume::RunToLine:
        goal.kind = StepGoal::Kind::ToLine;
        goal.line = line;
        break;
    }
    m_walkCommands = 0;
    m_pausing = false;
    setState(State::Busy);
    walk(goal, firstStepMove(goal), m_call);
    return true;
}

void DebugSession::pause()
{
    if (m_state != State::Running)
        return;
    m_pausing = true;
    m_runner.interrupt();
}

void DebugSession::stop()
{
    m_runner.kill();
}

void DebugSession::abandon()
{
    m_runner.stop();
    release();
    setState(State::Idle);
}

void DebugSession::release()
{
    m_inputLook.stop();
    m_promptLook.stop();
    m_answerWait.stop();
    m_commands.clear();
    m_inFlight = 0;
    m_copy.reset();
}

void DebugSession::a68gEnded(const A68gOutcome& outcome)
{
    if (!m_started) {
        // a68g would not run it (its errors), or ended early: all it
        // printed is a plain run's.
        emitOutput(OutputStream::Standard, m_buffer);
    } else if (m_inFlight > 0 && m_commands.front().kind == Kind::Runs && m_outputStart >= 0) {
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_outputStart);
        if (outcome.ending == A68gOutcome::Ending::Exited) {
            emitOutput(OutputStream::Standard, monitorOutputAtEnd(rest).toByteArray());
            if (m_regression && !m_lastByteEnded)
                emitOutput(OutputStream::Standard, "\n");
        } else {
            emitOutput(OutputStream::Standard, rest.first(monitorCertainOutput(rest)).toByteArray());
        }
    }
    m_buffer.clear();
    const ProgramEnd end = programEndOf(outcome, m_clock.elapsed());
    release();
    setState(State::Ended);
    emit ended(end);
}

QList<A68gDiagnostic> DebugSession::errorDiagnostics() const
{
    QList<A68gDiagnostic> errors;
    if (!m_copy)
        return errors;
    for (const A68gDiagnostic& d : ProgramRun::runtimeReport(m_tail, *m_copy, m_documentPath, m_programName,
                                                             m_source->text()))
        if (d.severity == A68gSeverity::RuntimeError)
            errors = {d};  // the last one: the error it stopped on
    return errors;
}
