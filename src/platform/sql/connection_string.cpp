#include "platform/sql/connection_string.h"

#include "platform/sql/sql_error.h"
#include "platform/strings.h"

namespace rvx {
namespace {

std::string EnclosedUnlessPlain(std::string_view value, const std::string& opening, const std::string& closing) {
  if (value.find_first_of(";=\"'{}") == std::string_view::npos && TrimView(value) == value) return std::string(value);
  return opening + ReplaceAll(value, closing, closing + closing) + closing;
}

[[noreturn]] void ThrowMalformed() { throw SqlError("The connection string is malformed"); }

/// Takes the text before the next `end` from `text`, and `end` with it.
std::string_view TakeUntil(std::string_view& text, char end) {
  const std::string_view taken = text.substr(0, text.find(end));
  text.remove_prefix(std::min(text.size(), taken.size() + 1));
  return TrimView(taken);
}

std::string TakeValue(std::string_view& text) {
  text = TrimView(text);
  if (text.empty() || !Contains("\"'{", text.substr(0, 1))) return std::string(TakeUntil(text, ';'));
  const char closing = text[0] == '{' ? '}' : text[0];
  std::string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == closing && (++i == text.size() || text[i] != closing)) {
      text.remove_prefix(i);
      if (!TakeUntil(text, ';').empty()) ThrowMalformed();
      return value;
    }
    value += text[i];
  }
  ThrowMalformed();
}

}  // namespace

std::string ConnectionStringValue(std::string_view value) { return EnclosedUnlessPlain(value, "\"", "\""); }

std::string OdbcStringValue(std::string_view value) { return EnclosedUnlessPlain(value, "{", "}"); }

ConnectionString::ConnectionString(std::string_view text) {
  while (!text.empty()) {
    if (text[0] == ';' || IsBlank(text[0])) {
      text.remove_prefix(1);
      continue;
    }
    if (text.find('=') >= text.find(';')) ThrowMalformed();
    const std::string_view key = TakeUntil(text, '=');
    pairs_.emplace_back(key, TakeValue(text));
  }
}

std::string ConnectionString::operator[](std::string_view key) const {
  std::string found;
  for (const auto& [name, value] : pairs_) {
    if (SameText(name, key)) found = value;
  }
  return found;
}

}  // namespace rvx
