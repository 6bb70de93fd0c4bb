/*
 * Runs the editor's text under a68g over pipes and follows it to its end. start() drops the run
 * before it, has prepare() check the a68g, write the copy and build the invocation, and hands that
 * to the runner. What is printed comes back through collect(), which keeps a raw tail of each
 * stream for the final report and sends the same bytes through one BacktraceFilter per stream to
 * the pane. Held bytes come out when the other stream speaks, a timer fires, the program waits for
 * input, or the run ends. a68gEnded() then flushes, reads the report, releases and announces, in
 * that order.
 */
#include "toolchain/programrun.h"

#include "core/commanderror.h"
#include "core/ownerfolder.h"
#include "core/pathparts.h"
#include "core/privatefolder.h"
#include "text/a68includes.h"
#include "toolchain/a68gprogram.h"
#include "toolchain/a68groom.h"
#include "toolchain/runfolder.h"
#include "toolchain/sourcecopy.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString ProgramRun::refusalText(Refusal refusal, const QString& a68g)
{
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::Missing: return QStringLiteral("No a68g at %1").arg(QDir::toNativeSeparators(a68g));
    case Refusal::NotExecutable: return QStringLiteral("%1 cannot be run").arg(QDir::toNativeSeparators(a68g));
    case Refusal::NoCopy: return QStringLiteral("The program could not be written to a temporary file");
    }
    return QString();
}

QString ProgramRun::programTitle(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("the unnamed program") : fileNamePart(path);
}

ProgramRun::ProgramRun(QObject* parent) : QObject(parent)
{
    // A queued connection copies its arguments by their registered type, so ended() needs this to
    // be delivered that way.
    qRegisterMetaType<ProgramEnd>();
    connect(&m_runner, &A68gRunner::output, this, &ProgramRun::collect);
    connect(&m_runner, &A68gRunner::finished, this, &ProgramRun::a68gEnded);
    m_waitLook.setInterval(WaitLookMs);
    connect(&m_waitLook, &QTimer::timeout, this, &ProgramRun::lookForWaiting);
    // collect() restarts this timer with each chunk while anything is held, so it fires after
    // DumpHoldMs without new output on either stream.
    m_hold.setSingleShot(true);
    m_hold.setInterval(DumpHoldMs);
    connect(&m_hold, &QTimer::timeout, this, &ProgramRun::showHeld);
}

ProgramRun::~ProgramRun()
{
    // If the program was waiting for input, this still emits waitingChanged(false), so receivers
    // can be called during destruction.
    abandon();
}

// Words as a POSIX shell splits them, with its quotes and backslash, and
// nothing else of a shell's: no variables, no redirection, no commands.
QStringList ProgramRun::splitArguments(const QString& text)
{
    QStringList words;
    QString word;
    // Kept apart from word being empty, so that "" still counts as an argument while a run of
    // spaces adds none.
    bool inWord = false;
    // Null means outside quotes. Within double quotes a backslash escapes a double quote or
    // another backslash and is otherwise literal; within single quotes it is always literal.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (c == QLatin1Char('\\') && quote == QLatin1Char('"') && i + 1 < text.size() &&
                     (text[i + 1] == QLatin1Char('"') || text[i + 1] == QLatin1Char('\\')))
                word += text[++i];
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote is no error: what it gathered up to the end of the text becomes the last
    // word.
    if (inWord)
        words << word;
    return words;
}

namespace {

QStringList argumentsFor(const QString& mode, const QString& source, const QString& arguments)
{
    // An absolute path never starts with '-'.
    QStringList list{mode, source};
    const QStringList theirs = ProgramRun::splitArguments(arguments);
    if (!theirs.isEmpty())
        list << QStringLiteral("--") << theirs;
    return list;
}

}  // namespace

QStringList ProgramRun::a68gArguments(const QString& source, const QString& arguments)
{
    return argumentsFor(QStringLiteral("--backtrace"), source, arguments);
}

