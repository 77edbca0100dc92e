#pragma once

#include <string>
#include <string_view>

namespace rvx {

struct ProviderState;

/// The role that may open everything, and so needs no grants.
constexpr std::string_view kDefaultRole = "default";

/// True when one of the comma-separated `userroles` is exactly kDefaultRole.
bool HasDefaultRole(std::string_view userroles);
/// `expression` is a name of kind `stype` that is granted to the user's roles. A grant reaches only the definition
/// of exactly its name, also where the database compares text without case.
std::string IsGranted(const ProviderState& state, std::string_view expression, std::string_view stype);

}  // namespace rvx
