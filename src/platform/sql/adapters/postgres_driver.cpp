#include <fmt/format.h>
#include <libpq-fe.h>

#include <algorithm>
#include <unordered_map>

#include "platform/sql/adapters/adapters.h"
#include "platform/sql/adapters/basic_driver.h"
#include "platform/sql/adapters/postgres_result.h"

namespace rvx {
namespace {

using Reply = Owned<PGresult, PQclear>;

/// Preparing costs a round trip, so a statement must have been seen this often first.
constexpr int kUsesBeforePreparing = 3;
constexpr std::size_t kMostKnownStatements = 256;

// What the rest of the system takes for granted: how dates are answered and read, and that "\" is no escape.
constexpr std::string_view kSessionSettings = "SET DateStyle TO ISO, DMY; SET standard_conforming_strings TO on";

std::string_view Field(const PGresult* reply, int code) {
  const char* text = PQresultErrorField(reply, code);
  return text != nullptr ? text : "";
}

bool IsFatal(const PGresult* reply) {
  const std::string_view severity = Field(reply, PG_DIAG_SEVERITY_NONLOCALIZED);
  return severity == "FATAL" || severity == "PANIC";
}

/// The failures of a prepared statement that has outlived a change to its tables, which the server raises before it
/// runs anything. Any other failure may come after a write, so the statement must not be sent again.
bool MayBeStale(const PGresult* reply) {
  const std::string_view state = Field(reply, PG_DIAG_SQLSTATE);
  const bool result_changed = state == "0A000" && Field(reply, PG_DIAG_SOURCE_FUNCTION) == "RevalidateCachedQuery";
  return result_changed || state == "26000";
}

/// A prepared statement keeps the types of its parameters when another session changes a column's type.
bool MayBeOutdated(const PGresult* reply) { return Field(reply, PG_DIAG_SQLSTATE).starts_with("42"); }

/// Values as libpq takes them: without types, which the server infers.
struct Arguments {
  explicit Arguments(SqlValues values) : count(static_cast<int>(values.size())) {
    for (const SqlValue& value : values) {
      data.push_back(value.kind == SqlValue::Kind::Null ? nullptr : value.bytes.c_str());
      sizes.push_back(static_cast<int>(value.bytes.size()));
      // In text format a value would silently end at a null character.
      binary.push_back(value.kind == SqlValue::Kind::Binary || value.bytes.find('\0') != std::string::npos ? 1 : 0);
    }
  }

  bool HasBackslashInText() const {
    for (int i = 0; i < count; ++i) {
      if (binary[i] == 0 && data[i] != nullptr && Contains(data[i], "\\")) return true;
    }
    return false;
  }

  int count;
  std::vector<const char*> data;
  std::vector<int> sizes;
  std::vector<int> binary;
};

class PostgresDriver final : public BasicDriver {
 public:
  explicit PostgresDriver(const ServerLogin& login);

 private:
  struct KnownStatement {
    int uses = 0;
    /// Empty until it is prepared.
    std::string name;
  };

  SqlResult Send(std::string_view sql, SqlValues values) override;
  SqlResult SendAlone(std::string_view sql, SqlValues values) override;
  std::string_view ReadOnlyBegin() const override { return "BEGIN READ ONLY"; }
  StringList SendCall(const std::string& name, const StringList& inputs, std::size_t output_count) override;
  void SendCommit() override;
  bool HungUp() override;
  bool TransactionSurvived(const SqlError&) override { return !IsIdle(); }

  SqlResult Answer(Reply sent);
  Reply SendBound(const std::string& sql, Arguments arguments);
  std::string PreparedName(const std::string& sql);
  void SendByteaAsBinary(const std::string& sql, Arguments& arguments);
  Reply Checked(Reply reply, SqlError::Cause if_lost = SqlError::Cause::LostInFlight);
  bool IsIdle() const { return PQtransactionStatus(handle()) == PQTRANS_IDLE; }
  PGconn* handle() const { return connection_.get(); }