ProgramRun::Prepared ProgramRun::prepare(const QString& a68g, const QByteArray& text, const QString& documentPath,
                                         const QString& arguments, const QString& mode, const QString& purpose)
{
    Prepared run;
    // Checked before the copy is written, so a refused a68g leaves no file behind.
    const A68gProgram program = findA68g(a68g);
    if (program.problem != A68gProgram::Problem::None) {
        run.refusal = program.problem == A68gProgram::Problem::Missing ? Refusal::Missing : Refusal::NotExecutable;
        return run;
    }
    run.copy = std::make_unique<SourceCopy>();
    if (!run.copy->write(text, documentPath, purpose)) {
        run.copy.reset();
        run.refusal = Refusal::NoCopy;
        return run;
    }
    run.programName = program.name;
    A68gInvocation& invocation = run.invocation;
    invocation.program = program.path;
    // A long program gets the heap and stack its text needs, with a68g's
    // default heap left for the run.
    const A68gRoom room = a68gRoomFor(text);
    invocation.arguments = argumentsFor(mode, run.copy->path(), arguments);
    // Inserting at index 1 puts the options between the mode and the file, the last one first:
    // options A and B turn {mode, file} into {mode, B, A, file}. Each option must therefore be
    // complete in one word, since an option and its value in two words would change places.
    for (const QString& option : room.arguments())
        invocation.arguments.insert(1, option);
    invocation.stackBytes = room.stackBytes;
    // A document with no name has no folder of its own; one in a folder
    // that is not safe to work in gets the IDE's, which lasts as long as
    // the IDE does, so that what the program writes there can be found.
    QString ownFolder = run.copy->privatePath();
    if (!documentPath.isEmpty()) {
        try {
            const QString work = privateFolder() + QStringLiteral("/work");
            makeOwnerOnlyFolder(work);
            // Reached when both calls above succeeded; after a CommandError the copy's private
            // path stays the fallback.
            ownFolder = work;
        } catch (const CommandError&) {
        }
    }
    const RunFolder folder = runFolder(documentPath, ownFolder,
                                       run.copy->place() == SourceCopy::Place::PrivateForSafety, includedFiles(text));
    invocation.workingFolder = folder.path;
    run.notes = folder.notes;
    invocation.input = InputWiring::Pipe;
    invocation.standardOutput.wiring = OutputWiring::Stream;
    invocation.standardError.wiring = OutputWiring::Stream;
    invocation.environment = A68gEnvironment::Inherit;
    // Nothing the program starts outlives it, or the IDE.
    invocation.reach = EndReach::Everything;
    return run;
}

void ProgramRun::keepTail(QByteArray& tail, const QByteArray& bytes)
{
    if (bytes.size() >= ReportTail) {
        tail = bytes.right(ReportTail);
        return;
    }
    // The tail may grow to twice ReportTail before it is cut, so that small chunks don't move a
    // megabyte each time. With 2,097,000 bytes held and 1,000 arriving, the sum passes 2,097,152,
    // so 1,049,424 go from the front and exactly 1,048,576 remain after the append.
    if (tail.size() + bytes.size() > 2 * ReportTail)
        tail.remove(0, tail.size() + bytes.size() - ReportTail);
    tail += bytes;
}

ProgramRun::Refusal ProgramRun::start(const QString& a68g, const QByteArray& text, const QString& documentPath,
                                      const QString& arguments)
{
    // The old program goes even when the new run is then refused; notes() still gives the old
    // run's notes after a refusal.
    abandon();
    Prepared run = prepare(a68g, text, documentPath, arguments, QStringLiteral("--backtrace"), QStringLiteral("run"));
    if (run.refusal != Refusal::None)
        return run.refusal;
    m_copy = std::move(run.copy);
    m_notes = run.notes;
    m_documentPath = documentPath;
    m_shownName = documentPath.isEmpty() ? QStringLiteral("Untitled") : fileNamePart(documentPath);
    m_programName = run.programName;
    m_text = text;
    m_tail[0].clear();
    m_tail[1].clear();
    // Fresh filters also discard what an abandoned run still held back.
    for (BacktraceFilter& shown : m_shown)
        shown = BacktraceFilter(m_programName.toUtf8());
    m_waiting = false;
    m_inputEnded = false;
    m_clock.start();
    m_runner.start(run.invocation);
#ifdef Q_OS_LINUX
    // Without this timer m_waiting stays false and waitingChanged is not emitted on other systems.
    m_waitLook.start();
#endif
    return Refusal::None;
}

void ProgramRun::send(const QByteArray& bytes)
{
    if (!m_inputEnded)
        m_runner.write(bytes);
}

void ProgramRun::endInput()
{
    if (!isRunning() || m_inputEnded)
        return;
    m_inputEnded = true;
    m_runner.closeInput();
}

void ProgramRun::stop()
{
    m_runner.kill();
}

void ProgramRun::abandon()
{
    // No finished signal may be handled after this: release() drops m_copy, which a68gEnded()
    // dereferences after a nonzero exit.
    m_runner.stop();
    release();
}

void ProgramRun::release()
{
    m_hold.stop();
    m_waitLook.stop();
    if (m_waiting) {
        m_waiting = false;
        emit waitingChanged(false);
    }
    m_copy.reset();
}

