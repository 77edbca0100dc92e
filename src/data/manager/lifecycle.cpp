#include <fmt/core.h>

#include <utility>

#include "data/manager/dialects.h"
#include "data/manager/steps.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

/// Throws with what is wrong with the connection's definition.
const Dialect& DialectOf(const TConnection& connection) {
  const Dialect* dialect = FindDialect(connection.DbType);
  if (dialect != nullptr && dialect->driver == connection.Driver) return *dialect;
  const std::string which = fmt::format("connection \"{}\"", connection.ConnectionName);
  if (connection.DbType.empty() && connection.Driver.empty()) {
    throw Exception(fmt::format("Improper Driver: {} does not define the {}", TPConnect::QRAPPS, which));
  }
  if (dialect == nullptr) throw Exception(fmt::format("The {} has the unknown db \"{}\"", which, connection.DbType));
  throw Exception(fmt::format("Improper Driver: the {} needs the driver \"{}\"", which, dialect->driver));
}

void TraceClosing(const TConnection& connection, TDoDebug& trace) {
  if (connection.Connected()) trace.Msg("Disconnecting...");
  trace.Msg(connection.Connected() ? "Disconnected..." : "Not connected...");
  if (connection.DbType != "oracle") return;
  for (const char* cleared : {"Dbx name = ", "ConnectionName  = ", "DriverName  = ", "GetDriverFunc  = ",
                              "LibraryName  = ", "VendorLib  = "}) {
    trace.Msg(cleared);
  }
}

bool TryReconnect(TDBManager& dbm) {
  CurrentDialogs().SetBusy(true);
  bool connected = true;
  try {
    dbm.ErrorStr.clear();
    LogIn(dbm);
  } catch (const Exception& failure) {
    LogFailure(dbm, "ReConnectToDatabase", failure.what());
    connected = false;
  }
  CurrentDialogs().SetBusy(false);
  return connected;
}

/// Makes a connection the current one for a scope.
class MadeCurrent {
 public:
  MadeCurrent(TDBManager& dbm, TConnection* connection)
      : dbm_(dbm), previous_(std::exchange(dbm.Connection, connection)) {}
  MadeCurrent(const MadeCurrent&) = delete;
  MadeCurrent& operator=(const MadeCurrent&) = delete;
  ~MadeCurrent() { dbm_.Connection = previous_; }

 private:
  TDBManager& dbm_;
  TConnection* previous_;
};

/// A dataset may be on another connection than the current one. Reconnecting the current one for it would never end.
void BindCallbacks(TDBManager& dbm, TConnection* connection) {
  connection->ReConnectToDatabase = [&dbm, connection] {
    const MadeCurrent scope(dbm, connection);
    return dbm.ReConnectToDatabase();
  };
  connection->ServerDateTime = [&dbm, connection] {
    const MadeCurrent scope(dbm, connection);
    return dbm.GetServerDateTime();
  };
}

}  // namespace

TDBManager::TDBManager() : own_gf_(std::make_unique<TGeneralFunctions>()) {
  gf = own_gf_.get();
  Connect.ServerDateTime = [this] { return GetServerDateTime(); };
  Connect.ReConnectToDatabase = [this] { return ReConnectToDatabase(); };
}

TDBManager::~TDBManager() {
  while (!Connect.Connections.empty()) {
    TConnection& connection = *Connect.Connections.front();
    const std::string name = connection.ConnectionName;
    // Ending must not wait for a server that is gone.
    connection.ReConnectToDatabase = [] { return false; };
    CloseConnection(&connection);
    Disconnect(name);
    Connect.RemoveConnection(name);
  }
}

void TDBManager::SetMygf(TGeneralFunctions& session) {
  if (&session != gf) own_gf_.reset();
  gf = &session;
}

bool TDBManager::ConnectToDatabase(std::string_view ConnectionName) {
  gf->dbtimetaken = 0;
  ErrorStr.clear();
  if (ConnectionName.empty()) return false;
  if (gf->exepath.empty()) gf->exepath = fs::current_path();
  if (gf->RemoteLogin) {
    Connect.RemoteConnect(Trim(ConnectionName));
    Connection = Connect.Connection;
    StoreRemoteDialect(*gf);
    return true;
  }
  ConnectLocally(Trim(ConnectionName));
  if (GetServerDT) ServerDateTime = GetServerDateTime();
  const bool has_number = remoteOpen && OpenConnection();
  if (!ErrorStr.empty()) throw Exception(ErrorStr);
  if (SetDefaultValues) SetDefaults(*this);
  return has_number;
}

