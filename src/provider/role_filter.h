#pragma once

#include <string>
#include <string_view>

namespace rvx {

struct ProviderState;

/// The role that may open everything, and so needs no grants.
constexpr std::string_view kDefaultRole = "default";

/// True when one of the comma-separated `userroles` is exactly kDefaultRole.
bool HasDefaultRole(std::string_view userroles);
/// A subquery, with its brackets, for the names of kind `stype` that are granted to the user's roles.
std::string GrantedNames(const ProviderState& state, std::string_view stype);

}  // namespace rvx
