#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/sql/adapters/adapters.h"
#include "platform/sql/adapters/basic_driver.h"
#include "platform/sql/adapters/odbc_statement.h"

namespace rvx {
namespace {

using Clock = std::chrono::steady_clock;

/// ODBC hides its socket, so only a round trip shows that the server has hung up. One is spent after such a pause.
constexpr std::chrono::milliseconds kPauseBeforePing{200};

/// Where the databases behind ODBC differ. "{}" is the name of a savepoint; an empty statement is not needed.
struct Product {
  std::string_view name;
  SqlSyntax syntax;
  std::string_view ping;
  std::string_view savepoint;
  std::string_view release;
  std::string_view rollback_to;
  /// Answers 0 when a failure has taken the whole transaction with it.
  std::string_view transaction_count;
};

constexpr Product kProducts[] = {
    // Its transaction starts with the first statement that reads a table, and a savepoint needs one.
    {"SQL Server", SqlSyntax::MsSql, "SELECT 1",
     "IF @@TRANCOUNT = 0 SELECT TOP 0 1 FROM sys.objects; SAVE TRANSACTION {}", "", "ROLLBACK TRANSACTION {}",
     "SELECT @@TRANCOUNT"},
    {"Oracle", SqlSyntax::Oracle, "SELECT 1 FROM dual", "SAVEPOINT {}", "", "ROLLBACK TO SAVEPOINT {}"},
    {"PostgreSQL", SqlSyntax::Standard, "SELECT 1", "SAVEPOINT {}", "RELEASE SAVEPOINT {}", "ROLLBACK TO SAVEPOINT {}"},
    // Any other.
    {"", SqlSyntax::Bracketed, "SELECT 1", "SAVEPOINT {}", "RELEASE SAVEPOINT {}", "ROLLBACK TO SAVEPOINT {}"},
};

class OdbcDriver final : public BasicDriver {
 public:
  explicit OdbcDriver(const std::string& odbc_string);

  void Savepoint(std::string_view name) override { RunOnSavepoint(product_->savepoint, name); }
  void ReleaseSavepoint(std::string_view name) override { RunOnSavepoint(product_->release, name); }
  void RollbackToSavepoint(std::string_view name) override;
  void SetCommandTimeout(std::chrono::seconds timeout) override { timeout_ = timeout; }

 private:
  SqlResult Send(std::string_view sql, SqlValues values) override;
  StringList SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) override;
  void SendBegin() override;
  void SendCommit() override { EndTransaction(SQL_COMMIT); }
  void SendRollback() override { EndTransaction(SQL_ROLLBACK); }
  void Ping() override { Send(product_->ping, {}); }
  bool HungUp() override { return Clock::now() - last_use_ >= kPauseBeforePing && !IsAlive(); }
  bool TransactionSurvived(const SqlError& error) override;

  void RunOnSavepoint(std::string_view statement, std::string_view name);
  void EndTransaction(SQLSMALLINT outcome);
  void SetAutocommit(SQLULEN mode);
  void Exchange(const std::function<void()>& calls);

  OdbcHandle environment_;
  OdbcHandle connection_{SQL_HANDLE_DBC, environment_};
  const Product* product_ = nullptr;
  std::chrono::seconds timeout_{0};
  Clock::time_point last_use_ = Clock::now();
  /// Whether the open transaction has anything to lose.
  bool has_run_statement_ = false;
};

OdbcDriver::OdbcDriver(const std::string& odbc_string) {
  SQLSetConnectAttr(connection_.get(), SQL_ATTR_LOGIN_TIMEOUT, OdbcAttribute(kSqlConnectTimeout.count()), 0);
  WideText text = ToWide(odbc_string);
  text.push_back(0);
  try {
    connection_.Check(
        SQLDriverConnectW(connection_.get(), nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  } catch (const SqlError& error) {
    throw SqlError(error.what(), SqlError::Cause::NotConnected, error.code());
  }
  std::array<char, 256> name{};
  SQLGetInfo(connection_.get(), SQL_DBMS_NAME, name.data(), name.size() - 1, nullptr);
  product_ =
      std::ranges::find_if(kProducts, [&](const Product& product) { return Contains(name.data(), product.name); });
}

/// Runs calls that reach the server, and finds out whether their failure has cost the connection.
void OdbcDriver::Exchange(const std::function<void()>& calls) {
  try {
    calls();
    last_use_ = Clock::now();
  } catch (const OdbcError& error) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    SQLGetConnectAttr(connection_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    if (!error.ConnectionLost() && dead == SQL_CD_FALSE) throw;
    throw LostConnection(error.what(), SqlError::Cause::LostInFlight, error.code());
  }
}

// Drivers send a statement with its values in one round trip and servers keep its plan, so nothing is prepared here.
SqlResult OdbcDriver::Send(std::string_view sql, SqlValues values) {
  const std::string text = WithPlaceholders(sql, product_->syntax, values.size());
  SqlResult result;
  Exchange([&] {
    OdbcStatement statement(connection_, timeout_);
    for (const SqlValue& value : values) statement.BindInput(value);
    result = statement.Execute(text);
  });
  if (result.columns.empty()) has_run_statement_ = true;
  return result;
}

StringList OdbcDriver::SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) {
  StringList outputs;
  Exchange([&] {
    OdbcStatement statement(connection_, timeout_);
    for (const std::string& input : inputs) statement.BindInput(SqlValue::Text(input));
    for (std::size_t i = 0; i < output_count; ++i) statement.BindOutput();
    statement.Execute(fmt::format("{{call {}({})}}", name, Join(StringList(inputs.size() + output_count, "?"), ", ")));
    outputs = statement.Outputs();
  });
  has_run_statement_ = true;
  return outputs;
}

void OdbcDriver::SetAutocommit(SQLULEN mode) {
  Exchange(
      [&] { connection_.Check(SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT, OdbcAttribute(mode), 0)); });
}

void OdbcDriver::SendBegin() {
  SetAutocommit(SQL_AUTOCOMMIT_OFF);
  has_run_statement_ = false;
}

void OdbcDriver::EndTransaction(SQLSMALLINT outcome) {
  try {
    Exchange([&] { connection_.Check(SQLEndTran(SQL_HANDLE_DBC, connection_.get(), outcome)); });
  } catch (const OdbcError& error) {
    // Whatever the driver's state says, a commit that failed must not be tried again on what is left.
    throw OdbcError(error, "40000");
  }
  SetAutocommit(SQL_AUTOCOMMIT_ON);
}

bool OdbcDriver::TransactionSurvived(const SqlError& error) {
  const auto* odbc_error = dynamic_cast<const OdbcError*>(&error);
  if (odbc_error != nullptr && odbc_error->state().starts_with("40")) return false;
  if (!has_run_statement_ || product_->transaction_count.empty()) return true;
  return FirstRow(Send(product_->transaction_count, {})) != StringList{"0"};
}

void OdbcDriver::RunOnSavepoint(std::string_view statement, std::string_view name) {
  if (!statement.empty()) Execute(ReplaceAll(statement, "{}", CheckedName(name)));
}

void OdbcDriver::RollbackToSavepoint(std::string_view name) {
  RunOnSavepoint(product_->rollback_to, name);
  ReleaseSavepoint(name);
}

}  // namespace

std::unique_ptr<SqlDriver> ConnectOdbc(const std::string& odbc_string) {
  return std::make_unique<OdbcDriver>(odbc_string);
}

}  // namespace rvx
