#pragma once

// Tells the code of a statement from its literals and comments. The views point into the statement.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace rvx {

/// Where the databases differ in their lexical rules. The default is standard SQL.
enum class SqlSyntax {
  Standard,
  /// E'...' and $tag$...$tag$ literals, and comments that nest.
  Postgres,
  /// "\" escapes in literals, "..." literals, `names`, "#" comments, and "/*!" and "/*M!" comments whose body is
  /// code.
  MySql,
  /// [names], as on Access and the database that stands in for it.
  Bracketed,
  /// [names] and comments that nest.
  MsSql,
  /// q'[...]' literals, whose quotes are a character of the writer's choice with "'".
  Oracle,
};

/// The syntax of a database kind: "postgre", "mysql", "mariadb", "ms sql", "access", "oracle".
SqlSyntax SqlSyntaxOf(std::string_view db_type);

/// True for what a name without quotes is made of.
constexpr bool IsSqlNameCharacter(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

struct SqlSpan {
  enum class Kind { Code, Literal, QuotedName, Comment };

  Kind kind;
  /// With its quotes or comment marks.
  std::string_view text;
};

/// The spans of a statement one at a time, which holds none of them: for a statement too long to keep them all.
class SqlSpanReader {
 public:
  SqlSpanReader(std::string_view sql, SqlSyntax syntax) : sql_(sql), syntax_(syntax) {}

  /// The next span; none once the whole statement has been read.
  std::optional<SqlSpan> Next();

 private:
  std::string_view sql_;
  SqlSyntax syntax_;
  /// Where the next span starts.
  std::size_t at_ = 0;
  /// Found after the code that Next answered last.
  std::optional<SqlSpan> found_;
};

/// Spans that together are the whole statement. One that is left open runs to the end.
std::vector<SqlSpan> ScanSql(std::string_view sql, SqlSyntax syntax);

/// One mention of ":name" in code. "::" and ":=" are none.
struct SqlParameter {
  /// Of the colon.
  std::size_t offset;
  /// Without the colon.
  std::string_view name;
};

std::vector<SqlParameter> FindSqlParameters(std::string_view sql, SqlSyntax syntax);

/// The statement with each parameter, colon included, replaced by what `replacement` answers for its name.
std::string ReplaceSqlParameters(std::string_view sql, SqlSyntax syntax,
                                 const std::function<std::string(std::string_view name)>& replacement);

}  // namespace rvx
