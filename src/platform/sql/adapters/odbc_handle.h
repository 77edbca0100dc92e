#pragma once

// Texts cross ODBC as UTF-16, the one encoding that depends neither on the driver nor on the locale.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/sql_error.h"

namespace rvx {

using WideText = std::vector<SQLWCHAR>;

WideText ToWide(std::string_view text);
std::string FromWide(const SQLWCHAR* text, std::size_t size);

/// A failure with its SQLSTATE.
class OdbcError : public SqlError {
 public:
  OdbcError(const SqlError& error, std::string state) : SqlError(error), state_(std::move(state)) {}
  const std::string& state() const { return state_; }

 private:
  std::string state_;
};

/// An environment, a connection or a statement.
class OdbcHandle {
 public:
  /// An environment.
  OdbcHandle();
  OdbcHandle(SQLSMALLINT type, const OdbcHandle& parent);
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  ~OdbcHandle();

  SQLHANDLE get() const { return handle_; }
  /// For the status of a call on this handle: false for "no data", and an OdbcError for a failure.
  bool Check(SQLRETURN status) const;

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

/// ODBC passes a numeric attribute in place of a pointer.
// NOLINTNEXTLINE(performance-no-int-to-ptr)
inline SQLPOINTER OdbcAttribute(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

}  // namespace rvx
