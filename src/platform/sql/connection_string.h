#pragma once

// Connection strings: "key=value" pairs between semicolons.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvx {

/// `value` as it must be written after "key=": unchanged when it is plain, else in double quotes with inner ones
/// doubled, so that it can neither end its pair nor add another.
std::string ConnectionStringValue(std::string_view value);
/// The same for the string that an ODBC driver reads, which has braces for quotes. "Extended Properties" holds one.
std::string OdbcStringValue(std::string_view value);

class ConnectionString {
 public:
  /// Reads values that are bare, in quotes of either kind, or in braces. Throws SqlError, whose message repeats
  /// nothing of `text`.
  explicit ConnectionString(std::string_view text);

  /// The last value of `key`, in any case; empty when there is none.
  std::string operator[](std::string_view key) const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace rvx
