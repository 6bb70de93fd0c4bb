// The platform's own Shell: scripts in a console window, files in the
// user's viewer.
#pragma once

#include "core/shell.h"

#include <memory>

std::unique_ptr<Shell> makePlatformShell();
