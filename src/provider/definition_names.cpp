#include "provider/definition_names.h"

#include <fmt/core.h>

#include <algorithm>
#include <memory>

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

StringList NamesWithoutCase(ProviderState& state, std::string_view table, std::string_view column,
                            std::string_view name, std::string_view narrowed_by) {
  // Not "distinct": a collation that ignores case would fold two names into one.
  const std::unique_ptr<TXDS> rows = state.NewDataset();
  rows->SetSqlText(fmt::format("select {} from {} where {}={}{}", column, table, state.Lower(column),
                               state.LowerLiteral(name), narrowed_by));
  StringList names;
  for (rows->open(); !rows->eof(); rows->next()) {
    std::string stored = rows->fieldbyname(column).AsString();
    if (std::find(names.begin(), names.end(), stored) == names.end()) names.push_back(std::move(stored));
  }
  return names;
}

std::optional<std::string> NameToTake(const StringList& names, std::string_view name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  if (names.size() == 1) return names.front();
  return std::nullopt;
}

}  // namespace rvx
