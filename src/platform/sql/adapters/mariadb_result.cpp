#include "platform/sql/adapters/mariadb_result.h"

#include <array>

#include "platform/sql/adapters/basic_driver.h"

namespace rvx {
namespace {

using ResultSet = Owned<MYSQL_RES, mysql_free_result>;

constexpr unsigned kBinaryCharacterSet = 63;
constexpr unsigned kBytesPerCharacter = 4;

TFieldType FieldTypeOf(const MYSQL_FIELD& field) {
  const bool binary = field.charsetnr == kBinaryCharacterSet;
  const bool is_unsigned = (field.flags & UNSIGNED_FLAG) != 0;
  switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      return is_unsigned ? ftWord : ftSmallint;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
      return is_unsigned ? ftLargeint : ftInteger;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT:
      return field.type == MYSQL_TYPE_BIT && field.length == 1 ? ftBoolean : ftLargeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return ftFMTBcd;
    case MYSQL_TYPE_DATE:
      return ftDate;
    case MYSQL_TYPE_TIME:
      return ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return ftTimeStamp;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
      return binary ? ftBlob : ftWideMemo;
    default:
      return binary && field.type != MYSQL_TYPE_NULL ? ftVarBytes : ftString;
  }
}

std::span<const MYSQL_FIELD> DescribeColumns(MYSQL_RES* set, SqlResult& result) {
  const std::span<const MYSQL_FIELD> fields(mysql_fetch_fields(set), mysql_num_fields(set));
  for (const MYSQL_FIELD& field : fields) {
    const TFieldType type = FieldTypeOf(field);
    result.columns.push_back(
        {field.name, type, type == ftString ? static_cast<int>(field.length / kBytesPerCharacter) : 0});
  }
  return fields;
}

void AddCell(SqlResult& result, const MYSQL_FIELD& field, std::optional<std::string_view> cell) {
  const bool is_date =
      field.type == MYSQL_TYPE_DATE || field.type == MYSQL_TYPE_DATETIME || field.type == MYSQL_TYPE_TIMESTAMP;
  if (cell && field.type == MYSQL_TYPE_BIT) {
    std::uint64_t bits = 0;
    for (const unsigned char byte : *cell) bits = bits << 8 | byte;
    result.AddCell(std::to_string(bits));
  } else {
    // The zero date stands for no date.
    result.AddCell(cell && is_date && cell->starts_with("0000-00-00") ? std::nullopt : cell);
  }
}

/// Where the library puts one column of the current row, as text.
struct CellBuffer {
  MYSQL_BIND Binding(std::span<char> space) {
    return {.length = &size,
            .is_null = &is_null,
            .buffer = space.data(),
            .buffer_length = space.size(),
            .buffer_type = MYSQL_TYPE_STRING};
  }

  std::optional<std::string_view> Read(MYSQL_STMT* statement, unsigned column) {
    if (is_null != 0) return std::nullopt;
    if (size <= short_value.size()) return std::string_view(short_value.data(), size);
    long_value.resize(size);
    MYSQL_BIND whole = Binding(long_value);
    if (mysql_stmt_fetch_column(statement, &whole, column, 0) != 0) throw SqlError(mysql_stmt_error(statement));
    return long_value;
  }

  std::array<char, 512> short_value{};
  std::string long_value;
  unsigned long size = 0;
  my_bool is_null = 0;
};

}  // namespace

bool ReadMariaDbRows(MYSQL* connection, SqlResult& result) {
  const ResultSet set(mysql_use_result(connection));
  if (!set) return false;
  const auto fields = DescribeColumns(set.get(), result);
  while (MYSQL_ROW row = mysql_fetch_row(set.get())) {
    const unsigned long* sizes = mysql_fetch_lengths(set.get());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      AddCell(result, fields[i], row[i] == nullptr ? std::nullopt : std::optional(std::string_view(row[i], sizes[i])));
    }
  }
  return mysql_errno(connection) == 0;
}

bool ReadMariaDbRows(MYSQL_STMT* statement, SqlResult& result) {
  const ResultSet set(mysql_stmt_result_metadata(statement));
  if (!set) return false;
  const auto fields = DescribeColumns(set.get(), result);
  std::vector<CellBuffer> buffers(fields.size());
  std::vector<MYSQL_BIND> bindings;
  bindings.reserve(buffers.size());
  for (CellBuffer& buffer : buffers) bindings.push_back(buffer.Binding(buffer.short_value));
  if (mysql_stmt_bind_result(statement, bindings.data()) != 0) return false;
  int status = 0;
  while ((status = mysql_stmt_fetch(statement)) == 0 || status == MYSQL_DATA_TRUNCATED) {
    for (unsigned i = 0; i < fields.size(); ++i) AddCell(result, fields[i], buffers[i].Read(statement, i));
  }
  return status == MYSQL_NO_DATA;
}

}  // namespace rvx
