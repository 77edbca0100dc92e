#pragma once

// The ways into the four adapters. Each throws SqlError when it cannot connect.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sql/sql_driver.h"
#include "platform/strings.h"

namespace rvx {

inline constexpr std::chrono::seconds kSqlConnectTimeout{15};

struct ServerLogin {
  std::string host;
  /// 0 for the usual one.
  int port = 0;
  std::string database;
  std::string user;
  std::string password;
  std::string schema;
};

std::unique_ptr<SqlDriver> ConnectPostgres(const ServerLogin& login);
std::unique_ptr<SqlDriver> ConnectMariaDb(const ServerLogin& login);
std::unique_ptr<SqlDriver> ConnectOdbc(const std::string& odbc_string);
/// A missing file is an error.
std::unique_ptr<SqlDriver> OpenEmbeddedDatabase(const std::filesystem::path& file);

/// The names that the site has registered with the ODBC driver manager.
struct OdbcSetup {
  StringList sources;
  StringList drivers;
};

OdbcSetup InstalledOdbcSetup();

}  // namespace rvx
