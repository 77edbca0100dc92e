#include "platform/ini_text.h"

#include <fmt/core.h>

#include "platform/error.h"

namespace rvx {
namespace {

std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimView(line);
  if (!line.starts_with('[')) return std::nullopt;
  return TrimView(line.substr(1, line.find(']') - 1));
}

bool HoldsKey(std::string_view line, std::string_view key) {
  line = TrimView(line);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || line.starts_with(';') || line.starts_with('[')) return false;
  return SameText(TrimView(line.substr(0, equals)), TrimView(key));
}

std::string_view Unquoted(std::string_view value) {
  const bool is_quoted = value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
  return is_quoted ? value.substr(1, value.size() - 2) : value;
}

}  // namespace

StringList IniText::Sections() const {
  StringList sections;
  for (const std::string& line : lines_) {
    if (const auto section = SectionOf(line)) sections.emplace_back(*section);
  }
  return sections;
}

IniText::Place IniText::Find(std::string_view section, std::string_view key) const {
  Place place;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const auto name = SectionOf(lines_[i])) {
      if (place.line) break;
      if (SameText(*name, TrimView(section))) place.line = i + 1;
    } else if (place.line && !IsBlank(lines_[i])) {
      if (HoldsKey(lines_[i], key)) return {i, true};
      place.line = i + 1;
    }
  }
  return place;
}

std::string IniText::Read(std::string_view section, std::string_view key) const {
  const Place place = Find(section, key);
  if (!place.has_key) return {};
  const std::string_view line = lines_[*place.line];
  return std::string(Unquoted(TrimView(line.substr(line.find('=') + 1))));
}

void IniText::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string heading = fmt::format("[{}]", section);
  const std::string entry = fmt::format("{}={}", key, value);
  if ((heading + entry).find_first_of("\r\n") != std::string::npos || Contains(section, "]") || !HoldsKey(entry, key)) {
    throw Exception(fmt::format("Cannot store the key \"{}\" of {} in an INI file", key, heading));
  }
  const Place place = Find(section, key);
  if (place.has_key) {
    lines_[*place.line] = entry;
  } else if (place.line) {
    lines_.insert(lines_.begin() + *place.line, entry);
  } else {
    lines_.insert(lines_.end(), {heading, entry});
  }
}

std::string IniText::Text() const { return lines_.empty() ? "" : Join(lines_, "\n") + "\n"; }

}  // namespace rvx
