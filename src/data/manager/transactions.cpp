#include "data/manager/dialects.h"
#include "data/manager/steps.h"

namespace rvx {
namespace {

/// On PostgreSQL over "dbx" every statement commits on its own, and callers rely on that.
bool HasTransactions(const TConnection& connection) {
  return connection.Driver == "ado" || (connection.Driver == "dbx" && connection.DbType != "postgre");
}

}  // namespace

void TDBManager::StartTransaction(std::string_view ConnectionName) {
  Connection = Connect.GetConnectionRecord(ConnectionName);
  if (Connection == nullptr) throw Exception(ErrorStr = "Invalid project name in StartTransaction.");
  for (bool again = HasTransactions(*Connection); again;) {
    try {
      return Connection->Sql().Begin();
    } catch (const Exception& failure) {
      LogFailure(*this, "StartTransaction", failure.what());
      const auto* error = dynamic_cast<const SqlError*>(&failure);
      again = error != nullptr && error->ConnectionLost() && !gf->IsService && Connection->ReConnectToDatabase();
    }
  }
}

void TDBManager::Commit(std::string_view Connectionname) {
  Connection = Connect.GetConnectionRecord(Connectionname);
  try {
    if (Connection == nullptr) throw Exception(ErrorStr = "Invalid project name in DbAccess.SetProjectName.");
    if (HasTransactions(*Connection)) Connection->Commit();
  } catch (const Exception& failure) {
    LogFailure(*this, "Commit", failure.what());
    if (Connection != nullptr) LogFailure(*this, "Commit", InTransaction() ? "-1" : "0");
    throw;
  }
}

void TDBManager::RollBack(std::string_view ConnectionName) {
  Connection = Connect.GetConnectionRecord(ConnectionName);
  if (InTransaction()) Connection->Rollback();
}

bool TDBManager::InTransaction() const {
  return Connection != nullptr && HasTransactions(*Connection) && Connection->InTransaction();
}

TDateTime TDBManager::GetServerDateTime() {
  if (gf->RemoteLogin) return Now();
  const Dialect* dialect = Connection != nullptr ? FindDialect(Connection->DbType) : nullptr;
  if (dialect == nullptr) throw Exception("There is no connection to the database");
  TXDS query("wdt", Connection, *gf);
  query.SetBuffered(true);
  query.CDS->SetCommandText(dialect->server_time);
  return Persistently(*this, "GetServerDateTime", 10, [&] {
    query.open();
    return query.CDS->FieldByName("sdt").AsDateTime();
  });
}

}  // namespace rvx