void TDBManager::ConnectLocally(const std::string& name) {
  if (conXML) Connect.conXML = conXML;
  Connect.AddConnection(name);
  Connection = Connect.Connection;
  BindCallbacks(*this, Connection);
  // A MariaDB record that has been connected before no longer says what it is.
  if (Connection->DbType != "mysql" || gf->dbase != "mariadb" || Connection->ConnectNo < 0)
    gf->dbase = Connection->DbType;
  StoreDialect(DialectOf(*Connection), *gf);
  LogIn(*this);
  if (Connection->DbType == "mysql") ProbeTableNameCase();
}

void TDBManager::ProbeTableNameCase() {
  try {
    const auto probe = BufferedQuery("select @@global.lower_case_table_names as lowercasetablename");
    probe->open();
    gf->lowercase_tablenames = probe->CDS->FieldByName("lowercasetablename").AsString() == "0";
  } catch (const Exception& failure) {
    LogFailure(*this, "SetLowerCaseTableNameValue", failure.what());
  }
}

void TDBManager::Disconnect(std::string_view ConnectionName) {
  const std::string name = Trim(ConnectionName);
  Connection = Connect.GetConnectionRecord(name);
  if (Connection == nullptr) return;
  gf->DoDebug.Msg("Disconnecting from db " + name);
  try {
    if (Connection->Driver == "dbx") TraceClosing(*Connection, gf->DoDebug);
    Connection->Attach(nullptr);
    Connection->Rollback();
    gf->DoDebug.Msg("Successfully disconnected from db " + name);
  } catch (const Exception& failure) {
    gf->DoDebug.Msg(fmt::format("Disconnect error : {}", failure.what()));
  }
}

bool TDBManager::ReConnectToDatabase() {
  if (Connection == nullptr || FindDialect(Connection->DbType) == nullptr) return false;
  while (!TryReconnect(*this)) {
    if (CurrentEventPump().Terminated()) return false;
    if (CurrentDialogs().AskRetry("DataBase Connection lost due to Network problem.")) continue;
    CurrentDialogs().ShowMessage("Please contact Network Administrator.");
    CurrentEventPump().Terminate();
    return false;
  }
  return true;
}

std::unique_ptr<TXDS> TDBManager::GetXDS() {
  return std::make_unique<TXDS>(fmt::format("xds{:.0f}", gf->GenerateNumber()), Connection, *gf);
}

TXDS& TDBManager::GetXDS(std::unique_ptr<TXDS>& x) {
  if (!x) x = GetXDS();
  return *x;
}

TXDS& TDBManager::GetData(std::unique_ptr<TXDS>& x, std::string_view table, std::string_view where) {
  GetXDS(x).close();
  x->SetSqlText(fmt::format("select * from {} where {}", table, where));
  return *x;
}

std::unique_ptr<TXDS> TDBManager::BufferedQuery(std::string_view sql) {
  std::unique_ptr<TXDS> query = GetXDS();
  query->SetBuffered(true);
  query->CDS->SetCommandText(sql);
  return query;
}

void TDBManager::Execute(std::string_view sql) {
  const std::unique_ptr<TXDS> statement = GetXDS();
  statement->SetSqlText(sql);
  statement->execsql();
}

void TDBManager::CloseAllDS() {
  if (Connection == nullptr || Connection->Driver != "dbx") return;
  for (TXDS* dataset : *Connection->datasets) dataset->close();
}

std::string TDBManager::CreateSessionId() const { return gf->username + FormatDateTime("yyyymmddhhnnsszzz", Now()); }

std::pair<int, int> MariaDbVersion(TDBManager& dbm) {
  const auto query = dbm.BufferedQuery(" select substring(version(),1,locate('-',version())-1) as vers ");
  query->SetName("versqry");
  query->open();
  const std::string version = query->CDS->FieldByName("vers").AsString();
  if (!Contains(version, ".")) return {1, 0};
  return {StrToInt(GetNthString(version, 1, '.')), StrToInt(GetNthString(version, 2, '.'))};
}

double TDBManager::GetMariadbVersion() {
  const auto [major, minor] = MariaDbVersion(*this);
  return StrToFloat(fmt::format("{}.{}", major, minor), InvariantFormatSettings());
}

}  // namespace rvx
