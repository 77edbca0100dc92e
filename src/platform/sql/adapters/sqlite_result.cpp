#include "platform/sql/adapters/sqlite_result.h"

#include <algorithm>
#include <cstdlib>

#include "platform/sql/adapters/access_dialect.h"
#include "platform/sql/sql_value.h"
#include "platform/strings.h"

namespace rvx {
namespace {

/// The first word that a declared type holds decides. Access has one type for dates, times and both.
constexpr std::pair<std::string_view, TFieldType> kDeclaredTypes[] = {
    {"bigint", ftLargeint}, {"smallint", ftSmallint}, {"int", ftInteger},  {"date", ftDateTime},
    {"time", ftDateTime},   {"char", ftString},       {"text(", ftString}, {"text", ftWideMemo},
    {"memo", ftWideMemo},   {"clob", ftWideMemo},     {"blob", ftBlob},    {"binary", ftBlob},
    {"image", ftBlob},      {"bool", ftBoolean},      {"real", ftFloat},   {"floa", ftFloat},
    {"doub", ftFloat},      {"num", ftFloat},         {"dec", ftFloat},    {"currency", ftCurrency},
};

/// The type is ftUnknown where none is declared, as for an expression.
SqlColumn DescribeColumn(sqlite3_stmt* statement, int index) {
  SqlColumn column{sqlite3_column_name(statement, index), ftUnknown};
  const char* declared = sqlite3_column_decltype(statement, index);
  if (declared == nullptr) return column;
  const std::string type = ReplaceAll(declared, " ", "");
  const auto* known =
      std::ranges::find_if(kDeclaredTypes, [&](const auto& row) { return ContainsText(type, row.first); });
  if (known != std::end(kDeclaredTypes)) column.type = known->second;
  // Without a bracket this reads the name of the type, which gives 0.
  if (column.type == ftString) column.size = std::atoi(type.c_str() + (type.find('(') + 1));
  return column;
}

TFieldType TypeOfValue(int storage, std::string_view text) {
  if (storage == SQLITE_INTEGER) return text.size() < 10 ? ftInteger : ftLargeint;
  if (storage == SQLITE_FLOAT) return ftFloat;
  if (storage == SQLITE_BLOB) return ftBlob;
  return text.size() >= 19 && TryParseSqlDateTime(text) ? ftDateTime : ftString;
}

/// A type that holds the values of both.
TFieldType CommonType(TFieldType a, TFieldType b) {
  if (a == ftUnknown || a == b) return b;
  const auto is_number = [](TFieldType type) { return type == ftInteger || type == ftLargeint || type == ftFloat; };
  if (!is_number(a) || !is_number(b)) return ftString;
  return a == ftFloat || b == ftFloat ? ftFloat : ftLargeint;
}

void AddCell(SqlResult& result, sqlite3_stmt* statement, int column, TFieldType& seen) {
  const int storage = sqlite3_column_type(statement, column);
  if (storage == SQLITE_NULL) return result.AddCell(std::nullopt);
  const TFieldType declared = result.columns[column].type;
  std::string written;
  std::string_view text;
  if (storage == SQLITE_FLOAT) {
    // SQLite's own text would drop digits.
    text = written = SqlValue::Number(sqlite3_column_double(statement, column)).bytes;
  } else {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    text = {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
  }
  if (declared == ftUnknown) seen = CommonType(seen, TypeOfValue(storage, text));
  if (declared == ftDateTime) {
    if (const auto date = TryParseAccessDate(text)) text = written = SqlDateTimeText(*date);
  }
  result.AddCell(text);
}

}  // namespace

bool ReadSqliteRows(sqlite3_stmt* statement, SqlResult& result) {
  // The first step prepares the statement anew when its tables have changed.
  int status = sqlite3_step(statement);
  if (status != SQLITE_ROW && status != SQLITE_DONE) return false;
  const int count = sqlite3_column_count(statement);
  for (int i = 0; i < count; ++i) result.columns.push_back(DescribeColumn(statement, i));
  std::vector<TFieldType> seen(count, ftUnknown);
  for (; status == SQLITE_ROW; status = sqlite3_step(statement)) {
    for (int i = 0; i < count; ++i) AddCell(result, statement, i, seen[i]);
  }
  for (int i = 0; i < count; ++i) {
    if (result.columns[i].type == ftUnknown) result.columns[i].type = seen[i] == ftUnknown ? ftString : seen[i];
  }
  return status == SQLITE_DONE;
}

}  // namespace rvx
