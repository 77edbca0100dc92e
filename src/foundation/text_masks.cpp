#include <fmt/core.h>

#include "foundation/text_checks.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace rvx {
namespace {

/// Cuts a mask into its elements: single characters, and sets with their brackets.
std::vector<std::u32string> ElementsOf(std::string_view mask) {
  const std::u32string text = DecodeUtf8(LowerCase(mask));
  std::vector<std::u32string> elements;
  for (std::size_t start = 0; start < text.size(); start += elements.back().size()) {
    const std::size_t last = text[start] == U'[' ? text.find(U']', start) : start;
    if (last == std::u32string::npos) throw EConvertError(fmt::format("'{}' is an invalid mask", mask));
    elements.push_back(text.substr(start, last - start + 1));
  }
  return elements;
}

bool IsInSet(std::u32string_view set, char32_t c) {
  while (!set.empty()) {
    const bool is_range = set.size() >= 3 && set[1] == U'-';
    if (c >= set[0] && c <= set[is_range ? 2 : 0]) return true;
    set.remove_prefix(is_range ? 3 : 1);
  }
  return false;
}

bool Accepts(std::u32string_view element, char32_t c) {
  if (element.size() == 1) return element[0] == U'?' || element[0] == c;
  const std::u32string_view set = element.substr(1, element.size() - 2);
  return set.starts_with(U'!') ? !IsInSet(set.substr(1), c) : IsInSet(set, c);
}

}  // namespace

bool CheckMatch(std::string_view mask, std::string_view value) {
  const std::u32string text = DecodeUtf8(LowerCase(value));
  // matched[n]: the elements so far match the first n characters.
  std::vector<bool> matched(text.size() + 1);
  matched[0] = true;
  for (const std::u32string& element : ElementsOf(mask)) {
    if (element == U"*") {
      for (std::size_t n = 1; n <= text.size(); ++n) matched[n] = matched[n] || matched[n - 1];
    } else {
      for (std::size_t n = text.size(); n > 0; --n) matched[n] = matched[n - 1] && Accepts(element, text[n - 1]);
      matched[0] = false;
    }
  }
  return matched.back();
}

}  // namespace rvx
