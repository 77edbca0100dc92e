#include "platform/sql/adapters/postgres_result.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/sql/adapters/basic_driver.h"

namespace rvx {
namespace {

constexpr Oid kChar = 1042;
constexpr Oid kVarchar = 1043;

constexpr std::pair<Oid, TFieldType> kFieldTypes[] = {
    {16, ftBoolean},  {kPostgresBytea, ftBlob}, {20, ftLargeint},    {21, ftSmallint}, {23, ftInteger},
    {25, ftWideMemo}, {700, ftFloat},           {701, ftFloat},      {1082, ftDate},   {1083, ftTime},
    {1266, ftTime},   {1114, ftTimeStamp},      {1184, ftTimeStamp}, {1700, ftFMTBcd},
};

SqlColumn DescribeColumn(const PGresult* source, int index) {
  SqlColumn column{PQfname(source, index)};
  const Oid type = PQftype(source, index);
  for (const auto& [oid, field_type] : kFieldTypes) {
    if (oid == type) column.type = field_type;
  }
  // The type modifier of a text is its length plus that of a 4-byte header.
  if (type == kChar || type == kVarchar) column.size = std::max(PQfmod(source, index) - 4, 0);
  return column;
}

void AddBytes(SqlResult& result, const char* escaped) {
  std::size_t size = 0;
  const Owned<unsigned char, PQfreemem> bytes(PQunescapeBytea(reinterpret_cast<const unsigned char*>(escaped), &size));
  if (!bytes) throw std::bad_alloc();
  result.AddCell(std::string_view(reinterpret_cast<const char*>(bytes.get()), size));
}

void AddCell(SqlResult& result, const PGresult* source, int row, int column) {
  const char* text = PQgetvalue(source, row, column);
  const TFieldType type = result.columns[column].type;
  if (text[0] == '\0' && PQgetisnull(source, row, column) != 0) {
    result.AddCell(std::nullopt);
  } else if (type == ftBlob) {
    AddBytes(result, text);
  } else if (type == ftBoolean) {
    result.AddCell(text[0] == 't' ? "1" : "0");
  } else {
    result.AddCell(std::string_view(text, PQgetlength(source, row, column)));
  }
}

}  // namespace

SqlResult ReadPostgresResult(PGresult* source) {
  SqlResult result;
  const int columns = PQnfields(source);
  const int rows = PQntuples(source);
  for (int column = 0; column < columns; ++column) result.columns.push_back(DescribeColumn(source, column));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) AddCell(result, source, row, column);
  }
  if (!StartsWithText(PQcmdStatus(source), "SELECT")) result.rows_affected = std::atoll(PQcmdTuples(source));
  return result;
}

}  // namespace rvx
