#include "platform/strings.h"

#include <algorithm>

namespace rvx {
namespace {

bool SameLetter(char a, char b) { return LowerCase(a) == LowerCase(b); }

}  // namespace

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool IsBlank(std::string_view text) { return TrimView(text).empty(); }

bool IsDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsDigit); }

bool IsIdentifier(std::string_view text) {
  const auto is_allowed = [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; };
  return !text.empty() && !IsDigit(text.front()) && std::ranges::all_of(text, is_allowed);
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerCase(c);
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCase(c);
  return result;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool SameText(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, SameLetter); }

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view text, std::string_view part) {
  return FindText(text, part) != std::string_view::npos;
}

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from) {
  for (std::size_t at = from; at <= text.size() && part.size() <= text.size() - at; ++at) {
    if (StartsWithText(text.substr(at), part)) return at;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string result;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what)) {
    result.append(text.substr(0, at)).append(with);
    text.remove_prefix(at + what.size());
  }
  result.append(text);
  return result;
}

std::string QuotedStr(std::string_view text) { return '\'' + ReplaceAll(text, "'", "''") + '\''; }

StringList Split(std::string_view text, std::string_view separator) {
  StringList pieces;
  for (auto at = text.find(separator); !separator.empty() && at != std::string_view::npos; at = text.find(separator)) {
    pieces.emplace_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  pieces.emplace_back(text);
  return pieces;
}

StringList SplitLines(std::string_view text) {
  StringList lines;
  while (!text.empty()) {
    const auto end = std::min(text.find_first_of("\r\n"), text.size());
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
    if (text.starts_with('\r')) text.remove_prefix(1);
    if (text.starts_with('\n')) text.remove_prefix(1);
  }
  return lines;
}

std::string Join(const StringList& items, std::string_view separator) {
  std::string result;
  for (const std::string& item : items) {
    if (&item != items.data()) result += separator;
    result += item;
  }
  return result;
}

std::optional<std::string> ValueOfName(const StringList& lines, std::string_view name) {
  for (std::string_view line : lines) {
    const auto sign = line.find('=');
    if (sign != std::string_view::npos && SameText(line.substr(0, sign), name)) {
      return std::string(line.substr(sign + 1));
    }
  }
  return std::nullopt;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // Only the latest star ever needs to take more text, so there is no backtracking beyond it.
  std::optional<std::string_view> after_star;
  std::string_view not_taken;
  while (!name.empty()) {
    if (mask.starts_with('*')) {
      mask.remove_prefix(1);
      after_star = mask;
      not_taken = name;
    } else if (!mask.empty() && (mask.front() == '?' || SameLetter(mask.front(), name.front()))) {
      name.remove_prefix(mask.front() == '?' ? CharSize(name) : 1);
      mask.remove_prefix(1);
    } else if (after_star) {
      not_taken.remove_prefix(CharSize(not_taken));
      name = not_taken;
      mask = *after_star;
    } else {
      return false;
    }
  }
  return mask.find_first_not_of('*') == std::string_view::npos;
}

std::string ToHex(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string result;
  result.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    result += kDigits[byte >> 4];
    result += kDigits[byte & 15];
  }
  return result;
}

}  // namespace rvx
