#include "toolchain/debugsession.h"

#include "toolchain/sourcecopy.h"


#ifndef Q_OS_WIN
#include <signal.h>
#endif

namespace {

constexpr QByteArrayView Continuing = "Continuing ...\n";
constexpr QByteArrayView ClosingLine = "Genie finished in ";

bool startsWithAny(QByteArrayView line, std::initializer_list<QByteArrayView> words)
{
    for (const QByteArrayView w : words)
        if (line.startsWith(w))
            return true;
    return false;
}

bool isReason(QByteArrayView line)
{
    return startsWithAny(line, {"Breakpoint", "Temporary breakpoint", "Monitor entered after an error", "Watchpoint"});
}

bool isEchoLine(QByteArrayView line)
{
    return line.size() > 6 && line[0] >= '0' && line[0] <= '9' && line[5] == ' ';
}

bool onlyMarkerBytes(QByteArrayView text)
{
    for (const char c : text)
        if (!(c == ' ' || c == '-' || c == '*' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isMarkerLine(QByteArrayView line)
{
    return (line.startsWith("      ") && onlyMarkerBytes(line)) ||
           (line.size() > 5 && line[0] == '.' && line[1] >= '1' && line[1] <= '9' && line.sliced(2, 3) == "   ");
}

bool isPrefixOfAny(QByteArrayView part, std::initializer_list<QByteArrayView> words)
{
    for (const QByteArrayView w : words)
        if (w.startsWith(part))
            return true;
    return false;
}

// Whether the lines from `from` on may still be the start of a stop: blank
// lines, a word, the echoed line and its markers, then the thread's line
// and the prompt. A last line without its end counts when it may become one.
bool couldBeStop(QByteArrayView text)
{
    enum { Start, Word, Echo, Marker, Question, Thread } state = Start;
    while (!text.isEmpty()) {
        const qsizetype eol = text.indexOf('\n');
        if (eol < 0) {
            // The line so far.
            if (isPrefixOfAny(text, {"Breakpoint", "Temporary breakpoint", "Monitor entered after an error",
                                     "Watchpoint", "This is the main thread", MonitorTerminateQuestion, MonitorPrompt,
                                     ClosingLine}))
                return true;
            if (state == Start || state == Word) {
                qsizetype digits = 0;
                while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
                    ++digits;
                return digits > 0 && (digits == text.size() || text[digits] == ' ');
            }
            return state >= Echo && onlyMarkerBytes(text);
        }
        const QByteArrayView line = text.first(eol);
        text = text.sliced(eol + 1);
        // a68g's own last line, which a68gEnded() leaves out.
        if (line.startsWith(ClosingLine))
            return true;
        if (state == Start && line.isEmpty())
            continue;
        if (state == Start && isReason(line))
            state = Word;
        else if ((state == Start || state == Word) && isEchoLine(line))
            state = Echo;
        else if ((state == Echo || state == Marker) && isMarkerLine(line))
            state = Marker;
        else if (state == Marker && line.startsWith(MonitorTerminateQuestion))
            state = Question;
        else if ((state == Marker || state == Question) && line == "This is the main thread")
            state = Thread;
        else
            return false;
    }
    return true;
}

}  // namespace

DebugSession::DebugSession(QObject* parent) : QObject(parent)
{
    connect(&m_runner, &A68gRunner::output, this, &DebugSession::readOutput);
    connect(&m_runner, &A68gRunner::finished, this, &DebugSession::a68gEnded);
    m_inputLook.setInterval(InputLookMs);
    m_inputLook.setSingleShot(true);
    connect(&m_inputLook, &QTimer::timeout, this, &DebugSession::feedInput);
    m_waitLook.setInterval(ProgramRun::WaitLookMs);
    connect(&m_waitLook, &QTimer::timeout, this, [this] { setWaiting(isWaitingForInput()); });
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
    m_notes = run.notes;
    m_documentPath = documentPath;
    m_programName = run.programName;
    m_text = text;
    m_breakpoints = breakpoints;
    m_refused.clear();
    m_commands.clear();
    m_awaiting = false;
    m_started = false;
    m_pausing = false;
    m_buffer.clear();
    m_heldInput.clear();
    m_tail[0].clear();
    m_tail[1].clear();
    m_frames.clear();
    m_stop = {};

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

void DebugSession::command(const QByteArray& text, Answer answer, bool runs)
{
    m_commands.push_back({text, std::move(answer), runs});
    sendNext();
}

void DebugSession::sendNext()
{
    if (m_awaiting || !m_started || m_commands.empty() || !m_runner.isRunning())
        return;
    const Command& next = m_commands.front();
    m_awaiting = true;
    m_buffer.clear();
    m_forwarded = 0;
    m_outputStart = -1;
    m_runner.write(next.text + '\n');
    if (next.runs) {
        setState(State::Running);
        feedInput();
    } else {
        setState(State::Busy);
    }
}

// The program and the monitor read the same input: a line goes only once
// the program itself waits for it (no prompt out, a read under way), one
// line at a time, so that a stop in between never takes the rest for
// commands.
void DebugSession::send(const QByteArray& bytes)
{
    if (m_state == State::Idle || m_state == State::Ended)
        return;
    m_heldInput += bytes;
    feedInput();
}

bool DebugSession::isWaitingForInput()
{
    if (m_state != State::Running || m_outputStart < 0 || !m_runner.isReadingInput())
        return false;
    // A read with no prompt out is the program's (see feedInput()).
    m_runner.readPendingOutput();
    return m_state == State::Running && !m_buffer.endsWith(MonitorPrompt);
}

void DebugSession::feedInput()
{
    if (m_heldInput.isEmpty() || m_state != State::Running || m_buffer.endsWith(MonitorPrompt))
        return;
#ifdef Q_OS_LINUX
    if (!m_runner.isReadingInput()) {
        if (!m_inputLook.isActive())
            m_inputLook.start();
        return;
    }
    // The monitor prints its prompt before it reads, and "Continuing" once
    // it has taken the command: a read after that with no prompt in the
    // pipe is the program's.
    m_runner.readPendingOutput();
    if (m_state != State::Running || m_buffer.endsWith(MonitorPrompt))
        return;
    if (m_outputStart < 0) {
        m_inputLook.start();
        return;
    }
#endif
    const qsizetype eol = m_heldInput.indexOf('\n');
    const qsizetype size = eol < 0 ? m_heldInput.size() : eol + 1;
    m_runner.write(m_heldInput.first(size));
    m_heldInput.remove(0, size);
    if (!m_heldInput.isEmpty() && !m_inputLook.isActive())
        m_inputLook.start();
}

void DebugSession::readOutput(OutputStream stream, const QByteArray& bytes)
{
    ProgramRun::keepTail(m_tail[stream == OutputStream::Standard ? 0 : 1], bytes);
    if (stream == OutputStream::Error) {
        emit output(stream, bytes);
        return;
    }
    m_buffer += bytes;
    if (m_pausing && m_buffer.endsWith(MonitorTerminateQuestion)) {
        // The interrupt's question: the program is to stay, in the monitor.
        m_runner.write("no\n");
        return;
    }
    if (m_buffer.endsWith(MonitorPrompt)) {
        promptCame();
        return;
    }
    if (m_awaiting && !m_commands.empty() && m_commands.front().runs)
        forwardProgramOutput(false);
}

// The program's output between "Continuing ..." and the monitor's next
// stop: handed on as it comes, but for lines that may be the stop's own,
// which wait until it is clear what they are.
void DebugSession::forwardProgramOutput(bool atPrompt)
{
    if (m_outputStart < 0) {
        const qsizetype at = m_buffer.indexOf(QByteArrayView(Continuing));
        if (at < 0)
            return;
        m_outputStart = m_forwarded = at + Continuing.size();
    }
    qsizetype end = m_buffer.size();
    if (atPrompt) {
        qsizetype stopStart = -1;
        parseMonitorStop(m_buffer.mid(m_outputStart), m_text, &stopStart);
        end = stopStart < 0 ? m_buffer.size() - qsizetype(sizeof(MonitorPrompt) - 1) : m_outputStart + stopStart;
    } else {
        qsizetype at = m_forwarded;
        while (at < m_buffer.size() && !couldBeStop(QByteArrayView(m_buffer).sliced(at))) {
            const qsizetype eol = m_buffer.indexOf('\n', at);
            at = eol < 0 ? m_buffer.size() : eol + 1;
        }
        end = at;
    }
    if (end > m_forwarded) {
        emit output(OutputStream::Standard, m_buffer.mid(m_forwarded, end - m_forwarded));
        m_forwarded = end;
    }
    // What was handed on is not kept: a program that prints without end
    // under the debugger would otherwise fill the memory with it.
    if (!atPrompt && m_forwarded > 0) {
        m_buffer.remove(0, m_forwarded);
        m_outputStart = m_forwarded = 0;
    }
}

void DebugSession::promptCame()
{
    if (!m_started) {
        // The banner, a68g's warnings and the stop at the program's start.
        m_started = true;
        const MonitorStop first = parseMonitorStop(m_buffer, m_text);
        syncBreakpoints([this, first] {
            if (m_stopAtStart)
                arrived(first);
            else
                command("continue", [this](const QByteArray& answer) { arrived(parseMonitorStop(answer, m_text)); },
                        true);
        });
        return;
    }
    if (!m_awaiting || m_commands.empty())
        return;
    Command done = std::move(m_commands.front());
    m_commands.pop_front();
    m_awaiting = false;
    if (done.runs)
        forwardProgramOutput(true);
    const QByteArray answer = m_buffer;
    if (done.runs && std::exchange(m_pausing, false)) {
        // Paused in the middle of a step or a run: it stops here.
        m_commands.clear();
        arrived(parseMonitorStop(answer, m_text));
    } else if (done.answer) {
        done.answer(answer);
    }
    sendNext();
}

// The monitor's breakpoints made the same as the user's; refusals noted.
void DebugSession::syncBreakpoints(const std::function<void()>& then)
{
    command("breakpoint clear all", {});
    for (const int line : std::as_const(m_breakpoints)) {
        command("breakpoint " + QByteArray::number(line), [this, line](const QByteArray& answer) {
            const qsizetype at = answer.indexOf("monitor error: ");
            if (at >= 0) {
                QByteArray why = answer.mid(at + 15);
                why.truncate(why.indexOf('\n'));
                m_refused.insert(line, QString::fromUtf8(why));
            } else {
                m_refused.remove(line);
            }
        });
    }
    command("where", [this, then](const QByteArray&) {
        emit breakpointsRefused(m_refused);
        then();
    });
}

void DebugSession::setBreakpoints(const QList<int>& lines)
{
    m_breakpoints = lines;
    if (m_state == State::Stopped)
        syncBreakpoints([this] { setState(State::Stopped); });
}

// A new arrival: another line, or the same line from its start again (the
// next pass of a loop), which the monitor shows as a column no later than
// where the line was entered.
bool DebugSession::isArrival(const MonitorStop& stop, int line, int column) const
{
    return stop.line != line || stop.column <= column;
}

// How many routines are being called: the monitor lists their frames.
void DebugSession::callDepth(const std::function<void(int)>& then)
{
    command("calls 1000000", [then](const QByteArray& answer) { then(int(answer.count("\nStack frame ")) +
                                                                      (answer.startsWith("Stack frame ") ? 1 : 0)); });
}

// One monitor command after another until the walk's goal is reached: the
// monitor stops at units, the learner at lines.
void DebugSession::walk(Walk w)
{
    // A long routine is left to the monitor to finish, a step at a time
    // being too slow for it.
    const bool deep = w.goal == Walk::Goal::SameDepth || w.goal == Walk::Goal::Shallower;
    const QByteArray how = deep && w.steps >= MaxUnitSteps ? QByteArray("finish") : w.how;
    command(how, [this, w](const QByteArray& answer) mutable {
        const MonitorStop stop = parseMonitorStop(answer, m_text);
        ++w.steps;
        if (stop.line == 0 || stop.reason == MonitorStop::Reason::Error || stop.reason == MonitorStop::Reason::Paused)
            return arrived(stop);
        const bool sameLine = stop.line == w.line && !isArrival(stop, w.line, w.column);
        switch (w.goal) {
        case Walk::Goal::Arrival:
            if (!sameLine || w.steps >= MaxUnitSteps)
                return arrived(stop);
            return walk(w);
        case Walk::Goal::BreakpointArrival:
            // Every unit of a line with a breakpoint stops: on, until the
            // next pass or another line.
            if (!sameLine)
                return arrived(stop);
            return walk(w);
        case Walk::Goal::SameDepth:
        case Walk::Goal::Shallower:
            if (sameLine)
                return walk(w);
            if (stop.reason == MonitorStop::Reason::Breakpoint && stop.line != w.lastLine)
                return arrived(stop);
            w.lastLine = stop.line;
            callDepth([this, w, stop](int depth) {
                const bool there = w.goal == Walk::Goal::SameDepth ? depth <= w.depth : depth < w.depth;
                if (there) {
                    arrived(stop);
                } else {
                    Walk on = w;
                    // Out of the routine: where it lands in the caller is
                    // part of the line it was called from.
                    if (w.goal == Walk::Goal::Shallower || depth < w.depth) {
                        on.line = stop.line;
                        on.column = stop.column;
                    }
                    walk(on);
                }
            });
            return;
        }
    }, true);
}

bool DebugSession::resume(Resume how, int line)
{
    if (!canResume())
        return false;
    const MonitorStop at = m_stop;
    setState(State::Busy);
    Walk w;
    w.line = at.line;
    w.column = at.column;
    w.lastLine = at.line;
    switch (how) {
    case Resume::Continue:
        w.how = "continue";
        w.goal = Walk::Goal::BreakpointArrival;
        syncBreakpoints([this, w] { walk(w); });
        break;
    case Resume::StepInto:
        w.how = "step";
        syncBreakpoints([this, w] { walk(w); });
        break;
    case Resume::StepOver:
    case Resume::StepOut:
        w.how = "step";
        w.goal = how == Resume::StepOver ? Walk::Goal::SameDepth : Walk::Goal::Shallower;
        syncBreakpoints([this, w] {
            callDepth([this, w](int depth) {
                Walk at = w;
                at.depth = depth;
                walk(at);
            });
        });
        break;
    case Resume::RunToLine:
        command("breakpoint clear all", {});
        command("breakpoint " + QByteArray::number(line), {});
        command("continue", [this](const QByteArray& answer) {
            const MonitorStop stop = parseMonitorStop(answer, m_text);
            syncBreakpoints([this, stop] { arrived(stop); });
        }, true);
        break;
    }
    return true;
}

void DebugSession::arrived(const MonitorStop& stop)
{
    m_stop = stop;
    command("stack", [this](const QByteArray& answer) {
        QByteArray listing = answer;
        listing.chop(qsizetype(sizeof(MonitorPrompt) - 1));
        m_frames = parseMonitorStack(listing, m_text);
        setState(State::Stopped);
        emit stopped(m_stop, m_frames);
    });
}

void DebugSession::pause()
{
    if (m_state != State::Running)
        return;
#ifndef Q_OS_WIN
    const qint64 pid = m_runner.processId();
    if (pid > 0) {
        m_pausing = true;
        ::kill(pid_t(pid), SIGINT);
    }
#endif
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
    m_commands.clear();
    m_awaiting = false;
    m_copy.reset();
}

void DebugSession::a68gEnded(const A68gOutcome& outcome)
{
    // What the program printed last, but for a68g's own closing line.
    if (m_outputStart >= 0 && m_forwarded < m_buffer.size()) {
        QByteArray rest = m_buffer.mid(m_forwarded);
        const qsizetype closing = rest.lastIndexOf(ClosingLine);
        if (closing >= 0 && (closing == 0 || rest[closing - 1] == '\n')) {
            rest.truncate(closing);
            // With the blank line a68g puts before it.
            if (rest.endsWith("\n\n") || rest == "\n")
                rest.chop(1);
        }
        if (!rest.isEmpty())
            emit output(OutputStream::Standard, rest);
    }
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
    for (const A68gDiagnostic& d : ProgramRun::runtimeReport(m_tail, *m_copy, m_documentPath, m_programName, m_text))
        if (d.severity == A68gSeverity::RuntimeError)
            errors = {d};  // the last one: the error it stopped on
    return errors;
}
