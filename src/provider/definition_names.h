#pragma once

// One rule for the names of definitions, so that a save and a read never take two definitions for one: a save keys
// on the exact name, and a read takes the exact name, or else the only stored name that matches it without case.

#include <optional>
#include <string>
#include <string_view>

#include "platform/strings.h"

namespace rvx {

struct ProviderState;

/// `column` holds `text` in exactly its case, also where the database compares text without case.
std::string ExactlyEquals(const ProviderState& state, std::string_view column, std::string_view text);
/// `expression` is one of the texts of `bracketed_list`, a subquery or literals in brackets, in exactly its case.
std::string ExactlyIn(const ProviderState& state, std::string_view expression, std::string_view bracketed_list);

/// `name` when it is among `names`, else the only one of them. None when there is neither: several names that match
/// without case, and none exactly, leave a read ambiguous.
std::optional<std::string> NameToTake(const StringList& names, std::string_view name);

}  // namespace rvx
