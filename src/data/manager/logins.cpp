// The connect routine of each kind of database.

#include <fmt/core.h>

#include <algorithm>
#include <chrono>

#include "data/manager/steps.h"
#include "foundation/environment.h"
#include "platform/sql/connection_string.h"
#include "platform/sql/sql_connect.h"
#include "platform/stopwatch.h"

namespace rvx {
namespace {

using Driver = std::unique_ptr<SqlDriver>;

void Require(TDBManager& dbm, const std::string& field, const char* complaint) {
  if (field.empty()) throw Exception(dbm.ErrorStr = complaint);
}

void RequireLoginAndServer(TDBManager& dbm) {
  Require(dbm, dbm.Connection->ProjectName, "Improper Project Name");
  Require(dbm, dbm.Connection->DbName, "Improper Database Name");
}

/// Answers the milliseconds that the login took, too.
std::pair<Driver, int> TimedLogin(TGeneralFunctions& gf, const SqlLogin& login) {
  const Stopwatch watch;
  Driver driver = ConnectSql(login);
  const auto taken = static_cast<int>(watch.Milliseconds());
  gf.dbtimetaken = std::min(gf.dbtimetaken, std::numeric_limits<int>::max() - taken) + taken;
  return {std::move(driver), taken};
}

/// A login written as user\database\schema. Without a database, the one named like the user is meant.
struct Login {
  explicit Login(const std::string& project) {
    const StringList parts = Split(project, "\\");
    user = parts[0];
    database = parts.size() > 1 ? parts[1] : user;
    if (parts.size() > 2) schema = project.substr(user.size() + database.size() + 2);
  }

