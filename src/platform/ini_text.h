#pragma once

#include <string>
#include <string_view>

#include "platform/strings.h"

namespace rvx {

/// The content of an INI file: "[section]" lines, each followed by its "key=value" lines. Names match in any case,
/// and the first of equal names counts. Comments (";") and the order of lines survive a change.
class IniText {
 public:
  explicit IniText(std::string_view text) : lines_(SplitLines(text)) {}

  StringList Sections() const;
  /// Trimmed, and without quotes that enclose it. Empty when the key is missing.
  std::string Read(std::string_view section, std::string_view key) const;
  /// Adds the section and the key as needed. Throws for a name or value that would not read back as one entry.
  void Write(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;

 private:
  /// The index of the key's line, or else of the place for it, which a missing section lacks.
  struct Place {
    std::optional<std::size_t> line;
    bool has_key = false;
  };
  Place Find(std::string_view section, std::string_view key) const;

  StringList lines_;
};

}  // namespace rvx
