#pragma once

#include <chrono>
#include <deque>

#include "platform/sql/adapters/odbc_handle.h"
#include "platform/sql/sql_result.h"
#include "platform/sql/sql_value.h"
#include "platform/strings.h"

namespace rvx {

/// One run of a statement with "?" placeholders, which are bound from left to right. Operations throw OdbcError.
class OdbcStatement {
 public:
  OdbcStatement(const OdbcHandle& connection, std::chrono::seconds timeout);

  void BindInput(const SqlValue& value);
  void BindOutput();
  /// Answers the first result that has columns.
  SqlResult Execute(std::string_view sql);
  /// After Execute.
  StringList Outputs() const;

 private:
  /// What the driver reads or writes during Execute.
  struct Parameter {
    SQLSMALLINT direction = SQL_PARAM_INPUT;
    WideText text;
    std::string bytes;
    double real = 0;
    SQLLEN size = 0;
  };

  void BindReal(double number);
  void Bind(SQLSMALLINT c_type, SQLSMALLINT sql_type, SQLULEN precision, SQLSMALLINT scale, void* data, SQLLEN room);
  SqlColumn DescribeColumn(SQLUSMALLINT number) const;
  std::optional<std::string> ReadCell(SQLUSMALLINT number, TFieldType type) const;
  template <typename Buffer>
  std::optional<Buffer> ReadPieces(SQLUSMALLINT number, SQLSMALLINT c_type) const;
  void ReadRows(SqlResult& result) const;

  std::deque<Parameter> parameters_;
  OdbcHandle handle_;
};

}  // namespace rvx
