// The runner: one QProcess a start, wired as the invocation says, in a
// process group of its own so that a kill reaches whatever it started.
#include "toolchain/a68grunner.h"

#include "core/commanderror.h"
#include "core/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

void wire(QProcess& process, const OutputChannel& channel, void (QProcess::*toFile)(const QString&, QIODevice::OpenMode))
{
    switch (channel.wiring) {
    case OutputWiring::Discard: (process.*toFile)(QProcess::nullDevice(), QIODevice::Truncate); break;
    case OutputWiring::File: (process.*toFile)(channel.file, QIODevice::Truncate); break;
    case OutputWiring::Capture:
    case OutputWiring::Stream:
    case OutputWiring::WithOutput: break;
    }
}

}  // namespace

QString A68gRunner::keeperPath()
{
#ifdef Q_OS_UNIX
    static const QString path = [] {
        const QString here = QCoreApplication::applicationDirPath();
        for (const QString& folder : {here, here + QStringLiteral("/.."),
                                      here + QLatin1Char('/') + QStringLiteral(ZORVIK_INSTALLED_KEEPER)}) {
            const QFileInfo keeper(folder + QStringLiteral("/zorvik-keeper"));
            if (keeper.isFile() && keeper.isExecutable())
                return QDir::cleanPath(keeper.absoluteFilePath());
        }
        return QString();
    }();
    return path;
#else
    return QString();
#endif
}

A68gRunner::A68gRunner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<A68gOutcome>();
    qRegisterMetaType<OutputStream>();
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        killGroup();
    });
    // A keeper asked to end all is given this long before it goes too.
    m_killedWait.setSingleShot(true);
    m_killedWait.setInterval(KilledWaitMs);
    connect(&m_killedWait, &QTimer::timeout, this, [this] {
        if (m_process)
            killAll(*m_process);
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
    m_keeperReport.reset();
    m_programPid = 0;
    QProcess& process = *m_process;
    process.setProgram(invocation.program);
    process.setArguments(invocation.arguments);
    if (invocation.reach == EndReach::Everything && !keeperPath().isEmpty()) {
        try {
            auto report = std::make_unique<QTemporaryFile>(privateFolder() + QStringLiteral("/keeper-XXXXXX"));
            if (report->open()) {
                report->close();
                process.setProgram(keeperPath());
                process.setArguments(QStringList{report->fileName(), QStringLiteral("--"), invocation.program}
                                     + invocation.arguments);
                m_keeperReport = std::move(report);
            }
        } catch (const CommandError&) {
            // No private folder: the program runs as it is, and its group goes with it.
        }
    }
#ifdef Q_OS_WIN
    if (!invocation.nativeArguments.isEmpty())
        process.setNativeArguments(invocation.nativeArguments);
    // No console window flashes up for a program that needs none.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#else
    process.setChildProcessModifier([stack = invocation.stackBytes] {
        ::setpgid(0, 0);
        // a68g's parser recurses through a long program on the C stack.
        rlimit limit;
        if (stack > 0 && ::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            limit.rlim_cur < rlim_t(stack)) {
            limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > rlim_t(stack) ? rlim_t(stack)
                                                                                                : limit.rlim_max;
            ::setrlimit(RLIMIT_STACK, &limit);
        }
    });
#endif
    process.setWorkingDirectory(invocation.workingFolder);
    if (invocation.input == InputWiring::File)
        process.setStandardInputFile(invocation.inputFile.isEmpty() ? QProcess::nullDevice() : invocation.inputFile);
    wire(process, invocation.standardOutput, &QProcess::setStandardOutputFile);
    if (invocation.standardError.wiring == OutputWiring::WithOutput)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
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
    if (!m_process)
        return 0;
    if (!m_keeperReport)
        return m_process->processId();
    return keeperProgramPid();
}

qint64 A68gRunner::keeperProgramPid() const
{
    if (m_programPid == 0) {
        const QByteArray report = keeperReport();
        const qsizetype at = report.indexOf("program ");
        if (at >= 0)
            m_programPid = report.mid(at + 8, report.indexOf('\n', at) - at - 8).toLongLong();
    }
    return m_programPid;
}

QByteArray A68gRunner::keeperReport() const
{
    if (!m_keeperReport)
        return QByteArray();
    QFile file(m_keeperReport->fileName());
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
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
    // Whether the system tells at all: not where /proc hides a process's
    // calls (hidepid, a sandbox).
    static const bool told = QFile(QStringLiteral("/proc/self/syscall")).open(QIODevice::ReadOnly);
    if (!told || !m_process)
        return read;
    read.state = InputRead::State::NotReading;
    // Under the keeper, a68g's own id comes a moment after the start.
    const qint64 pid = processId();
    if (pid <= 0)
        return read;
    // Another process's calls are told as far as we may trace it.
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        read.state = InputRead::State::Unknown;
        return read;
    }
    const QList<QByteArray> fields = file.read(512).trimmed().split(' ');
    if (fields.isEmpty() || fields[0].isEmpty())
        return read;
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
    // Only marks and kills; the outcome is delivered by processEnded() once the exit is noticed.
    // When the time bound has passed as well, Killed wins.
    m_killed = true;
    killGroup();
}

void A68gRunner::stop()
{
    m_timeout.stop();
    m_killedWait.stop();
    if (!m_process)
        return;
    std::unique_ptr<QProcess> process = std::move(m_process);
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        killGroup(*process);
        if (!process->waitForFinished(KilledWaitMs) && m_keeperReport) {
            killAll(*process);
            process->waitForFinished(KilledWaitMs);
        }
    }
    m_keeperReport.reset();
    // Called from a slot of our output signal, the process is still in
    // the middle of its own signal: it goes once that is done.
    if (m_emitting > 0)
        process.release()->deleteLater();
}

void A68gRunner::killGroup()
{
    if (!m_process)
        return;
    killGroup(*m_process);
    if (m_keeperReport)
        m_killedWait.start();
}

// Under the keeper, the keeper's part: the program goes, and all it
// started; the keeper's own end follows. Should it not end in time, it
// goes with the program's group.
void A68gRunner::killAll(QProcess& process)
{
#ifndef Q_OS_WIN
    const qint64 program = keeperProgramPid();
    if (program > 0)
        ::kill(-pid_t(program), SIGKILL);
#endif
    process.kill();
}

void A68gRunner::killGroup(QProcess& process)
{
#ifndef Q_OS_WIN
    if (m_keeperReport) {
        if (process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGTERM);
        return;
    }
#endif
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
    const QByteArray report = keeperReport();
    if (m_killed)
        outcome.ending = A68gOutcome::Ending::Killed;
    else if (m_timedOut)
        outcome.ending = A68gOutcome::Ending::TimedOut;
    else if (m_process->exitStatus() == QProcess::CrashExit)
        outcome.ending = A68gOutcome::Ending::Crashed;
    else if (report.contains("failed "))
        outcome.ending = A68gOutcome::Ending::FailedToStart;
    outcome.leftRunning = report.contains("\nleft\n");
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
    m_killedWait.stop();
    m_keeperReport.reset();
    // It may be the sender: it goes once the signal is done with it.
    if (m_process) {
        m_process->disconnect(this);
        m_process.release()->deleteLater();
    }
    emit finished(outcome);
}
