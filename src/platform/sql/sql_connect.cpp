#include "platform/sql/sql_connect.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include "platform/sql/adapters/login_route.h"

namespace rvx {
namespace {

SqlDriverFactory& InstalledFactory() {
  static SqlDriverFactory factory = ConnectNativeSql;
  return factory;
}

/// Not every client library guards its writes to a socket that the server has closed.
void IgnoreBrokenPipes() {
  struct sigaction action {};
  if (sigaction(SIGPIPE, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<SqlDriver> ConnectOracle(const ServerLogin& login) {
  const std::string odbc_string = OracleOdbcString(login, InstalledOdbcSetup());
  try {
    return ConnectOdbc(odbc_string);
  } catch (const SqlError& error) {
    // Callers know Oracle's failures by their bare text, without the "[vendor][component]" of ODBC before it.
    const std::string message = error.what();
    const std::size_t start = message.find("ORA-");
    throw SqlError(start == std::string::npos ? message : message.substr(start), error.cause(), -1);
  }
}

std::unique_ptr<SqlDriver> ConnectDataSource(const ConnectionString& settings) {
  if (const auto odbc_string = OdbcStringFor(settings, InstalledOdbcSetup())) return ConnectOdbc(*odbc_string);
  return OpenEmbeddedDatabase(settings["Data Source"] + ".db");
}

}  // namespace

std::unique_ptr<SqlDriver> ConnectSql(const SqlLogin& login) { return InstalledFactory()(login); }

std::unique_ptr<SqlDriver> ConnectNativeSql(const SqlLogin& login) {
  IgnoreBrokenPipes();
  if (login.driver_name.empty()) return ConnectDataSource(ConnectionString(login.connection_string));
  const ServerLogin server = ReadServerLogin(login.parameters);
  if (SameText(login.driver_name, "DevartPostgreSQL")) return ConnectPostgres(server);
  if (SameText(login.driver_name, "DevartMySQL")) return ConnectMariaDb(server);
  if (SameText(login.driver_name, "oracle")) return ConnectOracle(server);
  throw SqlError("Unknown database driver " + login.driver_name);
}

ScopedSqlDriverFactory::ScopedSqlDriverFactory(SqlDriverFactory factory)
    : previous_(std::exchange(InstalledFactory(), std::move(factory))) {}

ScopedSqlDriverFactory::~ScopedSqlDriverFactory() { InstalledFactory() = std::move(previous_); }

}  // namespace rvx
