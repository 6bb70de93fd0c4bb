// The runner: one QProcess a start, wired as the invocation says, in a
// process group of its own so that a kill reaches whatever it started.
#include "toolchain/a68grunner.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

void wire(QProcess& process, const OutputChannel& channel, void (QProcess::*toFile)(const QString&, QIODevice::OpenMode))
{
    switch (channel.wiring) {
    case OutputWiring::Discard: (process.*toFile)(QProcess::nullDevice(), QIODevice::Truncate); break;
    case OutputWiring::File: (process.*toFile)(channel.file, QIODevice::Truncate); break;
    case OutputWiring::Capture:
    case OutputWiring::Stream: break;
    }
}

}  // namespace

A68gRunner::A68gRunner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<A68gOutcome>();
    qRegisterMetaType<OutputStream>();
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        killGroup();
    });
}

A68gRunner::~A68gRunner()
{
    stop();
}

void A68gRunner::start(const A68gInvocation& invocation)
{
    stop();
    m_invocation = invocation;
    m_timedOut = false;
    m_killed = false;
    m_inputClosed = false;
    m_process = std::make_unique<QProcess>();
    QProcess& process = *m_process;
    process.setProgram(invocation.program);
    process.setArguments(invocation.arguments);
#ifdef Q_OS_WIN
    if (!invocation.nativeArguments.isEmpty())
        process.setNativeArguments(invocation.nativeArguments);
    // No console window flashes up for a program that needs none.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#else
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    process.setWorkingDirectory(invocation.workingFolder);
    if (invocation.input == InputWiring::File)
        process.setStandardInputFile(invocation.inputFile.isEmpty() ? QProcess::nullDevice() : invocation.inputFile);
    wire(process, invocation.standardOutput, &QProcess::setStandardOutputFile);
    wire(process, invocation.standardError, &QProcess::setStandardErrorFile);
    if (invocation.environment == A68gEnvironment::Clean) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("A68G_OPTIONS"));
        environment.insert(QStringLiteral("HOME"), invocation.home);
        process.setProcessEnvironment(environment);
    }
    if (invocation.standardOutput.wiring == OutputWiring::Stream)
        connect(&process, &QProcess::readyReadStandardOutput, this, [this] { readStream(OutputStream::Standard); });
    if (invocation.standardError.wiring == OutputWiring::Stream)
        connect(&process, &QProcess::readyReadStandardError, this, [this] { readStream(OutputStream::Error); });
    connect(&process, &QProcess::finished, this, &A68gRunner::processEnded);
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        A68gOutcome outcome;
        outcome.ending = A68gOutcome::Ending::FailedToStart;
        // Later: the error can come from within start().
        QProcess* failed = m_process.get();
        QTimer::singleShot(0, this, [this, failed, outcome] {
            if (m_process.get() == failed)
                deliver(outcome);
        });
    });
    if (invocation.timeout.count() > 0)
        m_timeout.start(invocation.timeout);
    process.start();
}

qint64 A68gRunner::processId() const
{
    return m_process ? m_process->processId() : 0;
}

// A program blocked in a read shows it in the system call it is in: the
// read's number, its descriptor, its buffer, ..., the stack pointer.
A68gRunner::InputRead A68gRunner::inputRead() const
{
    InputRead read;
#ifdef Q_OS_LINUX
#if defined(__aarch64__)
    static constexpr QByteArrayView ReadCall = "63";
#elif defined(__i386__)
    static constexpr QByteArrayView ReadCall = "3";
#else
    static constexpr QByteArrayView ReadCall = "0";
#endif
    const qint64 pid = processId();
    if (pid <= 0)
        return read;
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const QList<QByteArray> fields = file.read(512).trimmed().split(' ');
    if (fields.isEmpty() || fields[0].isEmpty())
        return read;
    read.state = InputRead::State::NotReading;
    // "running", or a call with its six arguments, stack and program counters.
    if (fields.size() < 9 || fields[0] != ReadCall || fields[1] != "0x0")
        return read;
    bool bufferOk = false, stackOk = false;
    const qulonglong buffer = fields[2].toULongLong(&bufferOk, 16);
    const qulonglong stack = fields[7].toULongLong(&stackOk, 16);
    if (!bufferOk || !stackOk)
        return read;
    read.state = InputRead::State::Reading;
    read.place = qint64(buffer - stack);
#endif
    return read;
}

