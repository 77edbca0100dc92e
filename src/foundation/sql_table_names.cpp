#include "foundation/sql_text.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::size_t npos = std::string_view::npos;
/// Stands for each character of a comment, which no name holds, so that a name ends where a comment begins and a
/// name is never found inside one.
constexpr char kCommentMark = '\x01';
constexpr std::string_view kNameEnds = " ()'\x01";

/// What stands for a character in the outline. Only code has spaces and brackets there, so a keyword is found nowhere
/// else and a quoted name stays in one piece.
char Outlined(char c, SqlSpan::Kind kind) {
  if (kind == SqlSpan::Kind::Literal) return '\'';
  if (kind == SqlSpan::Kind::Comment) return kCommentMark;
  if (kind == SqlSpan::Kind::QuotedName) return IsBlank(c) || kNameEnds.find(c) != npos ? '"' : LowerCase(c);
  return c == '\r' || c == '\n' ? ' ' : LowerCase(c);
}

/// The code of `sql` in lower case and on one line, position for position.
std::string OutlineOf(std::string_view sql, SqlSyntax syntax) {
  std::string outline;
  for (const SqlSpan& span : ScanSql(sql, syntax)) {
    for (const char c : span.text) outline += Outlined(c, span.kind);
  }
  return outline;
}

/// The name that follows `start`, with the blanks before it. Empty when a sub-query follows.
std::string_view NameAfter(std::string_view outline, std::size_t start) {
  std::size_t first = start;
  while (first < outline.size() && IsBlank(outline[first])) ++first;
  if (first == outline.size() || outline[first] == '(') return {};
  return outline.substr(start, outline.find_first_of(kNameEnds, first) - start);
}

}  // namespace

std::string CallChangeTableNametoLowercase(std::string_view sql, std::string_view keyword, SqlSyntax syntax) {
  const std::string outline = OutlineOf(sql, syntax);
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
