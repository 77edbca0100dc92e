#include "platform/sql/adapters/odbc_statement.h"

#include <algorithm>
#include <array>

#include "platform/sql/adapters/basic_driver.h"

namespace rvx {
namespace {

/// Longer values need the long types.
constexpr std::size_t kLongestShortValue = 4000;
/// The widest decimal of some servers.
constexpr SQLULEN kMostDecimalDigits = 38;

constexpr std::pair<SQLSMALLINT, TFieldType> kFieldTypes[] = {
    {SQL_BIT, ftBoolean},
    {SQL_TINYINT, ftSmallint},
    {SQL_SMALLINT, ftSmallint},
    {SQL_INTEGER, ftInteger},
    {SQL_BIGINT, ftLargeint},
    {SQL_REAL, ftFloat},
    {SQL_FLOAT, ftFloat},
    {SQL_DOUBLE, ftFloat},
    {SQL_NUMERIC, ftFloat},
    {SQL_DECIMAL, ftFloat},
    {SQL_TYPE_DATE, ftDate},
    {SQL_TYPE_TIME, ftTime},
    {SQL_TYPE_TIMESTAMP, ftDateTime},
    {SQL_LONGVARCHAR, ftWideMemo},
    {SQL_WLONGVARCHAR, ftWideMemo},
    {SQL_BINARY, ftBlob},
    {SQL_VARBINARY, ftBlob},
    {SQL_LONGVARBINARY, ftBlob},
};

}  // namespace

OdbcStatement::OdbcStatement(const OdbcHandle& connection, std::chrono::seconds timeout)
    : handle_(SQL_HANDLE_STMT, connection) {
  if (timeout.count() > 0) SQLSetStmtAttr(handle_.get(), SQL_ATTR_QUERY_TIMEOUT, OdbcAttribute(timeout.count()), 0);
}

void OdbcStatement::Bind(SQLSMALLINT c_type, SQLSMALLINT sql_type, SQLULEN precision, SQLSMALLINT scale, void* data,
                         SQLLEN room) {
  Parameter& parameter = parameters_.back();
  handle_.Check(SQLBindParameter(handle_.get(), parameters_.size(), parameter.direction, c_type, sql_type,
                                 std::max<SQLULEN>(precision, 1), scale, data, room, &parameter.size));
}

void OdbcStatement::BindInput(const SqlValue& value) {
  Parameter& parameter = parameters_.emplace_back();
  if (value.kind == SqlValue::Kind::Text) {
    parameter.text = ToWide(value.bytes);
    const std::size_t length = parameter.text.size();
    parameter.size = static_cast<SQLLEN>(length * sizeof(SQLWCHAR));
    parameter.text.push_back(0);
    // One declared length for all short texts lets the server reuse its plan.
    return Bind(SQL_C_WCHAR, length > kLongestShortValue ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                std::max(length, kLongestShortValue), 0, parameter.text.data(), parameter.size);
  }
  parameter.bytes = value.bytes;
  const auto size = static_cast<SQLLEN>(value.bytes.size());
  parameter.size = value.kind == SqlValue::Kind::Null ? SQL_NULL_DATA : size;
  char* bytes = parameter.bytes.data();
  switch (value.kind) {
    case SqlValue::Kind::Binary:
      return Bind(SQL_C_BINARY, SQL_LONGVARBINARY, size, 0, bytes, size);
    case SqlValue::Kind::DateTime:
      return Bind(SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 23, 3, bytes, size);
    case SqlValue::Kind::Number:
      if (WholeNumber(value)) return Bind(SQL_C_CHAR, SQL_DECIMAL, 19, 0, bytes, size);
      return BindReal(RealNumber(value));
    default:
      return Bind(SQL_C_CHAR, SQL_VARCHAR, 1, 0, bytes, 0);
  }
}

/// A driver sends a double with 17 digits, and a decimal column compares them all: 0.1 would not find 0.1.
void OdbcStatement::BindReal(double number) {
  Parameter& parameter = parameters_.back();
  parameter.bytes = SqlValue::Number(number).bytes;
  parameter.size = static_cast<SQLLEN>(parameter.bytes.size());
  const auto point = parameter.bytes.find('.');
  const auto scale = static_cast<SQLSMALLINT>(point == std::string::npos ? 0 : parameter.bytes.size() - point - 1);
  const auto precision = static_cast<SQLULEN>(std::ranges::count_if(parameter.bytes, IsDigit));
  if (precision <= kMostDecimalDigits) {
    return Bind(SQL_C_CHAR, SQL_DECIMAL, precision, scale, parameter.bytes.data(), parameter.size);
  }
  // No decimal column holds it, and some drivers refuse such a precision.
  parameter.real = number;
  Bind(SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &parameter.real, 0);
}

void OdbcStatement::BindOutput() {
  Parameter& parameter = parameters_.emplace_back(
      Parameter{.direction = SQL_PARAM_OUTPUT, .text = WideText(kLongestShortValue + 1), .size = SQL_NULL_DATA});
  Bind(SQL_C_WCHAR, SQL_WVARCHAR, kLongestShortValue, 0, parameter.text.data(),
       (kLongestShortValue + 1) * sizeof(SQLWCHAR));
}

StringList OdbcStatement::Outputs() const {
  StringList outputs;
  for (const Parameter& parameter : parameters_) {
    if (parameter.direction != SQL_PARAM_OUTPUT) continue;
    const std::size_t length = parameter.size == SQL_NULL_DATA ? 0 : parameter.size / sizeof(SQLWCHAR);
    if (length > kLongestShortValue) throw SqlError("An output of the procedure is too long");
    outputs.push_back(FromWide(parameter.text.data(), length));
  }
  return outputs;
}

SqlResult OdbcStatement::Execute(std::string_view sql) {
  WideText text = ToWide(sql);
  text.push_back(0);
  SqlResult result;
  handle_.Check(SQLExecDirectW(handle_.get(), text.data(), SQL_NTS));
  // Failures and outputs may come with a later result, so all are visited.
  do {
    SQLSMALLINT column_count = 0;
    SQLLEN affected = 0;
    handle_.Check(SQLNumResultCols(handle_.get(), &column_count));
    if (column_count == 0 && SQL_SUCCEEDED(SQLRowCount(handle_.get(), &affected)) && affected >= 0) {
      result.rows_affected = affected;
    } else if (column_count > 0 && result.columns.empty()) {
      for (SQLSMALLINT number = 1; number <= column_count; ++number) result.columns.push_back(DescribeColumn(number));
      ReadRows(result);
    }
  } while (handle_.Check(SQLMoreResults(handle_.get())));
  return result;
}

SqlColumn OdbcStatement::DescribeColumn(SQLUSMALLINT number) const {
  std::array<SQLWCHAR, 512> name{};
  SQLSMALLINT name_length = 0;
  SQLSMALLINT sql_type = 0;
  SQLULEN size = 0;
  handle_.Check(SQLDescribeColW(handle_.get(), number, name.data(), name.size(), &name_length, &sql_type, &size,
                                nullptr, nullptr));
  SqlColumn column{FromWide(name.data(), std::min<std::size_t>(name_length, name.size() - 1))};
  for (const auto& [type, field_type] : kFieldTypes) {
    if (type == sql_type) column.type = field_type;
  }
  // SQL Server reports varchar(max) as a text without a size.
  if (size == 0 && (sql_type == SQL_VARCHAR || sql_type == SQL_WVARCHAR)) column.type = ftWideMemo;
  if (column.type == ftString) column.size = static_cast<int>(size);
  return column;
}

void OdbcStatement::ReadRows(SqlResult& result) const {
  while (handle_.Check(SQLFetch(handle_.get()))) {
    SQLUSMALLINT number = 0;
    for (const SqlColumn& column : result.columns) result.AddCell(ReadCell(++number, column.type));
  }
}

std::optional<std::string> OdbcStatement::ReadCell(SQLUSMALLINT number, TFieldType type) const {
  if (type == ftString || type == ftWideMemo) {
    const auto text = ReadPieces<WideText>(number, SQL_C_WCHAR);
    return text ? std::optional(FromWide(text->data(), text->size())) : std::nullopt;
  }
  auto cell = ReadPieces<std::string>(number, type == ftBlob ? SQL_C_BINARY : SQL_C_CHAR);
  // Some drivers write the regional decimal separator.
  if (cell && type == ftFloat) std::ranges::replace(*cell, ',', '.');
  return cell;
}

template <typename Buffer>
std::optional<Buffer> OdbcStatement::ReadPieces(SQLUSMALLINT number, SQLSMALLINT c_type) const {
  using Unit = typename Buffer::value_type;
  std::array<Unit, 8192> piece;
  // A piece of text ends with a null character.
  const std::size_t room = piece.size() - (c_type == SQL_C_BINARY ? 0 : 1);
  Buffer value;
  SQLLEN bytes_left = 0;
  while (handle_.Check(SQLGetData(handle_.get(), number, c_type, piece.data(), sizeof piece, &bytes_left))) {
    if (bytes_left == SQL_NULL_DATA) return std::nullopt;
    const std::size_t left = bytes_left == SQL_NO_TOTAL ? room + 1 : bytes_left / sizeof(Unit);
    value.insert(value.end(), piece.begin(), piece.begin() + std::min(left, room));
    if (left <= room) break;
  }
  return value;
}

}  // namespace rvx