void A68gRunner::interrupt()
{
#ifndef Q_OS_WIN
    const qint64 pid = processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGINT);
#endif
}

void A68gRunner::readPendingOutput()
{
    if (!m_process || m_invocation.standardOutput.wiring != OutputWiring::Stream)
        return;
    m_process->setReadChannel(QProcess::StandardOutput);
    // Takes in what the pipe holds now, as a notification would.
    m_process->waitForReadyRead(0);
}

void A68gRunner::write(const QByteArray& bytes)
{
    // While it starts, QProcess keeps what is typed ahead and sends it once
    // the program runs.
    if (m_process && !m_inputClosed && m_invocation.input == InputWiring::Pipe &&
        m_process->state() != QProcess::NotRunning)
        m_process->write(bytes);
}

void A68gRunner::closeInput()
{
    if (!m_process || m_inputClosed || m_invocation.input != InputWiring::Pipe)
        return;
    m_inputClosed = true;
    // Whatever write() queued goes first: QProcess closes the pipe once its
    // buffer has drained.
    m_process->closeWriteChannel();
}

// What has come is handed on at once: the pipe is emptied on every
// notification, so the program never waits on a full one while the window
// has its events.
void A68gRunner::readStream(OutputStream stream)
{
    if (!m_process)
        return;
    QProcess& process = *m_process;
    process.setReadChannel(stream == OutputStream::Standard ? QProcess::StandardOutput : QProcess::StandardError);
    const QByteArray bytes = process.readAll();
    if (bytes.isEmpty())
        return;
    ++m_emitting;
    emit output(stream, bytes);
    --m_emitting;
}

void A68gRunner::kill()
{
    if (!m_process)
        return;
    m_killed = true;
    killGroup();
}

void A68gRunner::stop()
{
    m_timeout.stop();
    if (!m_process)
        return;
    std::unique_ptr<QProcess> process = std::move(m_process);
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        killGroup(*process);
        process->waitForFinished(KilledWaitMs);
    }
    // Called from a slot of our output signal, the process is still in
    // the middle of its own signal: it goes once that is done.
    if (m_emitting > 0)
        process.release()->deleteLater();
}

void A68gRunner::killGroup()
{
    if (m_process)
        killGroup(*m_process);
}

void A68gRunner::killGroup(QProcess& process)
{
    const qint64 pid = process.processId();
#ifdef Q_OS_WIN
    // Killing cmd.exe alone would leave a68g running; taskkill ends the tree.
    if (pid > 0)
        QProcess::execute(QStringLiteral("taskkill"),
                          {QStringLiteral("/T"), QStringLiteral("/F"), QStringLiteral("/PID"), QString::number(pid)});
#else
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    process.kill();
}

void A68gRunner::processEnded()
{
    A68gOutcome outcome;
    outcome.exitCode = m_process->exitCode();
    if (m_killed)
        outcome.ending = A68gOutcome::Ending::Killed;
    else if (m_timedOut)
        outcome.ending = A68gOutcome::Ending::TimedOut;
    else if (m_process->exitStatus() == QProcess::CrashExit)
        outcome.ending = A68gOutcome::Ending::Crashed;
    // The last pieces, still in the process's buffers, before its end.
    if (m_invocation.standardOutput.wiring == OutputWiring::Stream)
        readStream(OutputStream::Standard);
    if (m_invocation.standardError.wiring == OutputWiring::Stream)
        readStream(OutputStream::Error);
    if (!m_process)
        return;
    if (m_invocation.standardOutput.wiring == OutputWiring::Capture)
        outcome.standardOutput = m_process->readAllStandardOutput();
    if (m_invocation.standardError.wiring == OutputWiring::Capture)
        outcome.standardError = m_process->readAllStandardError();
    deliver(outcome);
}

void A68gRunner::deliver(const A68gOutcome& outcome)
{
    m_timeout.stop();
    // It may be the sender: it goes once the signal is done with it.
    if (m_process) {
        m_process->disconnect(this);
        m_process.release()->deleteLater();
    }
    emit finished(outcome);
}
