/*
 * Builds a process's identity from /proc where there is one, and compares a recorded identity with
 * whatever runs under the same id now. isRunning rules out another boot first, then asks
 * runningProcess, which reads procStat and turns to pidRuns only where /proc is absent. An empty
 * boot id or a zero start time means unknown and never counts as a difference.
 */
#include "core/processidentity.h"

#include <QCoreApplication>
#include <QFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {

QByteArray bootId()
{
    // Read once per process, since the boot id cannot change while it runs; a failed read is kept
    // as an empty id.
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    return id;
}

struct ProcStat {
    char state = 0;
    qint64 startTicks = 0;
};

// /proc/<pid>/stat: the name in parentheses may hold spaces and
// parentheses, so the fields are counted from the last ')'.
std::optional<ProcStat> procStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // close + 2 skips the parenthesis and the space after it, so field n of the line lands at
    // index n - 3: starttime, field 22, is fields[19], hence the minimum of 20.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name: state is field 3 of the line, starttime field 22.
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    ProcStat stat;
    stat.state = fields[0][0];
    stat.startTicks = fields[19].toLongLong();
    return stat;
}

bool pidRuns(qint64 pid)
{
#if defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // Access denied still proves that a process has this id.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
#else
    // Signal 0 delivers nothing and only checks the id; EPERM means the process exists but may not
    // be signalled.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

}  // namespace

ProcessIdentity currentProcess()
{
    const qint64 pid = QCoreApplication::applicationPid();
    ProcessIdentity self;
    self.pid = pid;
    self.bootId = bootId();
    if (const std::optional<ProcStat> stat = procStat(pid))
        self.startTicks = stat->startTicks;
    return self;
}

std::optional<ProcessIdentity> runningProcess(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    ProcessIdentity process;
    process.pid = pid;
    process.bootId = bootId();
    if (const std::optional<ProcStat> stat = procStat(pid)) {
        // A zombie keeps its /proc entry until its parent collects it, though it has already
        // ended.
        if (stat->state == 'Z' || stat->state == 'X')
            return std::nullopt;
        process.startTicks = stat->startTicks;
        return process;
    }
    if (QFile::exists(QStringLiteral("/proc/self/stat")))
        return std::nullopt;  // /proc is there and knows no such process
    return pidRuns(pid) ? std::optional<ProcessIdentity>(process) : std::nullopt;
}

bool isRunning(const ProcessIdentity& process)
{
    if (!process.bootId.isEmpty() && !bootId().isEmpty() && process.bootId != bootId())
        return false;
    const std::optional<ProcessIdentity> now = runningProcess(process.pid);
    if (!now)
        return false;
    // With 5000 recorded and 7200 found, the id was used again and the answer is false; a 0 on
    // either side gives true.
    return process.startTicks == 0 || now->startTicks == 0 || process.startTicks == now->startTicks;
}
