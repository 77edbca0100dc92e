#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/sql/adapters/access_dialect.h"
#include "platform/sql/adapters/adapters.h"
#include "platform/sql/adapters/basic_driver.h"
#include "platform/sql/adapters/sqlite_result.h"

namespace rvx {
namespace {

using Statement = Owned<sqlite3_stmt, sqlite3_finalize>;

constexpr std::size_t kMostPreparedStatements = 64;
constexpr std::chrono::seconds kLockTimeout{30};

/// The statement refers to `value` until its bindings are cleared.
int Bind(sqlite3_stmt* statement, int index, const SqlValue& value) {
  const std::string& bytes = value.bytes;
  switch (value.kind) {
    case SqlValue::Kind::Null:
      return sqlite3_bind_null(statement, index);
    case SqlValue::Kind::Binary:
      return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    case SqlValue::Kind::Number:
      if (const auto whole = WholeNumber(value)) return sqlite3_bind_int64(statement, index, *whole);
      return sqlite3_bind_double(statement, index, RealNumber(value));
    default:
      return sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

class SqliteDriver final : public BasicDriver {
 public:
  explicit SqliteDriver(const std::filesystem::path& file);
  void SetCommandTimeout(std::chrono::seconds timeout) override;

 private:
  SqlResult Send(std::string_view sql, SqlValues values) override;
  StringList SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) override;
  // A transaction that took its write lock later could fail at once, instead of waiting for another process.
  void SendBegin() override { Send("BEGIN IMMEDIATE", {}); }
  void SendRollback() override;
  bool HungUp() override { return false; }
  bool TransactionSurvived(const SqlError&) override { return sqlite3_get_autocommit(handle()) == 0; }

  Statement Prepare(const std::string& sql);
  SqlResult Step(sqlite3_stmt* statement, SqlValues values);
  SqlError Failure() const;
  sqlite3* handle() const { return database_.get(); }

  Owned<sqlite3, sqlite3_close_v2> database_;
  std::unordered_map<std::string, Statement> prepared_;
};

SqliteDriver::SqliteDriver(const std::filesystem::path& file) {
  const std::string path = std::filesystem::absolute(file);
  sqlite3* opened = nullptr;
  const int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
  database_.reset(opened);
  try {
    if (status != SQLITE_OK) throw Failure();
    SetCommandTimeout(kLockTimeout);
    AddAccessFunctions(handle());
    Execute("PRAGMA foreign_keys = ON");
    // Lets a rebuilt table take its name while views refer to it.
    Execute("PRAGMA legacy_alter_table = ON");
    if (Execute("SELECT 1 FROM sqlite_schema WHERE name = 'dual' COLLATE NOCASE").RowCount() == 0) {
      Execute("CREATE TEMP VIEW dual AS SELECT 'X' AS dummy");
    }
  } catch (const SqlError& error) {
    throw SqlError(fmt::format("Cannot open the database {}: {}", path, error.what()), SqlError::Cause::NotConnected);
  }
}

void SqliteDriver::SetCommandTimeout(std::chrono::seconds timeout) {
  const std::int64_t limit = std::chrono::milliseconds(timeout).count();
  sqlite3_busy_timeout(handle(), limit <= 0 || limit > INT_MAX ? INT_MAX : static_cast<int>(limit));
}

SqlError SqliteDriver::Failure() const {
  const int code = sqlite3_extended_errcode(handle());
  const bool duplicate = code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE;
  return SqlError(sqlite3_errmsg(handle()), duplicate ? SqlError::Cause::DuplicateKey : SqlError::Cause::Refused, code);
}

SqlResult SqliteDriver::Send(std::string_view sql, SqlValues values) {
  const std::string text = WithPlaceholders(sql, SqlSyntax::Bracketed, values.size());
  if (values.empty()) {
    const std::string translated = TranslateAccessSql(text);
    const auto run = [&](const std::string& statement) { return Step(Prepare(statement).get(), {}); };
    return AlterByRebuilding(translated, run) ? SqlResult() : run(translated);
  }
  auto known = prepared_.extract(text);
  Statement statement = known ? std::move(known.mapped()) : Prepare(TranslateAccessSql(text));
  SqlResult result = Step(statement.get(), values);
  if (prepared_.size() >= kMostPreparedStatements) prepared_.clear();
  prepared_.emplace(text, std::move(statement));
  return result;
}

Statement SqliteDriver::Prepare(const std::string& sql) {
  sqlite3_stmt* prepared = nullptr;
  const char* rest = nullptr;
  if (sqlite3_prepare_v2(handle(), sql.c_str(), -1, &prepared, &rest) != SQLITE_OK) throw Failure();
  Statement statement(prepared);
  if (!statement) throw SqlError("The statement is empty");
  if (!AccessTokens(rest).empty()) throw SqlError("Characters found after the end of the statement");
  return statement;
}

SqlResult SqliteDriver::Step(sqlite3_stmt* statement, SqlValues values) {
  const int count = sqlite3_bind_parameter_count(statement);
  if (count != std::ssize(values)) throw SqlError("A parameter has no value");
  for (int i = 0; i < count; ++i) {
    if (Bind(statement, i + 1, values[i]) != SQLITE_OK) throw Failure();
  }
  const std::int64_t changes_before = sqlite3_total_changes64(handle());
  SqlResult result;
  if (!ReadSqliteRows(statement, result)) throw Failure();
  // The count is that of the last statement that changed rows, which may be an earlier one.
  if (sqlite3_total_changes64(handle()) != changes_before) result.rows_affected = sqlite3_changes64(handle());
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result;
}

StringList SqliteDriver::SendCall(const std::string& name, const StringList& /*inputs*/, std::size_t /*output_count*/) {
  throw SqlError(fmt::format("Cannot call {}: the embedded database has no stored procedures", name));
}

void SqliteDriver::SendRollback() {
  if (sqlite3_get_autocommit(handle()) == 0) Send("ROLLBACK", {});
}

}  // namespace

std::unique_ptr<SqlDriver> OpenEmbeddedDatabase(const std::filesystem::path& file) {
  return std::make_unique<SqliteDriver>(file);
}

}  // namespace rvx
