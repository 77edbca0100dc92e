#include "data/manager/dialects.h"

#include <fmt/core.h>

#include <algorithm>

#include "foundation/session.h"

namespace rvx {
namespace {

constexpr const char* kToDate = "to_date(':value','dd/mm/yyyy hh24:mi:ss')";

constexpr Dialect kDialects[] = {
    {"access", "ado", "\"currency\"", "lcase", " for update ", "nvl", nullptr, "dd/mm/yyyy",
     "format(':value', 'dd/mm/yyyy hh:nn:ss')", "Select now() as sdt from dual"},
    {"ms sql", "ado", "\"currency\"", "lower", " with(holdlock,rowlock) ", "isnull",
     "select lval from dual with(nolock)", "mm/dd/yyyy", "CONVERT(VARCHAR(23), ':value', 101)",
     "SELECT GETDATE()as [sdt]"},
    {"oracle", "dbx", "currency", "lower", " for update ", "nvl", "select lpad(' ', 250, ' ') LVAL from dual",
     "dd-mmm-yyyy", kToDate, "Select sysdate as sdt from dual"},
    {"mysql", "dbx", "currency", "lower", " for update ", "ifnull", nullptr, "YYYY-MM-DD",
     "date_format(':value', '%Y-%m-%d %T')", "Select sysdate() as sdt "},
    {"postgre", "dbx", "currency", "lower", " for update ", nullptr, nullptr, "dd/mm/yyyy", kToDate,
     "Select now() as sdt "},
};

void StoreCommon(const Dialect& dialect, TGeneralFunctions& gf) {
  gf.SQLLower = dialect.SQLLower;
  gf.forupdate = dialect.forupdate;
  if (dialect.SqlNull != nullptr) gf.SqlNull = dialect.SqlNull;
  if (dialect.nullcds != nullptr) gf.nullcds = dialect.nullcds;
}

}  // namespace

const Dialect* FindDialect(std::string_view kind) {
  const Dialect* found = std::ranges::find(kDialects, kind == "mariadb" ? "mysql" : kind, &Dialect::kind);
  return found == std::end(kDialects) ? nullptr : found;
}

void StoreDialect(const Dialect& dialect, TGeneralFunctions& gf) {
  StoreCommon(dialect, gf);
  gf.currencytable = dialect.currencytable;
  gf.dbdateformat = dialect.dbdateformat;
  gf.DbDateString = dialect.DbDateString;
  if (dialect.kind == "mysql") gf.nullcds = fmt::format("select '{:101}' as lval from dual", "");
  if (const std::string format = gf.GetRegistry("oradatestring"); dialect.kind == "oracle" && !format.empty()) {
    gf.DbDateString = "to_date(':value'," + QuotedStr(format) + ")";
  }
}

void StoreRemoteDialect(TGeneralFunctions& gf) {
  const Dialect* dialect = FindDialect(gf.remotedbType);
  if (dialect == nullptr || dialect->kind != gf.remotedbType) return;
  StoreCommon(*dialect, gf);
  if (dialect->kind == "mysql") {
    gf.SqlNull = "nvl";
    gf.nullcds = fmt::format("select '{:44}ListVal' LVal from dual", "");
  }
}

}  // namespace rvx
