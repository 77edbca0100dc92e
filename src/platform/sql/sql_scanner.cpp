#include "platform/sql/sql_scanner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/strings.h"

namespace rvx {
namespace {

using Kind = SqlSpan::Kind;
constexpr std::size_t kNone = std::string_view::npos;

// Each of these measures what starts `text`, which is all of it when the end is missing.

std::size_t SizeThrough(std::string_view text, std::string_view end, std::size_t from) {
  const std::size_t found = text.find(end, from);
  return found == kNone ? text.size() : found + end.size();
}

/// Through the first of the characters `ends`.
std::size_t SizeThroughAny(std::string_view text, std::string_view ends, std::size_t from) {
  const std::size_t found = text.find_first_of(ends, from);
  return found == kNone ? text.size() : found + 1;
}

std::size_t QuotedSize(std::string_view text, char closing, bool backslash_escapes) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == closing && (i + 1 == text.size() || text[i + 1] != closing)) return i + 1;
    if (text[i] == closing || (backslash_escapes && text[i] == '\\')) ++i;
  }
  return text.size();
}

std::size_t NestedCommentSize(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const std::string_view pair = text.substr(i, 2);
    if (pair != "/*" && pair != "*/") continue;
    depth += pair == "/*" ? 1 : -1;
    if (depth == 0) return i + 2;
    ++i;
  }
  return text.size();
}

std::size_t NameSize(std::string_view text) {
  if (text.empty() || IsDigit(text[0])) return 0;
  return std::ranges::find_if_not(text, IsSqlNameCharacter) - text.begin();
}

/// 0 when `text` starts no dollar-quoted literal.
std::size_t DollarQuotedSize(std::string_view text) {
  const std::size_t tag_size = NameSize(text.substr(1)) + 2;
  if (text.size() < tag_size || text[tag_size - 1] != '$') return 0;
  return SizeThrough(text, text.substr(0, tag_size), tag_size);
}

/// The server runs the body of "/*!", "/*!50100", "/*M!" or "/*M!100100", so only those marks are a comment. Its end
/// reads as code that does nothing.
std::size_t MySqlCommentSize(std::string_view text) {
  const std::size_t mark = text.starts_with("/*!") ? 3 : text.starts_with("/*M!") ? 4 : 0;
  if (mark == 0) return SizeThrough(text, "*/", 2);
  return std::find_if_not(text.begin() + mark, text.end(), IsDigit) - text.begin();
}

/// On PostgreSQL a "$" after the start of a name belongs to it, so "f$$a$" is a name and "t$e'" no escape prefix.
bool EndsInPostgresName(std::string_view code) {
  return !code.empty() && (IsSqlNameCharacter(code.back()) || code.back() == '$');
}

bool EndsWithEscapePrefix(std::string_view code) {
  return EndsWithText(code, "e") && !EndsInPostgresName(code.substr(0, code.size() - 1));
}

/// MySQL and MariaDB take "--" for a comment only before a space or a control character, and end it at LF alone.
/// PostgreSQL and the others end it at CR too.
std::size_t DashCommentSize(std::string_view text, bool mysql) {
  if (!mysql) return SizeThroughAny(text, "\r\n", 2);
  if (text.size() > 2 && !IsBlank(text[2]) && text[2] != '\x7f') return 0;
  return SizeThrough(text, "\n", 2);
}

bool AfterOracleName(std::string_view sql, std::size_t at) {
  return at > 0 && (IsSqlNameCharacter(sql[at - 1]) || sql[at - 1] == '$' || sql[at - 1] == '#');
}

/// After "q'" the character that opens the literal, and the same or its mirror followed by "'" closes it.
std::size_t OracleQuotedSize(std::string_view sql, std::size_t offset) {
  const std::string_view rest = sql.substr(offset);
  if (rest.size() < 3 || rest[1] != '\'') return 0;
  // "nq'" is the national form; after any other name, "q" ends the name and a plain literal follows.
  const bool national = offset > 0 && LowerCase(sql[offset - 1]) == 'n' && !AfterOracleName(sql, offset - 1);
  if (AfterOracleName(sql, offset) && !national) return 0;
  constexpr std::string_view kOpening = "[{<(";
  constexpr std::string_view kClosing = "]}>)";
  const std::size_t mirror = kOpening.find(rest[2]);
  const char closing = mirror == kNone ? rest[2] : kClosing[mirror];
  return SizeThrough(rest, std::string{closing, '\''}, 3);
}

