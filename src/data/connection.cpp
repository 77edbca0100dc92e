#include "data/connection.h"

#include <utility>

namespace rvx {
namespace {

constexpr const char* kTransactionLost = "The transaction was lost with its connection, and nothing of it was stored";

}  // namespace

void TConnection::Attach(std::unique_ptr<SqlDriver> driver) {
  transaction_lost_ = InTransaction();
  driver_ = std::move(driver);
}

SqlDriver& TConnection::Sql() {
  if (!driver_) throw SqlError("There is no connection to the database", SqlError::Cause::NotConnected);
  if (transaction_lost_) throw Exception(kTransactionLost);
  return *driver_;
}

bool TConnection::InTransaction() const { return transaction_lost_ || (driver_ && driver_->InTransaction()); }

void TConnection::Commit() {
  if (std::exchange(transaction_lost_, false)) throw Exception(kTransactionLost);
  Sql().Commit();
}

void TConnection::Rollback() {
  transaction_lost_ = false;
  if (driver_) driver_->Rollback();
}

}  // namespace rvx
