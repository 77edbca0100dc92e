#include <errmsg.h>
#include <fmt/format.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>

#include "platform/numbers.h"
#include "platform/sql/adapters/adapters.h"
#include "platform/sql/adapters/basic_driver.h"
#include "platform/sql/adapters/mariadb_result.h"
#include "platform/sql/statement_effect.h"

namespace rvx {
namespace {

using Statement = Owned<MYSQL_STMT, mysql_stmt_close>;

/// The server limits the prepared statements of all its sessions together.
constexpr std::size_t kMostPreparedStatements = 64;

// The session keeps the server's modes but these. SqlLiteral counts on "\" being an escape, and what tells a read from
// a write reads "..." as a literal. Each of the combined modes after ANSI_QUOTES turns it on again when it is set.
constexpr std::string_view kModesTurnedOff[] = {
    "NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "ANSI", "DB2", "MAXDB", "MSSQL", "ORACLE", "POSTGRESQL"};

std::string SessionSettings() {
  // The modes are a list with commas, in which one name may be part of another.
  std::string modes = "CONCAT(',', @@sql_mode, ',')";
  for (const std::string_view mode : kModesTurnedOff) modes = fmt::format("REPLACE({}, ',{},', ',')", modes, mode);
  return fmt::format("SET autocommit = 1, sql_mode = TRIM(BOTH ',' FROM {})", modes);
}

// The server hangs up after a packet that is too large, but that failure has a cause of its own: sent again on a new
// connection, the statement would fail once more. The next statement finds the connection closed.
constexpr int kLostCodes[] = {
    CR_SERVER_GONE_ERROR, CR_SERVER_LOST,     CR_SERVER_LOST_EXTENDED, CR_SSL_CONNECTION_ERROR, CR_ERR_NET_READ,
    CR_ERR_NET_WRITE,     ER_SERVER_SHUTDOWN, ER_CONNECTION_KILLED,    ER_NET_READ_ERROR,       ER_NET_ERROR_ON_WRITE};

SqlError Failure(unsigned number, const char* message, SqlError::Cause if_lost) {
  const int code = static_cast<int>(number);
  if (std::ranges::count(kLostCodes, code) > 0) return LostConnection(message, if_lost, code);
  const bool duplicate = code == ER_DUP_ENTRY || code == ER_DUP_KEY || code == ER_DUP_ENTRY_WITH_KEY_NAME;
  return SqlError(message,
                  duplicate                                          ? SqlError::Cause::DuplicateKey
                  : code == ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION ? SqlError::Cause::WouldWrite
                                                                     : SqlError::Cause::Refused,
                  code);
}

/// Of a statement that the server may have run, and that it was not safe to send again.
SqlError MayHaveRun(const SqlError& error) {
  return SqlError(fmt::format("A table changed under the statement, whose answer could not be read. The statement "
                              "may have run, so it was not sent again: {}",
                              error.what()),
                  SqlError::Cause::Refused, error.code());
}

SqlError Failure(MYSQL* connection) {
  return Failure(mysql_errno(connection), mysql_error(connection), SqlError::Cause::LostInFlight);
}

SqlError Failure(MYSQL_STMT* statement, SqlError::Cause if_lost = SqlError::Cause::LostInFlight) {
  return Failure(mysql_stmt_errno(statement), mysql_stmt_error(statement), if_lost);
}

/// Holds a number while it is bound.
struct NumberBuffer {
  std::int64_t whole = 0;
  double real = 0;
};

/// An upper bound of the bytes of the packet that executes a prepared statement with `values`.
std::size_t ExecutePacketSize(SqlValues values) {
  // The command, the statement's id, flags, the count of iterations, the null bitmap and the types; then each value
  // with its length.
  constexpr std::size_t kHead = 11;
  constexpr std::size_t kPerValue = 2 + 9;
  std::size_t size = kHead + (values.size() + 7) / 8 + 1;
  for (const SqlValue& value : values) size += kPerValue + value.bytes.size();
  return size;
}

MYSQL_BIND Binding(const SqlValue& value, NumberBuffer& number) {
  if (value.kind == SqlValue::Kind::Null) return {.buffer_type = MYSQL_TYPE_NULL};
  if (value.kind != SqlValue::Kind::Number) {
    return {.buffer = const_cast<char*>(value.bytes.data()),
            .buffer_length = value.bytes.size(),
            .buffer_type = value.kind == SqlValue::Kind::Binary ? MYSQL_TYPE_LONG_BLOB : MYSQL_TYPE_STRING};
  }
  if (const auto whole = WholeNumber(value)) {
    number.whole = *whole;
    return {.buffer = &number.whole, .buffer_type = MYSQL_TYPE_LONGLONG};
  }
  number.real = RealNumber(value);
  return {.buffer = &number.real, .buffer_type = MYSQL_TYPE_DOUBLE};
}

// The text protocol and the one of prepared statements, under common names.
unsigned FieldCount(MYSQL* connection) { return mysql_field_count(connection); }
unsigned FieldCount(MYSQL_STMT* statement) { return mysql_stmt_field_count(statement); }
auto AffectedRows(MYSQL* connection) { return mysql_affected_rows(connection); }
auto AffectedRows(MYSQL_STMT* statement) { return mysql_stmt_affected_rows(statement); }
int NextResult(MYSQL* connection) { return mysql_next_result(connection); }
int NextResult(MYSQL_STMT* statement) {
  return mysql_stmt_more_results(statement) != 0 ? mysql_stmt_next_result(statement) : -1;
}

/// The first answer to a statement. A procedure may send more, which must be read too.
SqlResult ReadAnswers(auto* source) {
  std::optional<SqlResult> first;
  int next = 0;
  for (; next == 0; next = NextResult(source)) {
    SqlResult result;
    if (FieldCount(source) == 0) {
      result.rows_affected = static_cast<std::int64_t>(AffectedRows(source));
    } else if (!ReadMariaDbRows(source, result)) {
      throw Failure(source);
    }
    if (!first) first = std::move(result);
  }
  if (next > 0) throw Failure(source);
  return std::move(*first);
}

class MariaDbDriver final : public BasicDriver {
 public:
  explicit MariaDbDriver(const ServerLogin& login);

 private:
  SqlResult Send(std::string_view sql, SqlValues values) override;
  StringList SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) override;
  // After START TRANSACTION, the statements that follow a table change would each commit on their own.
  void SendBegin() override { Send("SET autocommit = 0", {}); }
  // Going back to autocommit commits.
  void SendCommit() override { Send("SET autocommit = 1", {}); }
  void SendRollback() override;
  // An idle server has nothing to say but goodbye.
  bool HungUp() override { return IsReadable(static_cast<int>(mysql_get_socket(handle()))); }
  bool TransactionSurvived(const SqlError& error) override;

  std::string_view ReadOnlyBegin() const override { return "START TRANSACTION READ ONLY"; }

  SqlResult SendBound(const std::string& sql, SqlValues values);
  SqlResult SendBoundAgain(const std::string& sql, SqlValues values, const SqlError& error);
  /// Sent, the packet would make the server hang up without a word on the cause.
  void CheckPacketSize(std::size_t size) const;
  Statement TakePrepared(const std::string& sql);
  MYSQL* handle() const { return connection_.get(); }

  Owned<MYSQL, mysql_close> connection_{mysql_init(nullptr)};
  std::unordered_map<std::string, Statement> prepared_;
  /// The server's max_allowed_packet.
  std::size_t largest_packet_ = std::numeric_limits<std::size_t>::max();
};

MariaDbDriver::MariaDbDriver(const ServerLogin& login) {
  if (!connection_) throw std::bad_alloc();
  const auto set = [&](mysql_option option, unsigned value) { mysql_options(handle(), option, &value); };
  set(MYSQL_OPT_CONNECT_TIMEOUT, kSqlConnectTimeout.count());
  set(MYSQL_OPT_LOCAL_INFILE, 0);
  // "localhost" would otherwise mean the local socket, whatever the port.
  if (login.port != 0) set(MYSQL_OPT_PROTOCOL, MYSQL_PROTOCOL_TCP);
  mysql_options(handle(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (mysql_real_connect(handle(), login.host.c_str(), login.user.c_str(), login.password.c_str(),
                         login.database.empty() ? nullptr : login.database.c_str(), login.port, nullptr,
                         CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS) == nullptr) {
    throw SqlError(mysql_error(handle()), SqlError::Cause::NotConnected, static_cast<int>(mysql_errno(handle())));
  }
  TuneSocket(static_cast<int>(mysql_get_socket(handle())));
  Execute(SessionSettings());
  const auto largest = TryStrToInt64(Execute("SELECT @@max_allowed_packet").Cell(0, 0));
  if (largest && *largest > 0) largest_packet_ = static_cast<std::size_t>(*largest);
}

void MariaDbDriver::CheckPacketSize(std::size_t size) const {
  if (size <= largest_packet_) return;
  throw SqlError(
      fmt::format("The statement is too large for the database: it takes {} bytes, and the server's "
                  "max_allowed_packet allows {}",
                  size, largest_packet_));
}

SqlResult MariaDbDriver::Send(std::string_view sql, SqlValues values) {
  const std::string text = WithPlaceholders(sql, SqlSyntax::MySql, values.size());
  if (values.empty()) {
    CheckPacketSize(1 + text.size());
    if (mysql_real_query(handle(), text.data(), text.size()) != 0) throw Failure(handle());
    return ReadAnswers(handle());
  }
  try {
    return SendBound(text, values);
  } catch (const SqlError& error) {
    if (error.code() != CR_NEW_STMT_METADATA) throw;
    return SendBoundAgain(text, values, error);
  }
}

/// The columns of the answer have changed since the statement was prepared, which the client library finds out only
/// after the server has run it. The statement is closed by now, and is prepared anew. Inside the caller's
/// transaction it is not sent again, for the read-only one would commit that.
SqlResult MariaDbDriver::SendBoundAgain(const std::string& sql, SqlValues values, const SqlError& error) {
  if (InTransaction() || EffectOf(sql, "mysql", Guard::ReadOnly) == Effect::Writes) throw MayHaveRun(error);
  try {
    return InReadOnly([&] { return SendBound(sql, values); });
  } catch (const SqlError& again) {
    if (again.cause() == SqlError::Cause::WouldWrite || again.code() == CR_NEW_STMT_METADATA) throw MayHaveRun(again);
    throw;
  }
}

/// The statement is kept for the next time only when it succeeds.
SqlResult MariaDbDriver::SendBound(const std::string& sql, SqlValues values) {
  CheckPacketSize(ExecutePacketSize(values));
  Statement statement = TakePrepared(sql);
  if (mysql_stmt_param_count(statement.get()) != values.size()) throw SqlError("A parameter has no value");
  std::vector<NumberBuffer> numbers(values.size());
  std::vector<MYSQL_BIND> bindings;
  for (std::size_t i = 0; i < values.size(); ++i) bindings.push_back(Binding(values[i], numbers[i]));
  if (mysql_stmt_bind_param(statement.get(), bindings.data()) != 0 || mysql_stmt_execute(statement.get()) != 0) {
    throw Failure(statement.get());
  }
  SqlResult result = ReadAnswers(statement.get());
  if (prepared_.size() >= kMostPreparedStatements) prepared_.clear();
  prepared_.emplace(sql, std::move(statement));
  return result;
}

Statement MariaDbDriver::TakePrepared(const std::string& sql) {
  if (auto known = prepared_.extract(sql)) return std::move(known.mapped());
  CheckPacketSize(1 + sql.size());
  Statement statement(mysql_stmt_init(handle()));
  if (!statement) throw std::bad_alloc();
  if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) != 0) {
    throw Failure(statement.get(), SqlError::Cause::NotConnected);
  }
  return statement;
}

/// Every parameter travels in a session variable, which serves for either direction.
StringList MariaDbDriver::SendCall(const std::string& name, const StringList& inputs, std::size_t /*output_count*/) {
  const SqlResult declared = Send(
      "SELECT COUNT(*) FROM information_schema.parameters WHERE routine_type = 'PROCEDURE' "
      "AND specific_name = :name AND specific_schema = COALESCE(NULLIF(:schema, ''), DATABASE())",
      {{SqlValue::Text(name.substr(name.rfind('.') + 1)), SqlValue::Text(QualifierOf(name))}});
  std::vector<SqlValue> values(std::max<std::size_t>(inputs.size(), StrToInt(declared.Cell(0, 0))));
  std::ranges::transform(inputs, values.begin(), SqlValue::Text);
  StringList variables;
  for (std::size_t i = 0; i < values.size(); ++i) variables.push_back(fmt::format("@rvx_parameter{}", i));

  if (!values.empty()) Send("SET " + Join(variables, " = :value, ") + " = :value", values);
  Send(fmt::format("CALL {}({})", name, Join(variables, ", ")), {});
  return values.empty() ? StringList() : FirstRow(Send("SELECT " + Join(variables, ", "), {}), inputs.size());
}

void MariaDbDriver::SendRollback() {
  Send("ROLLBACK", {});
  Send("SET autocommit = 1", {});
}

bool MariaDbDriver::TransactionSurvived(const SqlError& error) {
  if (error.code() != ER_LOCK_WAIT_TIMEOUT)
    return error.code() != ER_LOCK_DEADLOCK && error.code() != ER_LOCK_TABLE_FULL;
  return Send("SELECT @@innodb_rollback_on_timeout", {}).Cell(0, 0) == "0";
}

}  // namespace

std::unique_ptr<SqlDriver> ConnectMariaDb(const ServerLogin& login) { return std::make_unique<MariaDbDriver>(login); }

}  // namespace rvx
