#include "provider/definition_names.h"

#include <fmt/core.h>

#include <algorithm>

#include "provider/provider_state.h"

namespace rvx {

std::string ExactlyEquals(const ProviderState& state, std::string_view column, std::string_view text) {
  // MariaDB's usual collations ignore case, so only a comparison of the bytes tells `List` from `list` there.
  const std::string_view binary = state.DbType() == "mysql" ? "binary " : "";
  return fmt::format("{}{}={}", binary, column, state.Literal(text));
}

std::optional<std::string> NameToTake(const StringList& names, std::string_view name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  if (names.size() == 1) return names.front();
  return std::nullopt;
}

}  // namespace rvx
