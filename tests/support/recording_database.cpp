#include "support/recording_database.h"

#include "platform/sql/adapters/basic_driver.h"

namespace rvx::test {

class RecordingDatabase::Driver final : public BasicDriver {
 public:
  explicit Driver(RecordingDatabase& database) : database_(database) {}

  void ReleaseSavepoint(std::string_view name) override { Execute("RELEASE " + std::string(name)); }
  void RollbackToSavepoint(std::string_view name) override { Execute("ROLLBACK TO " + std::string(name)); }
  void SetCommandTimeout(std::chrono::seconds timeout) override { database_.command_timeout = timeout; }

 private:
  SqlResult Send(std::string_view sql, SqlValues values) override {
    return database_.Record({std::string(sql), {values.begin(), values.end()}});
  }

  StringList SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) override {
    std::vector<SqlValue> values;
    for (const std::string& input : inputs) values.push_back(SqlValue::Text(input));
    StringList outputs = FirstRow(Send("CALL " + name, values));
    outputs.resize(output_count);
    return outputs;
  }

  void Ping() override {}
  bool HungUp() override { return false; }
  bool TransactionSurvived(const SqlError&) override { return true; }

  RecordingDatabase& database_;
};

SqlResult MakeResult(std::vector<SqlColumn> columns, const std::vector<StringList>& rows) {
  SqlResult result(std::move(columns));
  for (const StringList& row : rows) {
    for (const std::string& cell : row)
      result.AddCell(cell == "NULL" ? std::nullopt : std::optional<std::string_view>(cell));
  }
  return result;
}

RecordingDatabase::RecordingDatabase()
    : installed_([this](const SqlLogin& login) {
        logins.push_back(login);
        if (on_connect) on_connect(login);
        return std::make_unique<Driver>(*this);
      }) {}

void RecordingDatabase::Answer(std::string part, Reply reply) { rules_.push_back({std::move(part), std::move(reply)}); }

void RecordingDatabase::Answer(std::string part, SqlResult result) {
  Answer(std::move(part), [result = std::move(result)](const RecordedStatement&) { return result; });
}

void RecordingDatabase::Fail(std::string part, const SqlError& error, int times) {
  rules_.push_back({std::move(part), [error](const RecordedStatement&) -> SqlResult { throw error; }, times});
}

StringList RecordingDatabase::Sql() const {
  StringList texts;
  for (const RecordedStatement& statement : statements) texts.push_back(statement.sql);
  return texts;
}

SqlResult RecordingDatabase::Record(RecordedStatement statement) {
  statements.push_back(statement);
  for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
    if (rule->uses_left == 0 || !(rule->part.empty() || ContainsText(statement.sql, rule->part))) continue;
    if (rule->uses_left > 0) --rule->uses_left;
    return rule->reply(statement);
  }
  SqlResult result;
  result.rows_affected = 1;
  return result;
}

}  // namespace rvx::test
