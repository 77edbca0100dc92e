#include <algorithm>

#include "foundation/sql_text.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Stand in the outline for what is not code. Neither is a blank or occurs in a name.
constexpr char kInLiteral = '\'';
constexpr char kInQuotesOrComment = '"';

/// The end of the quoted text or comment that begins at `start`, or `start` when none does.
std::size_t EndOfNonCode(std::string_view sql, std::size_t start, bool backslash_escapes) {
  const auto after = [&](std::string_view closing) {
    const std::size_t at = sql.find(closing, start + 2);
    return at == npos ? sql.size() : at + closing.size();
  };
  if (sql.substr(start, 2) == "/*") return after("*/");
  if (sql.substr(start, 2) == "--") return after("\n");
  if (sql[start] != '\'' && sql[start] != '"') return start;
  std::size_t at = start + 1;
  while (at < sql.size() && sql[at] != sql[start]) at += backslash_escapes && sql[at] == '\\' ? 2 : 1;
  return std::min(at + 1, sql.size());
}

/// The code of `sql` in lower case and on one line, position for position.
std::string OutlineOf(std::string_view sql, bool backslash_escapes) {
  std::string outline;
  while (outline.size() < sql.size()) {
    const char c = sql[outline.size()];
    const std::size_t end = EndOfNonCode(sql, outline.size(), backslash_escapes);
    if (end > outline.size()) {
      outline.resize(end, c == '\'' ? kInLiteral : kInQuotesOrComment);
    } else {
      outline += c == '\r' || c == '\n' ? ' ' : LowerCase(c);
    }
  }
  return outline;
}

/// The name that follows `start`, with the blanks before it. Empty when a sub-query follows.
std::string_view NameAfter(std::string_view outline, std::size_t start) {
  std::size_t first = start;
  while (first < outline.size() && IsBlank(outline[first])) ++first;
  if (first == outline.size() || outline[first] == '(') return {};
  return outline.substr(start, outline.find_first_of(" ()'", first) - start);
}

}  // namespace

std::string CallChangeTableNametoLowercase(std::string_view sql, std::string_view keyword, bool backslash_escapes) {
  const std::string outline = OutlineOf(sql, backslash_escapes);
  std::string result(sql);
  for (std::size_t at = 0; at < result.size(); ++at) {
    if (outline[at] == ' ') result[at] = ' ';
  }
  if (keyword.empty()) return result;

  for (std::size_t at = outline.find(keyword); at != npos; at = outline.find(keyword, at + 1)) {
    const std::size_t start = at + keyword.size() - 1;
    const std::string name = LowerCase(result.substr(start, NameAfter(outline, start).size()));
    result.replace(start, name.size(), name);
    if (const std::size_t first = outline.find(name); first != npos) result.replace(first, name.size(), name);
  }
  return result;
}

}  // namespace rvx
