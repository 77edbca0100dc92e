#include "data/dataset/database_link.h"

#include <algorithm>
#include <limits>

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
  return connection.Sql().Execute(command.text(), ValuesOf(command.params()));
}

void DatabaseLink::Execute(const Command& command) {
  rows_affected_ = 0;
  rows_affected_ = Query(command).rows_affected;
}

StringList DatabaseLink::CallProcedure(std::string_view name, const StringList& inputs, std::size_t output_count) {
  return connection.Sql().CallProcedure(name, inputs, output_count);
}

void DatabaseLink::ApplyTimeout() { connection.Sql().SetCommandTimeout(std::chrono::seconds(connection.dbtimeout)); }

bool DatabaseLink::Recovered(const Exception& error, Effect effect) {
  const SqlError* lost = AsLostConnection(error);
  if (!lost || gf.IsService || !gf.ReConnectDB) return false;
  const bool repeatable = !connection.InTransaction() && (effect == Effect::Reads || !lost->MayHaveRun());
  return Reconnect() && repeatable;
}

bool DatabaseLink::Reconnect() { return connection.ReConnectToDatabase && connection.ReConnectToDatabase(); }

Effect DatabaseLink::EffectOf(const Command& command) const { return rvx::EffectOf(command.text(), connection.DbType); }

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
