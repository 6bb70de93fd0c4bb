// The platform's own Shell: scripts in a console window, files in the
// user's viewer; and how the platform runs a script without a window.
#pragma once

#include "core/shell.h"
#include "toolchain/a68ginvocation.h"

#include <memory>

std::unique_ptr<Shell> makePlatformShell();

// The job's script run as a child process without a window (sh, or cmd.exe
// for a batch file), in the job's folder, its output into job.output or
// nowhere; for A68gRunner.
A68gInvocation scriptInvocation(const ScriptJob& job);
