#pragma once

// Real databases for tests and benchmarks. Link rvx_support_databases, and name the CTest fixture `databases`.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/sql_connect.h"
#include "support/temp_folder.h"

namespace rvx::test {

class DatabaseServer;

/// Odbc is a PostgreSQL database reached through its ODBC driver.
enum class Engine { Postgres, MariaDb, Sqlite, Odbc };
/// The enumerator's name, which also names a parameterised test.
std::ostream& operator<<(std::ostream& out, Engine engine);

/// A new empty database, dropped with its owner. On a server it belongs to a new user of the same name, who logs in
/// with a password.
class TestDatabase {
 public:
  static constexpr std::string_view kPassword = "s3cret;Pw";

  /// On the run's shared server, or on one of this process when the fixture is not running. The embedded database
  /// is the file TallowAccessDSN.db in `folder`, or in a folder of its own.
  explicit TestDatabase(Engine engine, const std::filesystem::path& folder = {});
  /// On a private server, which must outlive it.
  explicit TestDatabase(DatabaseServer& server);
  ~TestDatabase();

  Engine engine() const { return engine_; }
  /// Of the database and of its user. With Engine::Odbc it is a registered data source too.
  const std::string& name() const { return name_; }
  /// "127.0.0.1:port".
  std::string host() const;
  int port() const { return port_; }
  /// The embedded database.
  const std::filesystem::path& file() const { return file_; }

  SqlLogin login() const;
  /// A new connection, which no installed driver factory sees.
  std::unique_ptr<SqlDriver> Connect() const;

  // These use a connection of their own, which survives a restart of the server.
  /// Runs statements that end with ";". One that holds ";" itself stands between "DELIMITER //" and "DELIMITER ;"
  /// lines, or has its body in dollar quotes.
  void Run(std::string_view script);
  /// Each row as its cells joined by "|", with "NULL" for null.
  std::vector<std::string> Rows(std::string_view sql);
  /// The first of those rows; empty when there is none.
  std::string Value(std::string_view sql);

  /// Makes the server end every session of this database's user, and waits until they are gone.
  void DropConnections();
  void SetPassword(const std::string& password);

 private:
  void CreateOnServer();
  SqlDriver& Own();

  Engine engine_;
  std::string name_;
  std::string password_{kPassword};
  int port_ = 0;
  TempFolder folder_;
  std::filesystem::path file_;
  std::unique_ptr<SqlDriver> own_;
};

/// Each row of `result` as its cells joined by "|", with "NULL" for null.
std::vector<std::string> RowTexts(const SqlResult& result);

}  // namespace rvx::test
