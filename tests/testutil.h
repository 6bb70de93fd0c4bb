// Small helpers shared by the tests.
#pragma once

#ifdef Q_OS_WIN
inline bool runningAsRoot() { return false; }
#else
#include <unistd.h>
// Root ignores file permissions, so tests of refused access skip under it.
inline bool runningAsRoot() { return geteuid() == 0; }
#endif
