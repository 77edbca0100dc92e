#pragma once

#include "agent/program/shell.h"

namespace rvx {

/// Runs the agent of the current directory until it is closed, and answers the exit code: 0, or 1 for a start that
/// failed, whose reason has then been written to standard error and the log.
int RunProgram(Shell& shell);

}  // namespace rvx
