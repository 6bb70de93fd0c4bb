// What names a process beyond its id: the boot it runs in and the moment it
// started, so that a process id used again after a crash or a reboot is not
// taken for the process that wrote a recovery copy.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

struct ProcessIdentity {
    qint64 pid = 0;
    QByteArray bootId;      // /proc/sys/kernel/random/boot_id; empty where the system has none
    qint64 startTicks = 0;  // start time in clock ticks after boot (/proc/<pid>/stat); 0 where unknown

    friend bool operator==(const ProcessIdentity& a, const ProcessIdentity& b)
    {
        return a.pid == b.pid && a.bootId == b.bootId && a.startTicks == b.startTicks;
    }
};

// This process.
ProcessIdentity currentProcess();
// A running process by its id; nothing when no such process runs.
std::optional<ProcessIdentity> runningProcess(qint64 pid);
// Whether the process still runs: same boot, same id, same start. What the
// system cannot tell (no boot id, no start time) counts as the same, so
// that a copy whose writer may still run is left alone.
bool isRunning(const ProcessIdentity& process);
