#include "foundation/text.h"

#include <algorithm>

namespace rvx {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string Filling(std::string_view text, int length, char fill) {
  const std::size_t wanted = std::max(length, 0);
  return std::string(wanted - std::min(wanted, CharCount(text)), fill);
}

}  // namespace

std::string GetNthString(std::string_view list, int position, char separator) {
  return GetNthString(list, position, std::string_view(&separator, 1));
}

std::string GetNthString(std::string_view list, int position, std::string_view separator) {
  if (position < 1 || separator.empty()) return {};
  for (; position > 1; --position) {
    const std::size_t end = list.find(separator);
    if (end == npos) return {};
    list.remove_prefix(end + separator.size());
  }
  return std::string(list.substr(0, list.find(separator)));
}

StringList LeadingFields(std::string_view list) {
  StringList fields = Split(list, ",");
  fields.erase(std::ranges::find(fields, ""), fields.end());
  return fields;
}

StringList SplitString(std::string_view text, std::string_view delimiter) {
  StringList pieces = CharCount(delimiter) == 1 ? Split(text, delimiter) : StringList{std::string(text)};
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

std::string Pad(std::string_view text, int length, char fill) {
  return std::string(text) + Filling(text, length, fill);
}

std::string LeftPad(std::string_view text, int length, char fill) { return Filling(text, length, fill).append(text); }

std::string RepeatString(std::string_view text, int count) {
  std::string result;
  for (; count > 0; --count) result += text;
  return result;
}

std::string ReplaceStr(std::string_view text, std::string_view what, std::string_view with) {
  std::string single_pass = ReplaceAll(text, what, with);
  if (what.empty() || Contains(with, what)) return single_pass;

  // A longer replacement can also form new matches with its neighbours for ever, as "ab" by "bbaa" does.
  const std::size_t runaway_size = 16 * std::max(text.size(), single_pass.size()) + 4096;
  std::string result(text);
  for (std::size_t at = result.find(what); at != npos; at = result.find(what, at - std::min(at, what.size() - 1))) {
    result.replace(at, what.size(), with);
    if (result.size() > runaway_size) return single_pass;
  }
  return result;
}

std::string RemoveSpecificChar(char unwanted, std::string_view text) {
  std::string result(text);
  std::erase(result, unwanted);
  return result;
}

std::string RemoveExtraSpaces(std::string_view text) {
  std::string result = Trim(text);
  result.erase(std::unique(result.begin(), result.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
               result.end());
  return result;
}

std::string ReplaceSpecialChars(std::string_view text) {
  std::string result(text);
  std::erase_if(result, [](char c) { return c == ' ' || !(IsLetter(c) || IsDigit(c) || c == '_' || IsBlank(c)); });
  return result;
}

std::string FormatXmlString(std::string_view text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "&", "&amp;"), "'", "&apos;"), "\"", "&quot;");
}

std::string RemoveDynamicFilterCBraces(std::string_view text) {
  std::string result(text);
  while (true) {
    const std::size_t start = FindText(result, "{dynamicfilter");
    const std::size_t end = result.find('}', start);
    if (end == npos) return result;
    result.erase(start, end - start + 1);
  }
}

int GetSeperatorCount(std::string_view text, char separator) {
  return static_cast<int>(std::ranges::count(text, separator));
}

int SubStringOccurences(std::string_view part, std::string_view text, bool case_sensitive) {
  if (!case_sensitive) return SubStringOccurences(LowerCase(part), LowerCase(text), true);
  if (part.empty()) return 0;
  int count = 0;
  for (std::size_t at = text.find(part); at != npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

int PosOfLastSeperator(std::string_view text, std::string_view separator) {
  const std::size_t at = CharCount(separator) == 1 ? text.rfind(separator) : npos;
  return at == npos ? 0 : static_cast<int>(CharCount(text.substr(0, at))) + 1;
}

std::string getValueBetweenCurlyBraces(std::string_view text) {
  std::string values;
  while (true) {
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    if (open == npos || close == npos) return values;
    if (!values.empty()) values += ',';
    if (open < close) values += text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);
  }
}

std::string GetValueFromStringList(std::string_view item, std::string_view side) {
  const std::size_t equals = item.find('=');
  if (side == "r") return Trim(equals == npos ? item : item.substr(equals + 1));
  if (side == "l" && equals != npos) return Trim(item.substr(0, equals));
  return {};
}

std::string GetFontProps(std::string_view list, std::string_view name) {
  if (const std::size_t at = list.find(name); at != npos) list.remove_prefix(at);
  return GetValueFromStringList(GetNthString(list, 1), "r");
}

}  // namespace rvx
