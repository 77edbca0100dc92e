#include "provider/definition_names.h"

#include <fmt/core.h>

#include <algorithm>

#include "provider/provider_state.h"

namespace rvx {

namespace {

/// MariaDB's usual collations ignore case, so only a comparison of the bytes tells `List` from `list` there.
std::string_view Binary(const ProviderState& state) { return state.DbType() == "mysql" ? "binary " : ""; }

}  // namespace

std::string ExactlyEquals(const ProviderState& state, std::string_view column, std::string_view text) {
  return fmt::format("{}{}={}", Binary(state), column, state.Literal(text));
}

std::string ExactlyIn(const ProviderState& state, std::string_view expression, std::string_view bracketed_list) {
  return fmt::format("{}{} in {}", Binary(state), expression, bracketed_list);
}

std::optional<std::string> NameToTake(const StringList& names, std::string_view name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  if (names.size() == 1) return names.front();
  return std::nullopt;
}

}  // namespace rvx
