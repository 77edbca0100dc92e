// What the adapters that talk to a server promise besides.

#include <fmt/format.h>

#include <future>
#include <thread>

#include "platform/sql/driver_fixture.h"
#include "support/database_server.h"

namespace rvx::test {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class ServerContract : public DriverFixture {
 protected:
  static bool IsMariaDb() { return GetParam() == Engine::MariaDb; }
};

TEST_P(ServerContract, AConnectionClosedWhileIdleSendsNothingAndStaysLost) {
  Insert(1);
  database.DropConnections();
  // Over ODBC the loss is looked for only after a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const SqlError error = SqlErrorOf([&] { Insert(2); });
  EXPECT_EQ(error.cause(), SqlError::Cause::NotConnected);
  EXPECT_THAT(error.what(), HasSubstr("connection"));
  EXPECT_FALSE(driver->IsAlive());
  EXPECT_TRUE(SqlErrorOf([&] { Insert(3); }).ConnectionLost());
  EXPECT_EQ(StoredIds(), "1");
}

TEST_P(ServerContract, AConnectionLostUnderAStatementSaysThatItMayHaveRun) {
  const SqlError error = SqlErrorOf(
      [&] { driver->Execute(IsMariaDb() ? "kill connection_id()" : "select pg_terminate_backend(pg_backend_pid())"); });
  EXPECT_EQ(error.cause(), SqlError::Cause::LostInFlight) << error.what();
  EXPECT_THAT(error.what(), HasSubstr("connection"));
}

TEST_P(ServerContract, ATransactionDiesWithItsConnection) {
  driver->Begin();
  Insert(1);
  database.DropConnections();
  EXPECT_TRUE(SqlErrorOf([&] { driver->Commit(); }).ConnectionLost());
  EXPECT_TRUE(driver->InTransaction());
  driver->Rollback();
  EXPECT_FALSE(driver->InTransaction());
  EXPECT_EQ(StoredIds(), "");
}

TEST_P(ServerContract, TheLoserOfADeadlockCannotStoreItsSecondHalf) {
  Insert(1);
  Insert(2);
  const auto other = database.Connect();
  const auto lock = [](SqlDriver& side, int id) {
    side.Execute(fmt::format("update item set name = 'y' where id = {}", id));
  };
  const auto finish = [&](SqlDriver& side, int id) {
    SqlErrorOf([&] { lock(side, id); });
    SqlErrorOf([&] { side.Execute(fmt::format("insert into item values ({}, 'late')", id + 10)); });
    SqlErrorOf([&] { side.Commit(); });
    side.Rollback();
  };
  driver->Begin();
  other->Begin();
  lock(*driver, 1);
  lock(*other, 2);
  auto pending = std::async(std::launch::async, [&] { finish(*other, 1); });
  finish(*driver, 2);
  pending.get();
  EXPECT_EQ(database.Value("select count(*) from item where name = 'late'"), "1");
}

TEST_P(ServerContract, ProceduresAnswerTheirOutputs) {
  const std::string parameters = "(in a integer, in b varchar(20), out twice integer, out greeting varchar(40))";
  const std::string body = " language plpgsql as $$ begin twice := a * 2; greeting := 'Hi ' || b; end $$;";
  if (IsMariaDb()) {
    driver->Execute("create procedure greet" + parameters +
                    " begin select 1; set twice = a * 2, greeting = concat('Hi ', b); end");
  } else {
    // PostgreSQL's ODBC driver calls functions only.
    database.Run("create function greet" + parameters + body);
  }
  EXPECT_THAT(driver->CallProcedure("GREET", {"21", "O'Neil\\é"}, 2), ElementsAre("42", "Hi O'Neil\\é"));
  EXPECT_THROW(driver->CallProcedure("absent", {}, 1), SqlError);
  EXPECT_THAT(SqlErrorOf([&] { driver->CallProcedure("greet(1); --", {}, 0); }).what(), HasSubstr("not a valid name"));
  if (GetParam() != Engine::Postgres) return;
  database.Run("create procedure hail" + ReplaceAll(parameters, "in a", "inout a") + body);
  EXPECT_THAT(driver->CallProcedure("public.hail", {"4", "you"}, 1), ElementsAre("8"));
}

TEST_P(ServerContract, AFailedLoginNamesItsCauseButNotThePassword) {
  const SqlLogin old_login = database.login();
  database.SetPassword(" a;b=\"c}{'d ");
  EXPECT_TRUE(database.Connect()->IsAlive());
  const SqlError refused = SqlErrorOf([&] { ConnectSql(old_login); });
  EXPECT_THAT(refused.what(), ContainsRegex("password authentication failed|Access denied"));
  EXPECT_THAT(refused.what(), Not(HasSubstr("s3cret")));
}

INSTANTIATE_TEST_SUITE_P(, ServerContract, testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Odbc),
                         testing::PrintToStringParamName());

