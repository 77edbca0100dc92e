#include "data/all_or_nothing.h"

#include "data/db_manager.h"
#include "foundation/session.h"

namespace rvx {
namespace {

void Begin(TConnection& connection, const TGeneralFunctions& gf) {
  for (;;) {
    try {
      return connection.Sql().Begin();
    } catch (const SqlError& failure) {
      if (!failure.ConnectionLost() || gf.IsService || !gf.ReConnectDB || !connection.ReConnectToDatabase()) throw;
    }
  }
}

}  // namespace

AllOrNothing::AllOrNothing(TDBManager& dbm) {
  if (dbm.gf->RemoteLogin) return;
  if (dbm.Connection == nullptr) throw Exception("There is no connection to the database");
  if (dbm.Connection->InTransaction()) {
    static unsigned long long count = 0;
    savepoint_ = "unit" + std::to_string(++count);
    dbm.Connection->Sql().Savepoint(savepoint_);
  } else {
    Begin(*dbm.Connection, *dbm.gf);
  }
  connection_ = dbm.Connection;
}

AllOrNothing::~AllOrNothing() {
  if (connection_ == nullptr) return;
  try {
    savepoint_.empty() ? connection_->Rollback() : connection_->Sql().RollbackToSavepoint(savepoint_);
  } catch (const Exception&) {
    // The connection or the whole transaction is gone, and our work with it.
  }
}

void AllOrNothing::Commit() {
  if (connection_ == nullptr) return;
  savepoint_.empty() ? connection_->Commit() : connection_->Sql().ReleaseSavepoint(savepoint_);
  connection_ = nullptr;
}

}  // namespace rvx
