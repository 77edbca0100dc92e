#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sql/sql_driver.h"
#include "platform/sql/sql_scanner.h"

namespace rvx {

using SqlValues = std::span<const SqlValue>;

/// What the adapters share: a lost connection stays lost, and once the database has discarded a transaction nothing
/// more runs until it is rolled back, so that its second half cannot be stored without the first.
class BasicDriver : public SqlDriver {
 public:
  StringList CallProcedure(std::string_view name, const StringList& inputs, std::size_t output_count) final;

  void Begin() final;
  void Commit() final;
  void Rollback() final;
  bool InTransaction() const final { return transaction_ != Transaction::None; }

  void Savepoint(std::string_view name) override;
  void ReleaseSavepoint(std::string_view name) override;
  void RollbackToSavepoint(std::string_view name) override;

  bool IsAlive() final;
  bool HasReadOnlyTransactions() const final { return !ReadOnlyBegin().empty(); }

 protected:
  virtual SqlResult Send(std::string_view sql, SqlValues values) = 0;
  /// Answers the outputs, or fewer when the procedure has no more. `name` is safe to write into a statement.
  virtual StringList SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) = 0;
  virtual void SendBegin() { Send("BEGIN", {}); }
  virtual void SendCommit() { Send("COMMIT", {}); }
  virtual void SendRollback() { Send("ROLLBACK", {}); }
  virtual void Ping() { Send("SELECT 1", {}); }
  /// The statement that begins a transaction in which the server refuses every write; empty where there is none.
  virtual std::string_view ReadOnlyBegin() const { return {}; }
  /// Sends `sql` as one statement only, where the server can be made to refuse a second one that its text holds.
  virtual SqlResult SendAlone(std::string_view sql, SqlValues values) { return Send(sql, values); }
  /// Answers what `send` answers, sent inside a read-only transaction, which it ends.
  SqlResult InReadOnly(const std::function<SqlResult()>& send);

  /// True when the server has hung up since the last statement. Asked before each one, so it must be cheap.
  virtual bool HungUp() = 0;
  /// Whether the open transaction is still there after `error`.
  virtual bool TransactionSurvived(const SqlError& error) = 0;

  /// `sql` with each parameter replaced by "?", or by "$1", "$2"... on PostgreSQL. Throws unless each has its value.
  static std::string WithPlaceholders(std::string_view sql, SqlSyntax syntax, std::size_t value_count);
  /// `name`, which must be a plain identifier, or several joined by dots.
  static std::string CheckedName(std::string_view name);

 private:
  enum class Transaction { None, Open, Discarded };

  SqlResult Run(std::string_view sql, SqlValues values) final;
  SqlResult RunReadOnly(std::string_view sql, SqlValues values) final;
  void Guarded(const std::function<void()>& send);

  Transaction transaction_ = Transaction::None;
  bool lost_ = false;
};

/// A failure of a broken connection, whatever the client library calls it.
SqlError LostConnection(std::string_view detail, SqlError::Cause cause, int code = 0);

/// The cells of the first row, from the column `first` on.
StringList FirstRow(const SqlResult& result, std::size_t first = 0);

/// What stands before the last dot of a name; empty when there is none.
std::string QualifierOf(std::string_view name);

/// For a number that is whole and fits.
std::optional<std::int64_t> WholeNumber(const SqlValue& number);
double RealNumber(const SqlValue& number);

bool IsReadable(int socket);
/// Makes the kernel give up a peer that has vanished within about two minutes, and keeps the socket from children.
void TuneSocket(int socket);

template <auto Release>
struct Releaser {
  void operator()(auto* handle) const { Release(handle); }
};

/// Owns a handle of a client library.
template <typename Handle, auto Release>
using Owned = std::unique_ptr<Handle, Releaser<Release>>;

}  // namespace rvx