TEST(ServerRestart, LosesOldConnectionsAndAcceptsNewOnes) {
  for (const Engine engine : {Engine::Postgres, Engine::MariaDb}) {
    DatabaseServer server(engine);
    TestDatabase database(server);
    database.Run("create table item (id integer); insert into item values (1)");
    const auto driver = database.Connect();
    server.Stop();
    EXPECT_THAT(SqlErrorOf([&] { database.Connect(); }).what(), HasSubstr("127.0.0.1"));
    server.Restart();
    EXPECT_EQ(SqlErrorOf([&] { driver->Execute("delete from item"); }).cause(), SqlError::Cause::NotConnected);
    EXPECT_EQ(database.Value("select id from item"), "1");
  }
}

TEST(ReadOnlyTransactions, AnswerReadsAndRefuseEveryWrite) {
  for (const Engine engine : {Engine::Postgres, Engine::MariaDb}) {
    SCOPED_TRACE(engine);
    const bool maria = engine == Engine::MariaDb;
    TestDatabase database(engine);
    database.Run(maria ? "create table item (id integer); create sequence s; DELIMITER //\n"
                         "create function w(v integer) returns integer modifies sql data "
                         "begin insert into item values (v); return v; end //\nDELIMITER ;\n"
                       : "create table item (id integer); create sequence s; create function w(v integer) returns "
                         "integer language sql as $$ insert into item values (v) returning v $$;");
    const auto driver = database.Connect();
    ASSERT_TRUE(driver->HasReadOnlyTransactions());
    EXPECT_THAT(RowTexts(driver->ExecuteReadOnly("select count(*) from item where id > :v", {{SqlValue::Number(0)}})),
                ElementsAre("0"));
    const std::vector<SqlValue> two = {SqlValue::Number(2)};
    for (const auto& [sql, values] : {std::pair<std::string, std::span<const SqlValue>>{"select w(1)", {}},
                                      {maria ? "select nextval(s)" : "select nextval('s')", {}},
                                      {"select w(:v)", two}}) {
      SCOPED_TRACE(sql);
      const SqlError error = SqlErrorOf([&] { driver->ExecuteReadOnly(sql, values); });
      EXPECT_EQ(error.cause(), SqlError::Cause::WouldWrite) << error.what();
    }
    // One statement only, whatever its text hides.
    EXPECT_THROW(driver->ExecuteReadOnly("select 1; commit; insert into item values (3)"), SqlError);
    driver->Begin();
    EXPECT_THROW(driver->ExecuteReadOnly("select 1"), SqlError);
    driver->Rollback();
    driver->Execute("insert into item values (4)");
    EXPECT_THAT(database.Rows("select id from item"), ElementsAre("4"));
  }
}

// The connection keeps the statement prepared, and the server tells of the new column only once it has run it.
TEST(MariaDb, AStatementThatMeetsItsTableChangedIsRunAgainOnlyWhereItCannotWrite) {
  TestDatabase database(Engine::MariaDb);
  database.Run(
      "create table rp (id integer primary key); create table calls (v integer); insert into rp values (1), (2);"
      "DELIMITER //\ncreate function rlogf(v integer) returns integer modifies sql data "
      "begin insert into calls values (v); return v; end //\n"
      "create function f$(v integer) returns integer modifies sql data "
      "begin insert into calls values (v); return v; end //\nDELIMITER ;\n");
  const auto driver = database.Connect();
  const std::string read = "select rp.* from rp where id = :v";
  const std::string logged = "select rlogf(:v), rp.* from rp where id = 1";
  // The text shows no call.
  const std::string hidden = "select f$(:v) as r, rp.* from rp where id = 1";
  const std::string insert = "insert into rp (id) values (:v) returning *";
  const std::string remove = "delete from rp where id = :v returning *";
  const auto run = [&](const std::string& sql, int v) { return driver->Execute(sql, {{SqlValue::Number(v)}}); };
  for (const std::string& sql : {read, logged, hidden, insert, remove}) run(sql, 0);
  database.Run("alter table rp add column extra integer");

  EXPECT_THAT(RowTexts(run(read, 1)), ElementsAre("1|NULL"));
  const struct {
    std::string sql;
    int v;
    /// Reads 1 once the statement has run.
    const char* changed;
    /// The server's words, where it refused to run the statement again.
    const char* refusal;
  } writes[] = {{logged, 2, "select count(*) from calls where v = 2", "READ ONLY transaction"},
                {hidden, 5, "select count(*) from calls where v = 5", "READ ONLY transaction"},
                {insert, 3, "select count(*) from rp where id = 3", ""},
                {remove, 2, "select count(*) from rp where id <= 2", ""}};
  for (const auto& write : writes) {
    SCOPED_TRACE(write.sql);
    const SqlError error = SqlErrorOf([&] { run(write.sql, write.v); });
    EXPECT_THAT(error.what(), HasSubstr("may have run"));
    EXPECT_THAT(error.what(), HasSubstr(write.refusal));
    EXPECT_FALSE(error.ConnectionLost());
    EXPECT_EQ(database.Value(write.changed), "1");
  }
  EXPECT_THAT(RowTexts(run(logged, 4)), ElementsAre("4|1|NULL"));
  EXPECT_EQ(database.Value("select count(*) from calls where v = 4"), "1");

  // The read-only transaction would commit the caller's.
  database.Run("alter table rp add column more integer");
  driver->Begin();
  driver->Execute("insert into calls values (6)");
  EXPECT_THAT(SqlErrorOf([&] { run(read, 1); }).what(), HasSubstr("may have run"));
  driver->Rollback();
  EXPECT_EQ(database.Value("select count(*) from calls where v = 6"), "0");
  EXPECT_THAT(RowTexts(run(read, 1)), ElementsAre("1|NULL|NULL"));
}

