#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sql/sql_driver.h"
#include "platform/strings.h"

namespace rvx {

/// Where to connect: either a driver name with its parameters, or a connection string.
struct SqlLogin {
  /// "DevartPostgreSQL", "DevartMySQL" or "oracle", in any case.
  std::string driver_name;
  /// "name=value" lines: HostName (which may be "host:port"), Database, User_Name, Password and SchemaName.
  StringList parameters;
  /// Used when there is no driver name: "Provider=...;Data Source=...;User ID=...;pwd=...;Initial Catalog=...".
  /// The data source is a registered ODBC source, else a SQL Server host. With the provider MSDASQL and no user it
  /// is else the embedded database "<data source>.db" in the current directory, which must exist.
  std::string connection_string;
};

/// Opens a connection, or throws SqlError with the cause in its message.
std::unique_ptr<SqlDriver> ConnectSql(const SqlLogin& login);

using SqlDriverFactory = std::function<std::unique_ptr<SqlDriver>(const SqlLogin&)>;

/// What ConnectSql does unless a factory is installed.
std::unique_ptr<SqlDriver> ConnectNativeSql(const SqlLogin& login);

/// Makes ConnectSql use `factory` for its lifetime.
class ScopedSqlDriverFactory {
 public:
  explicit ScopedSqlDriverFactory(SqlDriverFactory factory);
  ScopedSqlDriverFactory(const ScopedSqlDriverFactory&) = delete;
  ScopedSqlDriverFactory& operator=(const ScopedSqlDriverFactory&) = delete;
  ~ScopedSqlDriverFactory();

 private:
  SqlDriverFactory previous_;
};

}  // namespace rvx
