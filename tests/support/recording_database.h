#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sql/sql_connect.h"

namespace rvx::test {

struct RecordedStatement {
  std::string sql;
  std::vector<SqlValue> values;
};

/// A result for RecordingDatabase::Answer. The cell "NULL" is null.
SqlResult MakeResult(std::vector<SqlColumn> columns, const std::vector<StringList>& rows);

/// Stands in, for its lifetime, for whatever ConnectSql is asked for: the databases that cannot run in a test.
/// Transactions appear among the statements as "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT x", "RELEASE x" and
/// "ROLLBACK TO x", and a procedure as "CALL name" with its inputs; the first row answered to it is its outputs.
/// It must outlive its connections.
class RecordingDatabase {
 public:
  using Reply = std::function<SqlResult(const RecordedStatement&)>;

  RecordingDatabase();

  /// Answers the statements that hold `part`, in any case. The latest rule that matches wins; without one a statement
  /// has no columns and affects one row. A reply may throw.
  void Answer(std::string part, Reply reply);
  void Answer(std::string part, SqlResult result);
  /// Fails the next `times` such statements. An error that says so loses the connection for good.
  void Fail(std::string part, const SqlError& error, int times = 1);

  /// The text of each statement so far.
  StringList Sql() const;

  std::vector<SqlLogin> logins;
  std::vector<RecordedStatement> statements;
  /// Runs at each login, and may throw to refuse it.
  std::function<void(const SqlLogin&)> on_connect;
  std::chrono::seconds command_timeout{0};

 private:
  class Driver;
  struct Rule {
    std::string part;
    Reply reply;
    /// Negative for no limit.
    int uses_left = -1;
  };

  SqlResult Record(RecordedStatement statement);

  std::vector<Rule> rules_;
  ScopedSqlDriverFactory installed_;
};

}  // namespace rvx::test