  bool dismissed_ = false;
  Owned<PGconn, PQfinish> connection_;
  std::unordered_map<std::string, KnownStatement> known_;
  std::size_t prepared_count_ = 0;
  bool tables_changed_ = false;
};

PostgresDriver::PostgresDriver(const ServerLogin& login) {
  const std::string port = login.port == 0 ? "" : std::to_string(login.port);
  const std::string timeout = std::to_string(kSqlConnectTimeout.count());
  const char* const keys[] = {
      "host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding", "fallback_application_name",
      nullptr};
  const char* const values[] = {login.host.c_str(),
                                port.c_str(),
                                login.database.c_str(),
                                login.user.c_str(),
                                login.password.c_str(),
                                timeout.c_str(),
                                "UTF8",
                                "RVX",
                                nullptr};
  connection_.reset(PQconnectdbParams(keys, values, /*expand_dbname=*/0));
  if (PQstatus(handle()) != CONNECTION_OK)
    throw SqlError(Trim(PQerrorMessage(handle())), SqlError::Cause::NotConnected);
  TuneSocket(PQsocket(handle()));
  // Notices are dropped, but the farewell to an idle session arrives as one.
  const auto receive = [](void* dismissed, const PGresult* notice) {
    *static_cast<bool*>(dismissed) |= IsFatal(notice);
  };
  PQsetNoticeReceiver(handle(), receive, &dismissed_);

  Execute(kSessionSettings);
  if (login.schema.empty()) return;
  // Quoted, for a list of plain names splits a name at a blank or a comma; lowered, as the server lowers a plain one.
  const std::string schema = '"' + ReplaceAll(LowerCase(login.schema), "\"", "\"\"") + '"';
  Execute("SELECT set_config('search_path', :path, false)", {{SqlValue::Text(schema + ",public")}});
}

Reply PostgresDriver::Checked(Reply reply, SqlError::Cause if_lost) {
  const ExecStatusType status = PQresultStatus(reply.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return reply;
  std::string message(Field(reply.get(), PG_DIAG_MESSAGE_PRIMARY));
  if (message.empty()) message = Trim(PQerrorMessage(handle()));
  if (message.empty()) message = fmt::format("The statement ended with {}", PQresStatus(status));
  if (PQstatus(handle()) != CONNECTION_OK || IsFatal(reply.get())) throw LostConnection(message, if_lost);
  const std::string_view state = Field(reply.get(), PG_DIAG_SQLSTATE);
  throw SqlError(message, state == "23505"   ? SqlError::Cause::DuplicateKey
                          : state == "25006" ? SqlError::Cause::WouldWrite
                                             : SqlError::Cause::Refused);
}

SqlResult PostgresDriver::Send(std::string_view sql, SqlValues values) {
  const std::string text = WithPlaceholders(sql, SqlSyntax::Postgres, values.size());
  return Answer(values.empty() ? Reply(PQexec(handle(), text.c_str())) : SendBound(text, Arguments(values)));
}

/// The extended protocol, which PQexec does not use, takes a single statement.
SqlResult PostgresDriver::SendAlone(std::string_view sql, SqlValues values) {
  return Answer(SendBound(WithPlaceholders(sql, SqlSyntax::Postgres, values.size()), Arguments(values)));
}

SqlResult PostgresDriver::Answer(Reply sent) {
  const Reply reply = Checked(std::move(sent));
  const std::string_view command = PQcmdStatus(reply.get());
  if (command.starts_with("ALTER") || command.starts_with("DROP")) tables_changed_ = true;
  return ReadPostgresResult(reply.get());
}

Reply PostgresDriver::SendBound(const std::string& sql, Arguments arguments) {
  if (arguments.HasBackslashInText()) SendByteaAsBinary(sql, arguments);
  const auto& [count, data, sizes, binary] = arguments;
  // A stale prepared statement fails, and only outside a transaction is there a second try.
  if (const std::string name = IsIdle() ? PreparedName(sql) : ""; !name.empty()) {
    Reply reply(PQexecPrepared(handle(), name.c_str(), count, data.data(), sizes.data(), binary.data(), 0));
    // Either way the next use prepares it afresh.
    if (MayBeStale(reply.get()) || MayBeOutdated(reply.get())) tables_changed_ = true;
    if (!MayBeStale(reply.get())) return reply;
  }
  return Reply(PQexecParams(handle(), sql.c_str(), count, nullptr, data.data(), sizes.data(), binary.data(), 0));
}

/// Empty for a statement that is not worth preparing yet.
std::string PostgresDriver::PreparedName(const std::string& sql) {
  if (tables_changed_ || known_.size() >= kMostKnownStatements) {
    if (prepared_count_ > 0) Checked(Reply(PQexec(handle(), "DEALLOCATE ALL")), SqlError::Cause::NotConnected);
    known_.clear();
    prepared_count_ = 0;
    tables_changed_ = false;
  }
  KnownStatement& statement = known_[sql];
  if (statement.name.empty() && ++statement.uses > kUsesBeforePreparing) {
    const std::string name = fmt::format("rvx{}", ++prepared_count_);
    Checked(Reply(PQprepare(handle(), name.c_str(), sql.c_str(), 0, nullptr)), SqlError::Cause::NotConnected);
    statement.name = name;
  }
  return statement.name;
}

/// A binary column would read the "\" of a text as an escape. Only the server knows where a value goes.
void PostgresDriver::SendByteaAsBinary(const std::string& sql, Arguments& arguments) {
  Checked(Reply(PQprepare(handle(), "", sql.c_str(), 0, nullptr)), SqlError::Cause::NotConnected);
  const Reply described = Checked(Reply(PQdescribePrepared(handle(), "")), SqlError::Cause::NotConnected);
  for (int i = 0; i < arguments.count; ++i) {
    if (PQparamtype(described.get(), i) == kPostgresBytea) arguments.binary[i] = 1;
  }
}

StringList PostgresDriver::SendCall(const std::string& name, const StringList& inputs, std::size_t /*output_count*/) {
  // One letter for each parameter: "i" in, "o" out, "b" both, "t" a column of the answer.
  const StringList routine = FirstRow(
      Send("SELECT prokind, coalesce(array_to_string(proargmodes, ''), repeat('i', pronargs)) FROM pg_proc "
           "WHERE proname = :name AND CASE WHEN :schema = '' THEN pg_function_is_visible(oid) "
           "ELSE pronamespace = to_regnamespace(nullif(:schema, '')) END ORDER BY abs(pronargs - :count) LIMIT 1",
           {{SqlValue::Text(LowerCase(name.substr(name.rfind('.') + 1))), SqlValue::Text(QualifierOf(name)),
             SqlValue::Text(QualifierOf(name)), SqlValue::Number(static_cast<double>(inputs.size()))}}));
  if (routine.empty()) throw SqlError(fmt::format("procedure {} does not exist", name));
  const bool is_procedure = routine[0] == "p";
  const std::string& modes = routine[1];

  // A function is not passed its outputs.
  const auto passed = [&](char mode) { return is_procedure || (mode != 'o' && mode != 't'); };
  std::vector<SqlValue> values(std::max<std::size_t>(inputs.size(), std::ranges::count_if(modes, passed)));
  std::ranges::transform(inputs, values.begin(), SqlValue::Text);
  const std::string call = fmt::format("{} {}({})", is_procedure ? "CALL" : "SELECT * FROM", name,
                                       Join(StringList(values.size(), ":value"), ", "));
  return FirstRow(Send(call, values), std::ranges::count(modes.substr(0, inputs.size()), 'b'));
}

void PostgresDriver::SendCommit() {
  const Reply reply = Checked(Reply(PQexec(handle(), "COMMIT")));
  if (std::string_view(PQcmdStatus(reply.get())) == "ROLLBACK") {
    throw SqlError("The transaction was rolled back, because one of its statements had failed");
  }
}

bool PostgresDriver::HungUp() {
  while (!dismissed_ && IsReadable(PQsocket(handle()))) {
    if (PQconsumeInput(handle()) == 0) return true;
    PQisBusy(handle());  // Hands what was read to the notice receiver.
  }
  return dismissed_ || PQstatus(handle()) != CONNECTION_OK;
}

}  // namespace

std::unique_ptr<SqlDriver> ConnectPostgres(const ServerLogin& login) { return std::make_unique<PostgresDriver>(login); }

}  // namespace rvx
