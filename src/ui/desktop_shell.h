#pragma once

#include <memory>

#include "agent/program/shell.h"

namespace rvx {

/// Whether the environment names a display.
bool HasDisplay();

/// The shell with a window. When the display cannot be opened this does not return: the program starts over without
/// one. `argc` and `argv` must outlive the shell.
std::unique_ptr<Shell> OpenDesktopShell(int& argc, char** argv);

}  // namespace rvx