/// The span other than code that starts at `offset`, if there is one.
std::optional<SqlSpan> SpanAt(std::string_view sql, std::size_t offset, SqlSyntax syntax) {
  const std::string_view rest = sql.substr(offset);
  const bool mysql = syntax == SqlSyntax::MySql;
  const bool postgres = syntax == SqlSyntax::Postgres;
  const bool bracketed = syntax == SqlSyntax::Bracketed || syntax == SqlSyntax::MsSql;
  const auto span = [&](Kind kind, std::size_t size) {
    return size == 0 ? std::nullopt : std::optional(SqlSpan{kind, rest.substr(0, size)});
  };
  switch (rest[0]) {
    case '\'':
      return span(Kind::Literal,
                  QuotedSize(rest, '\'', mysql || (postgres && EndsWithEscapePrefix(sql.substr(0, offset)))));
    case '"':
      return span(mysql ? Kind::Literal : Kind::QuotedName, QuotedSize(rest, '"', mysql));
    case '`':
      return span(Kind::QuotedName, mysql ? QuotedSize(rest, '`', false) : 0);
    case '[':
      return span(Kind::QuotedName, bracketed ? QuotedSize(rest, ']', false) : 0);
    case 'q':
    case 'Q':
      return span(Kind::Literal, syntax == SqlSyntax::Oracle ? OracleQuotedSize(sql, offset) : 0);
    case '$':
      if (!postgres || EndsInPostgresName(sql.substr(0, offset))) return std::nullopt;
      return span(Kind::Literal, DollarQuotedSize(rest));
    case '#':
      return span(Kind::Comment, mysql ? SizeThrough(rest, "\n", 1) : 0);
    case '-':
      return span(Kind::Comment, rest.starts_with("--") ? DashCommentSize(rest, mysql) : 0);
    case '/':
      if (!rest.starts_with("/*")) return std::nullopt;
      if (mysql) return span(Kind::Comment, MySqlCommentSize(rest));
      return span(Kind::Comment,
                  postgres || syntax == SqlSyntax::MsSql ? NestedCommentSize(rest) : SizeThrough(rest, "*/", 2));
    default:
      return std::nullopt;
  }
}

}  // namespace

SqlSyntax SqlSyntaxOf(std::string_view db_type) {
  if (StartsWithText(db_type, "postgre")) return SqlSyntax::Postgres;
  if (SameText(db_type, "mysql") || SameText(db_type, "mariadb")) return SqlSyntax::MySql;
  if (SameText(db_type, "ms sql")) return SqlSyntax::MsSql;
  if (SameText(db_type, "access")) return SqlSyntax::Bracketed;
  if (SameText(db_type, "oracle")) return SqlSyntax::Oracle;
  return SqlSyntax::Standard;
}

std::optional<SqlSpan> SqlSpanReader::Next() {
  if (found_) return std::exchange(found_, std::nullopt);
  const std::size_t code_start = at_;
  while (at_ < sql_.size() && !(found_ = SpanAt(sql_, at_, syntax_))) ++at_;
  const std::size_t code_end = at_;
  if (found_) at_ += found_->text.size();
  if (code_end > code_start) return SqlSpan{Kind::Code, sql_.substr(code_start, code_end - code_start)};
  return std::exchange(found_, std::nullopt);
}

std::vector<SqlSpan> ScanSql(std::string_view sql, SqlSyntax syntax) {
  std::vector<SqlSpan> spans;
  SqlSpanReader reader(sql, syntax);
  while (std::optional<SqlSpan> span = reader.Next()) spans.push_back(*span);
  return spans;
}

std::vector<SqlParameter> FindSqlParameters(std::string_view sql, SqlSyntax syntax) {
  std::vector<SqlParameter> parameters;
  if (sql.find(':') == kNone) return parameters;
  SqlSpanReader spans(sql, syntax);
  while (const std::optional<SqlSpan> span = spans.Next()) {
    if (span->kind != Kind::Code) continue;
    const std::string_view text = span->text;
    for (std::size_t colon = text.find(':'); colon != kNone; colon = text.find(':', colon + 1)) {
      const std::size_t size = NameSize(text.substr(colon + 1));
      if (size == 0 || (colon > 0 && text[colon - 1] == ':')) continue;
      parameters.push_back({static_cast<std::size_t>(text.data() - sql.data()) + colon, text.substr(colon + 1, size)});
    }
  }
  return parameters;
}

std::string ReplaceSqlParameters(std::string_view sql, SqlSyntax syntax,
                                 const std::function<std::string(std::string_view name)>& replacement) {
  std::string replaced;
  std::size_t copied = 0;
  for (const auto& [offset, name] : FindSqlParameters(sql, syntax)) {
    replaced.append(sql.substr(copied, offset - copied)).append(replacement(name));
    copied = offset + 1 + name.size();
  }
  return replaced.append(sql.substr(copied));
}

}  // namespace rvx