  std::string user, database, schema;
};

/// The checks and parameters that MySQL, MariaDB and PostgreSQL share.
SqlLogin HostLogin(TDBManager& dbm, const char* driver_name, const std::string& user, const std::string& database) {
  RequireLoginAndServer(dbm);
  TConnection& connection = *dbm.Connection;
  connection.ConnectionName.resize(std::min(connection.ConnectionName.find('\\'), connection.ConnectionName.size()));
  return {driver_name,
          {"User_Name=" + user, "Password=" + FindLoginPassword(dbm, user), "Database=" + database,
           "HostName=" + connection.DbName}};
}

SqlLogin MySqlLogin(TDBManager& dbm) {
  const std::string& project = dbm.Connection->ProjectName;
  const Login named(project);
  SqlLogin login = IsManagerTool(*dbm.gf) ? HostLogin(dbm, "DevartMySQL", project, "")
                                          : HostLogin(dbm, "DevartMySQL", named.user, named.database);
  login.parameters.insert(login.parameters.begin(), "unicode=True");
  return login;
}

Driver MariaDbConnect(TDBManager& dbm) {
  const SqlLogin login = MySqlLogin(dbm);
  try {
    Driver driver = ConnectSql(login);
    dbm.Connection->DbType = "mysql";
    return driver;
  } catch (const Exception& failure) {
    throw Exception(
        fmt::format("Not able to connect specified MariaDB. Please check the connection properties and try again... {}",
                    failure.what()));
  }
}

Driver PostGreConnect(TDBManager& dbm) {
  const Login named(dbm.Connection->ProjectName);
  SqlLogin login = HostLogin(dbm, "DevartPostgreSQL", named.user, named.database);
  if (!named.schema.empty()) login.parameters.insert(login.parameters.begin(), "SchemaName=" + named.schema);
  Driver driver = ConnectSql(login);
  // Taking the connection number sets the path the first time, and a new session has forgotten it.
  if (dbm.Connection->ConnectNo >= 0) SetSearchPath(*driver, *dbm.Connection);
  return driver;
}

std::string ExplainOracleFailure(int code, const std::string& message) {
  if (code == SqlError::kClientLibraryMissing) return "OCI.dll library may be missing from the system path";
  if (code != -1) return message;
  if (message == "DBX Error:  Error Code:  -1") return "OCI.dll not compatible with your oracle client";
  if (Contains(message, "ORA-12154: TNS:could not resolve the connect identifier specified"))
    return "Invalid Host String";
  if (Contains(message, "ORA-01017: invalid username/password; logon denied")) return "Invalid username/password";
  return message;
}

Driver OpenOracle(TDBManager& dbm) {
  RequireLoginAndServer(dbm);
  TConnection& connection = *dbm.Connection;
  TGeneralFunctions& gf = *dbm.gf;
  connection.DbPwd = FindLoginPassword(dbm, connection.ProjectName);
  for (const std::string& line :
       StringList{"Dbx name = " + connection.ConnectionName, "ConnectionName  = oracle", "DriverName  = oracle",
                  "GetDriverFunc  = getSQLDriverORACLE", "LibraryName  = " + gf.exepath + "\\dbxora.dll",
                  "VendorLib  = " + gf.exepath + "\\OCI.dll", "Database  = " + connection.DbName,
                  "User_Name  = " + connection.ProjectName}) {
    gf.DoDebug.Msg(line);
  }
  try {
    auto [driver, taken] = TimedLogin(
        gf, {"oracle",
             {"Database=" + connection.DbName, "User_Name=" + connection.ProjectName, "Password=" + connection.DbPwd}});
    gf.dbconnectiontime = taken;
    return std::move(driver);
  } catch (const SqlError& failure) {
    LogFailure(dbm, "OracleConnect", failure.what());
    dbm.ErrorCode = std::to_string(failure.code());
    throw Exception(ExplainOracleFailure(failure.code(), Trim(failure.what())));
  }
}

Driver OracleConnect(TDBManager& dbm) {
  try {
    return OpenOracle(dbm);
  } catch (const Exception& failure) {
    dbm.ErrorStr = failure.what();
    LogFailure(dbm, "OracleConnect", dbm.ErrorStr);
    dbm.gf->DoDebug.Msg("Error in OracleConnect. Error: " + dbm.ErrorStr);
    throw;
  }
}

std::string MsSqlConnectionString(TDBManager& dbm) {
  const TConnection& connection = *dbm.Connection;
  const bool over_odbc = connection.MsDBverno == "Above 2012";
  const std::string start =
      fmt::format("Provider={};Persist Security Info=False;", over_odbc                        ? "MSDASQL.1"
                                                              : connection.MsDBverno == "2012" ? "SQLNCLI11"
                                                                                               : "SQLNCLI10.1");
  const std::string server = ConnectionStringValue(connection.DbName);
  if (dbm.MsWinAuth && over_odbc) {
    return start + "Extended Properties=" +
           ConnectionStringValue(fmt::format("DSN={};Trusted_Connection=Yes;APP=Enterprise;WSID={};DATABASE=master;",
                                             OdbcStringValue(connection.DbName),
                                             OdbcStringValue(GetLocalSystemName())));
  }
  if (dbm.MsWinAuth)
    return fmt::format("{}Initial Catalog=master;Data Source={}; Integrated Security=SSPI;", start, server);
  const std::string user = ConnectionStringValue(connection.ProjectName);
  return fmt::format("{}User ID={};pwd={};Initial Catalog={};Data Source={}", start, user,
                     ConnectionStringValue(FindLoginPassword(dbm, connection.ProjectName)),
                     IsManagerTool(*dbm.gf) ? "master" : user, server);
}

std::string ExplainMsSqlFailure(const TDBManager& dbm, const std::string& message) {
  if (dbm.MsWinAuth && ContainsText(message, "login failed for user")) {
    return "Current windows user does not have admin privilege. Alternately you may try with DB login credentials, if "
           "you have. Otherwise please contact your administrator.";
  }
  if (dbm.MsWinAuth || !ContainsText(message, "provider")) return message;
  const std::string& version = dbm.Connection->MsDBverno;
  if (version == "2008") return message + " - SQL Server Native Client 10.0 needs to be installed in this system";
  if (version == "2012") return message + " - SQL Server Native Client 11.0 needs to be installed in this system";
  return message + " - ODBC Driver for SQL Server needs to bo installed in this system";
}

Driver MsSqlConnect(TDBManager& dbm) {
  Require(dbm, dbm.Connection->ProjectName, "Improper Project Name");
  dbm.Connection->dbtimeout = 30;
  try {
    return TimedLogin(*dbm.gf, {.connection_string = MsSqlConnectionString(dbm)}).first;
  } catch (const Exception& failure) {
    throw Exception(ExplainMsSqlFailure(dbm, failure.what()));
  }
}

Driver AccessConnect(TDBManager& dbm) {
  Require(dbm, dbm.Connection->ProjectName, "Improper Project Name");
  return ConnectSql(
      {.connection_string = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=TallowAccessDSN"});
}

Driver Open(TDBManager& dbm) {
  const std::string kind = dbm.Connection->DbType;
  if (kind == "access") return AccessConnect(dbm);
  if (kind == "ms sql") return MsSqlConnect(dbm);
  if (kind == "oracle") return OracleConnect(dbm);
  if (kind == "postgre") return PostGreConnect(dbm);
  return kind == "mariadb" ? MariaDbConnect(dbm) : ConnectSql(MySqlLogin(dbm));
}

/// Quoted even when plain: a reserved word such as "user" would fail the statement.
std::string SchemaName(const std::string& name) { return '"' + ReplaceAll(name, "\"", "\"\"") + '"'; }

}  // namespace

void LogIn(TDBManager& dbm) {
  TConnection& connection = *dbm.Connection;
  connection.Attach(nullptr);
  Driver driver = Open(dbm);
  if (connection.dbtimeout != 0) driver->SetCommandTimeout(std::chrono::seconds(connection.dbtimeout));
  connection.Attach(std::move(driver));
}

void SetSearchPath(SqlDriver& driver, const TConnection& connection) {
  const Login named(connection.ProjectName);
  const std::string& second = named.schema.empty() ? named.database : named.schema;
  driver.Execute(fmt::format("SET SEARCH_PATH TO {}{},{}", SchemaName(named.user),
                             second.empty() ? "" : "," + SchemaName(second), SchemaName("public")));
}

}  // namespace rvx
