#pragma once

#include "platform/strings.h"

namespace rvx {

/// Runs the program that `command` names first, found through PATH and without a shell. Handles events until it ends
/// or we are ending ourselves, which leaves it running. False when it could not be started.
bool RunProgram(StringList command);

}  // namespace rvx
