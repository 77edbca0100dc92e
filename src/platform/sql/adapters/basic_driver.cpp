#include "platform/sql/adapters/basic_driver.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

#include "platform/numbers.h"

namespace rvx {
namespace {

void CheckText(std::string_view sql) {
  // A client library would run just the part before it.
  if (sql.find('\0') != std::string_view::npos) throw SqlError("The statement holds a null character");
}

}  // namespace

void BasicDriver::Guarded(const std::function<void()>& send) {
  lost_ = lost_ || HungUp();
  if (lost_) throw LostConnection("the server has closed it", SqlError::Cause::NotConnected);
  if (transaction_ == Transaction::Discarded) throw SqlError("The database has rolled the transaction back");
  try {
    send();
  } catch (const SqlError& error) {
    lost_ = error.ConnectionLost();
    if (!lost_ && InTransaction()) {
      // It stays discarded when the question fails too.
      transaction_ = Transaction::Discarded;
      if (TransactionSurvived(error)) transaction_ = Transaction::Open;
    }
    throw;
  }
}

SqlResult BasicDriver::Run(std::string_view sql, SqlValues values) {
  CheckText(sql);
  SqlResult result;
  Guarded([&] { result = Send(sql, values); });
  return result;
}

SqlResult BasicDriver::RunReadOnly(std::string_view sql, SqlValues values) {
  CheckText(sql);
  if (!HasReadOnlyTransactions()) throw SqlError("The database has no read-only transactions");
  if (InTransaction()) throw SqlError("A transaction is already active");
  SqlResult result;
  Guarded([&] { result = InReadOnly([&] { return SendAlone(sql, values); }); });
  return result;
}

SqlResult BasicDriver::InReadOnly(const std::function<SqlResult()>& send) {
  Send(ReadOnlyBegin(), {});
  try {
    SqlResult result = send();
    Send("COMMIT", {});
    return result;
  } catch (const SqlError& error) {
    if (!error.ConnectionLost()) Send("ROLLBACK", {});
    throw;
  }
}

StringList BasicDriver::CallProcedure(std::string_view name, const StringList& inputs, std::size_t output_count) {
  StringList outputs;
  Guarded([&] { outputs = SendCall(CheckedName(name), inputs, output_count); });
  if (outputs.size() < output_count) throw SqlError(fmt::format("{} has fewer than {} outputs", name, output_count));
  outputs.resize(output_count);
  return outputs;
}

void BasicDriver::Begin() {
  if (InTransaction()) throw SqlError("A transaction is already active");
  Guarded([&] { SendBegin(); });
  transaction_ = Transaction::Open;
}

void BasicDriver::Commit() {
  if (!InTransaction()) throw SqlError("No transaction is active");
  Guarded([&] { SendCommit(); });
  transaction_ = Transaction::None;
}

void BasicDriver::Rollback() {
  if (!InTransaction()) return;
  transaction_ = Transaction::None;
  try {
    Guarded([&] { SendRollback(); });
  } catch (const SqlError& error) {
    if (error.ConnectionLost()) return;
    // Later statements would join a transaction that nobody is going to commit.
    lost_ = true;
    throw;
  }
}

void BasicDriver::Savepoint(std::string_view name) { Execute("SAVEPOINT " + CheckedName(name)); }

void BasicDriver::ReleaseSavepoint(std::string_view name) { Execute("RELEASE SAVEPOINT " + CheckedName(name)); }

void BasicDriver::RollbackToSavepoint(std::string_view name) {
  Execute("ROLLBACK TO SAVEPOINT " + CheckedName(name));
  ReleaseSavepoint(name);
}

bool BasicDriver::IsAlive() {
  try {
    if (!lost_) Ping();
  } catch (const SqlError& error) {
    lost_ = error.ConnectionLost();
  }
  return !lost_;
}

std::string BasicDriver::WithPlaceholders(std::string_view sql, SqlSyntax syntax, std::size_t value_count) {
  // Without values a colon is the database's business, as in the body of a trigger.
  if (value_count == 0) return std::string(sql);
  std::size_t count = 0;
  std::string text = ReplaceSqlParameters(sql, syntax, [&](std::string_view) {
    ++count;
    return syntax == SqlSyntax::Postgres ? fmt::format(" ${}", count) : "?";
  });
  if (count != value_count) throw SqlError(fmt::format("{} values were given for {} parameters", value_count, count));
  return text;
}

std::string BasicDriver::CheckedName(std::string_view name) {
  const auto allowed = [](char c) { return IsSqlNameCharacter(c) || c == '.' || c == '$'; };
  std::string trimmed = Trim(name);
  if (trimmed.empty() || !std::ranges::all_of(trimmed, allowed)) {
    throw SqlError(fmt::format("\"{}\" is not a valid name", name));
  }
  return trimmed;
}

SqlError LostConnection(std::string_view detail, SqlError::Cause cause, int code) {
  return SqlError("The database connection was lost: " + Trim(detail), cause, code);
}

StringList FirstRow(const SqlResult& result, std::size_t first) {
  StringList cells;
  if (result.RowCount() == 0) return cells;
  for (std::size_t column = first; column < result.columns.size(); ++column) cells.emplace_back(result.Cell(0, column));
  return cells;
}

std::string QualifierOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(name.substr(0, dot == std::string_view::npos ? 0 : dot));
}

std::optional<std::int64_t> WholeNumber(const SqlValue& number) { return TryStrToInt64(number.bytes); }

double RealNumber(const SqlValue& number) { return StrToFloat(number.bytes, InvariantFormatSettings()); }

bool IsReadable(int socket) {
  pollfd watched{.fd = socket, .events = POLLIN};
  return poll(&watched, 1, 0) > 0;
}

void TuneSocket(int socket) {
  const auto set = [&](int level, int option, int value) { setsockopt(socket, level, option, &value, sizeof value); };
  set(SOL_SOCKET, SO_KEEPALIVE, 1);
  set(IPPROTO_TCP, TCP_KEEPIDLE, 60);
  set(IPPROTO_TCP, TCP_KEEPINTVL, 10);
  set(IPPROTO_TCP, TCP_USER_TIMEOUT, 120'000);
  fcntl(socket, F_SETFD, FD_CLOEXEC);
}

}  // namespace rvx
