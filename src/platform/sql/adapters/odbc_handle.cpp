#include "platform/sql/adapters/odbc_handle.h"

#include <algorithm>
#include <array>

#include "platform/sql/adapters/adapters.h"
#include "platform/sql/adapters/basic_driver.h"

namespace rvx {
namespace {

constexpr char32_t kHighSurrogate = 0xD800;
constexpr char32_t kLowSurrogate = 0xDC00;
constexpr char32_t kFirstPaired = 0x10000;

// Not every driver reports these failures under their standard states.
constexpr std::string_view kLostMarks[] = {"ORA-00028", "ORA-01012", "ORA-03113", "ORA-03114", "ORA-03135"};
constexpr std::string_view kDuplicateMarks[] = {"duplicate", "ORA-00001"};

bool HoldsAny(std::string_view message, std::span<const std::string_view> marks) {
  return std::ranges::any_of(marks, [&](std::string_view mark) { return ContainsText(message, mark); });
}

SqlError Classified(const std::string& message, std::string_view state, int code) {
  if (state.starts_with("08") || state.starts_with("57P") || HoldsAny(message, kLostMarks)) {
    return SqlError(message, SqlError::Cause::LostInFlight, code);
  }
  const bool duplicate = state == "23505" || (state == "23000" && HoldsAny(message, kDuplicateMarks));
  return SqlError(message, duplicate ? SqlError::Cause::DuplicateKey : SqlError::Cause::Refused, code);
}

/// `list` is SQLDataSources or SQLDrivers.
StringList ListNames(const OdbcHandle& environment, decltype(&SQLDrivers) list) {
  StringList names;
  std::array<SQLCHAR, 1024> name{};
  std::array<SQLCHAR, 1024> details{};
  SQLSMALLINT size = 0;
  for (SQLUSMALLINT step = SQL_FETCH_FIRST; SQL_SUCCEEDED(
           list(environment.get(), step, name.data(), name.size(), &size, details.data(), details.size(), &size));
       step = SQL_FETCH_NEXT) {
    names.emplace_back(reinterpret_cast<const char*>(name.data()));
  }
  return names;
}

}  // namespace

WideText ToWide(std::string_view text) {
  WideText wide;
  wide.reserve(text.size() + 1);
  for (const char32_t c : DecodeUtf8(text)) {
    if (c >= kFirstPaired) wide.push_back(kHighSurrogate + ((c - kFirstPaired) >> 10));
    wide.push_back(c >= kFirstPaired ? kLowSurrogate + (c & 0x3FF) : c);
  }
  return wide;
}

std::string FromWide(const SQLWCHAR* text, std::size_t size) {
  std::u32string characters;
  for (std::size_t i = 0; i < size; ++i) {
    char32_t c = text[i];
    if ((c & 0xFC00) == kHighSurrogate && i + 1 < size) c = kFirstPaired + ((c & 0x3FF) << 10) + (text[++i] & 0x3FF);
    characters += c;
  }
  return EncodeUtf8(characters);
}

OdbcHandle::OdbcHandle() : type_(SQL_HANDLE_ENV) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(type_, SQL_NULL_HANDLE, &handle_))) throw SqlError("ODBC cannot be started");
  SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, OdbcAttribute(SQL_OV_ODBC3), 0);
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, const OdbcHandle& parent) : type_(type) {
  parent.Check(SQLAllocHandle(type, parent.get(), &handle_));
}

OdbcHandle::~OdbcHandle() {
  if (type_ == SQL_HANDLE_DBC) {
    // An open transaction would keep the connection from closing, or be committed by it.
    SQLEndTran(type_, handle_, SQL_ROLLBACK);
    SQLDisconnect(handle_);
  }
  SQLFreeHandle(type_, handle_);
}

bool OdbcHandle::Check(SQLRETURN status) const {
  if (SQL_SUCCEEDED(status) || status == SQL_NO_DATA) return status != SQL_NO_DATA;
  std::array<SQLWCHAR, 6> state{};
  std::array<SQLWCHAR, 2048> text{};
  SQLINTEGER code = 0;
  SQLSMALLINT size = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRecW(type_, handle_, 1, state.data(), &code, text.data(), text.size(), &size))) {
    throw OdbcError(SqlError("The ODBC driver failed without a message"), "");
  }
  const std::string message = Trim(FromWide(text.data(), std::ranges::find(text, 0) - text.begin()));
  const std::string state_text = FromWide(state.data(), 5);
  throw OdbcError(Classified(message, state_text, code), state_text);
}

OdbcSetup InstalledOdbcSetup() {
  const OdbcHandle environment;
  return {ListNames(environment, SQLDataSources), ListNames(environment, SQLDrivers)};
}

}  // namespace rvx
