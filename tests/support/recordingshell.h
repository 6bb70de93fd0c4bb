// The platform's own shell, noting which console it started, for the
// end-to-end tests that run a program in a real terminal; and the console
// ended with the test, whatever became of it.
#pragma once

#include "core/shell.h"
#include "toolchain/platformshell.h"

#include <QProcess>
#include <memory>

#include <signal.h>

class RecordingShell : public Shell {
public:
    qint64 consolePid = 0;
    void OpenDocument(const QString& path, Report failed) override { m_platform->OpenDocument(path, std::move(failed)); }
    std::optional<qint64> RunInConsole(const ScriptJob& job) override
    {
        const std::optional<qint64> pid = m_platform->RunInConsole(job);
        consolePid = pid.value_or(0);
        return pid;
    }

private:
    std::unique_ptr<Shell> m_platform = makePlatformShell();
};

struct KillOnExit {
    const qint64& pid;
    ~KillOnExit()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
};
