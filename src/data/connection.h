#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/date_time.h"
#include "platform/sql/sql_driver.h"

namespace rvx {

class TXDS;

/// Re-establishes a lost connection, and answers whether it did.
using TOnReConnectToDatabase = std::function<bool()>;
using TXServerDate = std::function<TDateTime()>;

/// A named connection: its definition, its numbers and, while it is open, its driver.
struct TConnection {
  /// The LastNo of a connection whose row of connectinfo could not be read.
  static constexpr double kUnknownLastNo = -1;

  /// Replaces the driver; null closes the connection. A transaction that was open is lost with the old driver.
  void Attach(std::unique_ptr<SqlDriver> driver);
  bool Connected() const { return driver_ != nullptr; }
  /// Throws while there is no driver, and while a lost transaction has not been ended: what follows a lost part of a
  /// transaction must not take effect on its own.
  SqlDriver& Sql();

  /// True for a lost one too.
  bool InTransaction() const;
  /// Ends the transaction, and throws when it was lost.
  void Commit();
  void Rollback();

  std::string ConnectionName;
  /// The login: a user, and for some kinds a database and a schema, each after a "\".
  std::string ProjectName;
  /// `dbuser` in the case that the settings write it, which names the password file first. ProjectName is lowered.
  std::string DbUser;
  /// "ms sql", "oracle", "mysql", "mariadb", "postgre" or "access". MariaDB reads "mysql" once it is connected.
  std::string DbType;
  /// "dbx" or "ado".
  std::string Driver;
  /// The host, connect identifier or data source.
  std::string DbName;
  /// As stored: scrambled, or plain for the manager tool.
  std::string PWord;
  std::string MsDBverno;
  /// The password of the Oracle login.
  std::string DbPwd;
  /// -1 until one is taken.
  int ConnectNo = -1;
  int SiteNo = 0;
  /// In seconds; 0 for none.
  int dbtimeout = 0;
  /// The running number of the next record id.
  double LastNo = 0;
  TOnReConnectToDatabase ReConnectToDatabase;
  TXServerDate ServerDateTime;

  /// The datasets on this connection. Each shares the set, so that it can leave it after the connection has gone.
  std::shared_ptr<std::set<TXDS*>> datasets = std::make_shared<std::set<TXDS*>>();

 private:
  std::unique_ptr<SqlDriver> driver_;
  bool transaction_lost_ = false;
};

}  // namespace rvx
