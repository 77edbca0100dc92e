#pragma once

// File names joined by commas, as the web service writes and reads them.

#include <string>
#include <string_view>

#include "platform/strings.h"

namespace rvx {

/// A name that holds a blank, a comma or a double quote stands in double quotes, with its own doubled.
std::string JoinNames(const StringList& names);
/// Only commas separate, and not those within double quotes. Empty names are left out.
StringList SplitNames(std::string_view text);

}  // namespace rvx
