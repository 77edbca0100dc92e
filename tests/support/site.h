#pragma once

// Sites on real databases. Link rvx_support_site, and name the CTest fixture `databases`.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/db_manager.h"
#include "foundation/session.h"
#include "platform/files.h"
#include "support/database.h"
#include "support/temp_folder.h"

namespace rvx::test {

/// A site that is ready to be connected to: a folder with qrapps.xml, the password file and an empty qrprops.xml,
/// and a new database with the tables of examples/schema.
class Site {
 public:
  /// The name of its connection.
  static constexpr const char* kConnection = "site";

  /// With Odbc it is of the kind "access", which only a Client can reach, and no other process.
  explicit Site(Engine engine, int site_no = 1);
  /// Its folder, and so an SQLite database, lie in `parent`.
  Site(Engine engine, int site_no, const fs::path& parent);
  explicit Site(DatabaseServer& server, int site_no = 1);

  const fs::path& folder() const { return folder_.path(); }
  TestDatabase& database() { return database_; }
  const TestDatabase& database() const { return database_; }
  /// Replaces the children of "props" in the application properties, but for "envvar" with the site number.
  void SetProperties(std::string_view xml);

 private:
  void Prepare();

  TempFolder folder_;
  TestDatabase database_;
  int site_no_;
};

/// A session and a manager that are connected to a site. Its folder is the start folder, and the current directory
/// for their lifetime. Several clients may share a site.
class Client {
 public:
  explicit Client(const Site& site);
  ~Client();

  TGeneralFunctions gf;
  TDBManager& dbm() { return *dbm_; }
  /// All that has been logged in the site's folder.
  std::string Log() const;

 private:
  fs::path previous_folder_ = fs::current_path();
  std::optional<ScopedSqlDriverFactory> odbc_source_;
  std::unique_ptr<TDBManager> dbm_;
};

}  // namespace rvx::test