// The statements are written for the server's own quoting, and what tells a read from a write reads them so.
TEST(MariaDb, QuotesAndEscapesAsItsOwnWhateverTheServersModes) {
  DatabaseServer server(Engine::MariaDb);
  TestDatabase database(server);
  const auto administrator = ConnectSql(AdministratorLogin(Engine::MariaDb, server.port()));
  const struct {
    const char* server;
    const char* session;
  } modes[] = {
      {"STRICT_TRANS_TABLES,ANSI_QUOTES", "STRICT_TRANS_TABLES"},
      {"ANSI", "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE"},
      {"ORACLE",
       "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER,"
       "SIMULTANEOUS_ASSIGNMENT"},
      {"NO_BACKSLASH_ESCAPES,MSSQL", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS"},
      {"", ""}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.server);
    administrator->Execute(fmt::format("SET GLOBAL sql_mode = '{}'", mode.server));
    const auto driver = database.Connect();
    EXPECT_THAT(RowTexts(driver->Execute("select @@sql_mode, \"ins\", 'it\\'s'")),
                ElementsAre(fmt::format("{}|ins|it's", mode.session)));
  }
}

TEST(Postgres, UsesTheLoginSchemaAndReadsDatesWithTheDayFirst) {
  TestDatabase database(Engine::Postgres);
  database.Run("create schema books; create table books.entry (day date, body bytea, note text, done boolean)");
  SqlLogin login = database.login();
  login.parameters.emplace_back("SchemaName=Books");
  const auto driver = ConnectSql(login);
  driver->Execute("insert into entry values ('01/02/2024', :body, :note::text, true)",
                  {{SqlValue::Text("c:\\101\\x"), SqlValue::Text("\\")}});
  EXPECT_THAT(RowTexts(driver->Execute("select * from entry")), ElementsAre("2024-02-01|c:\\101\\x|\\|1"));
  EXPECT_THROW(driver->Execute("update entry set note = :cut", {{SqlValue::Text({'a', '\0', 'b'})}}), SqlError);
}

TEST(Postgres, AStatementThatFailedWhileRunningIsNotRunAgain) {
  TestDatabase database(Engine::Postgres);
  database.Run("create sequence s; create table item (id integer, name text); insert into item values (1, 'x');");
  const auto driver = database.Connect();
  const std::string divide = "select nextval('s'), 1/(:z + 0*floor(random())::int)";
  // Enough runs for the statement to be prepared on the server.
  for (int i = 0; i < 6; ++i) driver->Execute(divide, {{SqlValue::Number(1)}});
  EXPECT_THAT(SqlErrorOf([&] { driver->Execute(divide, {{SqlValue::Number(0)}}); }).what(), HasSubstr("division"));
  EXPECT_EQ(database.Value("select last_value from s"), "7");

  // A prepared statement that another session's change leaves with parameters of another type fails once.
  const std::string select = "select name from item where id = :id";
  for (int i = 0; i < 6; ++i) EXPECT_THAT(RowTexts(driver->Execute(select, {{SqlValue::Text("1")}})), ElementsAre("x"));
  database.Run("alter table item alter id type text;");
  EXPECT_THROW(driver->Execute(select, {{SqlValue::Text("1")}}), SqlError);
  EXPECT_THAT(RowTexts(driver->Execute(select, {{SqlValue::Text("1")}})), ElementsAre("x"));
}

}  // namespace
}  // namespace rvx::test
