#include "data/dataset/database_link.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/sql_text.h"
#include "platform/sql/sql_driver.h"
#include "platform/sql/sql_literal.h"
#include "platform/sql/sql_scanner.h"

namespace rvx {
namespace {

SqlValue::Kind KindOf(TFieldType type) {
  switch (type) {
    case ftUnknown:
      return SqlValue::Kind::Null;
    case ftFloat:
      return SqlValue::Kind::Number;
    case ftBlob:
      return SqlValue::Kind::Binary;
    default:
      return SqlValue::Kind::Text;
  }
}

std::vector<SqlValue> ValuesOf(const TParams& params) {
  std::vector<SqlValue> values;
  values.reserve(params.Count());
  for (int position = 0; position < params.Count(); ++position) {
    values.push_back({KindOf(params[position].DataType), params[position].value()});
  }
  return values;
}

const SqlError* AsLostConnection(const Exception& error) {
  const auto* failure = dynamic_cast<const SqlError*>(&error);
  return failure && failure->ConnectionLost() ? failure : nullptr;
}

}  // namespace

bool IsLostConnection(const Exception& error) { return AsLostConnection(error) != nullptr; }

SqlResult DatabaseLink::Query(const Command& command) {
  const bool read_only = std::exchange(repeat_read_only_, false);
  SqlDriver& sql = connection.Sql();
  const std::vector<SqlValue> values = ValuesOf(command.params());
  if (!read_only) return sql.Execute(command.text(), values);
  try {
    return sql.ExecuteReadOnly(command.text(), values);
  } catch (const SqlError& error) {
    if (error.cause() != SqlError::Cause::WouldWrite) throw;
    throw SqlError(fmt::format("The database connection was lost while the statement ran. The statement may have run, "
                               "so it was not sent again: {}",
                               error.what()),
                   SqlError::Cause::Refused, error.code());
  }
}

void DatabaseLink::Execute(const Command& command) {
  rows_affected_ = 0;
  rows_affected_ = Query(command).rows_affected;
}

StringList DatabaseLink::CallProcedure(std::string_view name, const StringList& inputs, std::size_t output_count) {
  repeat_read_only_ = false;
  return connection.Sql().CallProcedure(name, inputs, output_count);
}

void DatabaseLink::ApplyTimeout() { connection.Sql().SetCommandTimeout(std::chrono::seconds(connection.dbtimeout)); }

bool DatabaseLink::Recovered(const Exception& error, const Command* read) {
  repeat_read_only_ = false;
  const SqlError* lost = AsLostConnection(error);
  if (!lost || gf.IsService || !gf.ReConnectDB) return false;
  const bool in_transaction = connection.InTransaction();
  if (!Reconnect() || in_transaction) return false;
  if (!lost->MayHaveRun()) return true;
  if (read == nullptr) return false;
  const bool read_only = connection.Connected() && connection.Sql().HasReadOnlyTransactions();
  if (EffectOf(read->text(), connection.DbType, read_only ? Guard::ReadOnly : Guard::None) == Effect::Writes) {
    return false;
  }
  repeat_read_only_ = read_only;
  return true;
}

bool DatabaseLink::Reconnect() { return connection.ReConnectToDatabase && connection.ReConnectToDatabase(); }

std::string DatabaseLink::Literal(std::string_view text) const { return SqlLiteral(connection.DbType, text); }

std::string DatabaseLink::DateText(TDateTime moment) const { return ConvertToDBDateTime(connection.DbType, moment); }

std::string DatabaseLink::LowerTableNames(std::string_view sql, std::string_view keyword) const {
  return CallChangeTableNametoLowercase(sql, keyword, SqlSyntaxOf(connection.DbType));
}

void DatabaseLink::TraceParam(const TParam& param) const {
  if (Tracing()) Trace("{}={}", param.Name, param.AsString());
}

int DatabaseLink::AddTimeTaken(const Stopwatch& watch) {
  // The total of an agent that runs for months stops at the limit.
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
  const std::int64_t taken = std::min(watch.Milliseconds(), kLimit);
  gf.dbtimetaken = static_cast<int>(std::min(gf.dbtimetaken + taken, kLimit));
  return static_cast<int>(taken);
}

}  // namespace rvx