void ProgramRun::collect(OutputStream stream, const QByteArray& bytes)
{
    const int s = stream == OutputStream::Standard ? 0 : 1;
    // The tail takes the raw bytes, before the filter removes the dump from what is shown, because
    // runtimeReport() reads the frames from it.
    keepTail(m_tail[s], bytes);
    // What the other stream holds back came first: the order stays, unless
    // that is a68g's dump, which goes.
    BacktraceFilter& other = m_shown[1 - s];
    if (other.holds() && !other.holdsDump())
        show(s == 0 ? OutputStream::Error : OutputStream::Standard, other.release());
    show(stream, m_shown[s].feed(bytes));
    if (m_shown[0].holds() || m_shown[1].holds())
        m_hold.start();
    else
        m_hold.stop();
}

// The pane names the program as a plain run of the document does, never
// by its hidden copy's name.
void ProgramRun::show(OutputStream stream, const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        emit output(stream, m_copy ? m_copy->shownAs(bytes, m_shownName) : bytes);
}

// Nothing followed for a while, or the program waits for its input: what
// was held is the program's own.
void ProgramRun::showHeld()
{
    m_hold.stop();
    show(OutputStream::Standard, m_shown[0].release());
    show(OutputStream::Error, m_shown[1].release());
}

namespace {

// The tail from the start of a line, so that the report is read whole.
QByteArray fromLineStart(const QByteArray& tail, qsizetype keep)
{
    // When it cuts, the first line of the kept part goes too, whole or not: "ab\ncd\n" with keep 5
    // leaves "b\ncd\n" and so returns "cd\n". Without any line end in that part nothing is
    // returned.
    if (tail.size() <= keep)
        return tail;
    const QByteArray part = tail.right(keep);
    const qsizetype eol = part.indexOf('\n');
    return eol < 0 ? QByteArray() : part.mid(eol + 1);
}

}  // namespace

QList<A68gDiagnostic> ProgramRun::runtimeReport(const QByteArray (&tails)[2], const SourceCopy& copy,
                                                const QString& documentPath, const QString& programName,
                                                const QByteArray& text)
{
    // a68g 3.1.2 reports on stdout; later versions on stderr.
    QList<A68gDiagnostic> errors, frames;
    for (const QByteArray& tail : tails) {
        const QByteArray report = copy.hideName(fromLineStart(tail, ReportTail), documentPath);
        for (A68gDiagnostic& d : parseA68gRun(report, programName, text)) {
            if (d.severity == A68gSeverity::Frame && d.hasLocation())
                frames << d;
            else if (d.severity == A68gSeverity::RuntimeError)
                errors << d;
        }
    }
    // The limit counts the frames of both streams together; the errors are not limited.
    if (frames.size() > MaxFrames)
        frames.resize(MaxFrames);
    return errors + frames;
}

ProgramEnd programEndOf(const A68gOutcome& outcome, qint64 elapsedMs)
{
    ProgramEnd end;
    end.elapsedMs = elapsedMs;
    end.exitCode = outcome.exitCode;
    end.leftRunning = outcome.leftRunning;
    switch (outcome.ending) {
    case A68gOutcome::Ending::Exited: end.how = ProgramEnd::How::Exited; break;
    case A68gOutcome::Ending::Killed:
    case A68gOutcome::Ending::TimedOut: end.how = ProgramEnd::How::Stopped; break;
    case A68gOutcome::Ending::Crashed: end.how = ProgramEnd::How::Crashed; break;
    case A68gOutcome::Ending::FailedToStart: end.how = ProgramEnd::How::FailedToStart; break;
    }
    return end;
}

void ProgramRun::a68gEnded(const A68gOutcome& outcome)
{
    // What came before a68g's report goes first, as a68g prints it last.
    const OutputStream streams[] = {OutputStream::Standard, OutputStream::Error};
    // Streams that hold no dump are finished first. The second loop calls finish() on them again,
    // so a finished filter must return nothing more, or its output would be shown twice.
    for (int s = 0; s < 2; ++s)
        if (!m_shown[s].holdsDump())
            show(streams[s], m_shown[s].finish());
    for (int s = 0; s < 2; ++s)
        show(streams[s], m_shown[s].finish());
    ProgramEnd end = programEndOf(outcome, m_clock.elapsed());
    // A program that was stopped, crashed or exited with 0 gets no diagnostics. This needs m_copy,
    // so it must come before release().
    if (end.how == ProgramEnd::How::Exited && end.exitCode != 0)
        end.diagnostics = runtimeReport(m_tail, *m_copy, m_documentPath, m_programName, m_text);
    // Released before ended is emitted, so that a receiver may call start() at once; released
    // afterwards, the new run would lose its copy and its timers.
    release();
    emit ended(end);
}

void ProgramRun::lookForWaiting()
{
    const bool waiting = !m_inputEnded && m_runner.isReadingInput();
    // The held text may be the very prompt the program waits on, so it is shown before the waiting
    // is announced.
    if (waiting && (m_shown[0].holds() || m_shown[1].holds()))
        showHeld();
    if (waiting != m_waiting) {
        m_waiting = waiting;
        emit waitingChanged(waiting);
    }
}
