#include "platform/sql/sql_literal.h"

#include "platform/sql/sql_scanner.h"
#include "platform/strings.h"

namespace rvx {

// The adapters see to it that PostgreSQL never reads "\" as an escape, and that MySQL always does.
std::string SqlLiteral(std::string_view db_type, std::string_view text) {
  if (SqlSyntaxOf(db_type) != SqlSyntax::MySql) return QuotedStr(text);
  return QuotedStr(ReplaceAll(ReplaceAll(text, "\\", "\\\\"), std::string_view("\0", 1), "\\0"));
}

}  // namespace rvx
