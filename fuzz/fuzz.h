#pragma once

#include <string_view>

#include "platform/error.h"
#include "platform/files.h"

namespace rvx {

/// Tries one input, in a folder of the fuzzer's own. It may throw Exception; anything else is a finding.
void Fuzz(std::string_view input);

}  // namespace rvx
