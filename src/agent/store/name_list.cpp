#include "agent/store/name_list.h"

#include <algorithm>

namespace rvx {
namespace {

std::string QuotedIfNeeded(const std::string& name) {
  const bool needed = std::ranges::any_of(name, [](char c) { return IsBlank(c) || c == ',' || c == '"'; });
  return needed ? '"' + ReplaceAll(name, "\"", "\"\"") + '"' : name;
}

/// Takes a name in double quotes off the start of `text`.
std::string TakeQuoted(std::string_view& text) {
  std::string name;
  while (text.starts_with('"')) {
    const std::size_t closing = std::min(text.find('"', 1), text.size());
    name += text.substr(1, closing - 1);
    text.remove_prefix(std::min(closing + 1, text.size()));
    if (text.starts_with('"')) name += '"';
  }
  return name;
}

}  // namespace

std::string JoinNames(const StringList& names) {
  StringList quoted(names.size());
  std::ranges::transform(names, quoted.begin(), QuotedIfNeeded);
  return Join(quoted, ",");
}

StringList SplitNames(std::string_view text) {
  StringList names;
  while (!text.empty()) {
    std::string name = TakeQuoted(text);
    const std::size_t comma = std::min(text.find(','), text.size());
    name += text.substr(0, comma);
    text.remove_prefix(std::min(comma + 1, text.size()));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace rvx
