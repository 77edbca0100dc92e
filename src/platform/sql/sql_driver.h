#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/sql/sql_error.h"
#include "platform/sql/sql_result.h"
#include "platform/sql/sql_value.h"
#include "platform/strings.h"

namespace rvx {

/// One open connection to a database, for one thread. Operations throw SqlError. Outside a transaction each statement
/// commits on its own. A connection that was lost stays lost, and destroying one rolls its transaction back.
class SqlDriver {
 public:
  SqlDriver() = default;
  SqlDriver(const SqlDriver&) = delete;
  SqlDriver& operator=(const SqlDriver&) = delete;
  virtual ~SqlDriver() = default;

  /// Runs one statement and fetches all its rows. `values` has one value for each mention of a ":name" parameter, in
  /// the order of FindSqlParameters. A statement that keeps coming back is prepared once, where that pays.
  SqlResult Execute(std::string_view sql, std::span<const SqlValue> values = {}) { return Run(sql, values); }

  /// True where ExecuteReadOnly can be called: inside a read-only transaction the server refuses every write, those of
  /// a function, an operator, a cast, a check or a sequence included.
  virtual bool HasReadOnlyTransactions() const { return false; }
  /// Runs one statement as Execute does, but inside a read-only transaction that ends once the answer is read. Throws
  /// inside a transaction, and where there is none of that kind. A statement that would write fails with
  /// SqlError::Cause::WouldWrite and the server's words, and nothing of it stays.
  SqlResult ExecuteReadOnly(std::string_view sql, std::span<const SqlValue> values = {}) {
    return RunReadOnly(sql, values);
  }

  /// Calls a stored procedure whose first parameters take `inputs`, and answers the values of the `output_count`
  /// parameters that follow them, empty for null. A return value is not counted as a parameter.
  virtual StringList CallProcedure(std::string_view name, const StringList& inputs, std::size_t output_count) = 0;

  /// Transactions do not nest: Begin throws inside one, as Commit does outside one.
  virtual void Begin() = 0;
  /// Never returns for work that the database has discarded. After a failure the transaction awaits Rollback.
  virtual void Commit() = 0;
  /// Does nothing outside a transaction. It also ends, without a failure, one that died with its connection.
  virtual void Rollback() = 0;
  /// From Begin until Commit or Rollback, even when the connection is lost in between.
  virtual bool InTransaction() const = 0;

  /// Marks a point inside a transaction. `name` is a plain identifier.
  virtual void Savepoint(std::string_view name) = 0;
  /// Each of these ends the savepoint: the first keeps the work done since, the second undoes it.
  virtual void ReleaseSavepoint(std::string_view name) = 0;
  virtual void RollbackToSavepoint(std::string_view name) = 0;

  /// Asks the server. Never throws.
  virtual bool IsAlive() = 0;
  /// The limit for each later statement over ODBC, and for each wait for a lock of the embedded database; 0 for none.
  virtual void SetCommandTimeout(std::chrono::seconds /*timeout*/) {}

 private:
  virtual SqlResult Run(std::string_view sql, std::span<const SqlValue> values) = 0;
  virtual SqlResult RunReadOnly(std::string_view sql, std::span<const SqlValue> values) = 0;
};

}  // namespace rvx
