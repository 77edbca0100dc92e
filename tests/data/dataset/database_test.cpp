// The dataset on real databases, directly and buffered.

#include <fmt/format.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>
#include <tuple>

#include "data/dataset/dataset_fixture.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "support/child_process.h"
#include "support/database.h"
#include "support/database_server.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class DatasetOnDatabase : public DatasetFixture, public testing::WithParamInterface<std::tuple<Engine, bool>> {
 protected:
  void SetUp() override {
    const bool maria = engine == Engine::MariaDb;
    db.Run(std::string("create table item (id integer primary key, name varchar(80), qty numeric(19,2), due ") +
           (maria ? "datetime" : "timestamp") + ", note text, picture " + (OnPostgres() ? "bytea" : "blob") + ");");
    Connect(OnPostgres() ? "postgre" : maria ? "mysql" : "access", db.login());
    x = Dataset(std::get<bool>(GetParam()));
  }

  bool OnPostgres() const { return engine == Engine::Postgres || engine == Engine::Odbc; }

  void Add(int id, const std::string& name, const std::string& qty = "1", const std::string& due = "") {
    x->Append("item");
    x->Submit("id", std::to_string(id), "n");
    x->Submit("name", name, "c");
    x->Submit("qty", qty, "n");
    x->Submit("due", due, "d");
    x->Post();
  }

  Engine engine = std::get<Engine>(GetParam());
  TestDatabase db{engine, folder.path()};
  std::unique_ptr<TXDS> x;
};

class DatasetOnServer : public DatasetOnDatabase {
 protected:
  /// Ends the session of the dataset once it sleeps in a statement, which has had its effect by then.
  std::future<void> KillWhenAsleep() {
    return std::async(std::launch::async, [&] {
      const std::string asleep =
          OnPostgres() ? "select pid from pg_stat_activity where usename = current_user and wait_event = 'PgSleep'"
                       : "select id from information_schema.processlist where user = substring_index(current_user(), "
                         "'@', 1) and state = 'User sleep'";
      std::string session;
      EXPECT_TRUE(WaitUntil([&] { return !(session = db.Value(asleep)).empty(); }));
      Kill(session);
    });
  }

  void Kill(const std::string& session) {
    db.Run((OnPostgres() ? "select pg_terminate_backend(" + session + ")" : "kill connection " + session) + ";");
  }
};

std::string NameOf(const testing::TestParamInfo<DatasetOnDatabase::ParamType>& info) {
  return testing::PrintToString(std::get<Engine>(info.param)) + (std::get<bool>(info.param) ? "Buffered" : "");
}

INSTANTIATE_TEST_SUITE_P(
    All, DatasetOnDatabase,
    testing::Combine(testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Sqlite, Engine::Odbc), testing::Bool()),
    NameOf);
INSTANTIATE_TEST_SUITE_P(All, DatasetOnServer,
                         testing::Combine(testing::Values(Engine::Postgres, Engine::MariaDb), testing::Bool()), NameOf);

TEST_P(DatasetOnDatabase, WritesFindsAndDeletesRows) {
  Add(1, "bolt", "12.5", "03/02/2024");
  Add(2, "", "");
  x->Submit("name", "nut", "c");
  x->AddOrEdit("item", "id=1");
  EXPECT_EQ(x->RowsAffected(), 1);
  x->Submit("id", "3", "n");
  x->AddOrEdit("item", "id=3");
  EXPECT_THAT(OpenRows(*x, "select id, name, qty, due from item order by id"),
              ElementsAre("1|nut|12.5|03/02/2024", "2||0|", "3|||"));

  x->Edit("item", "");
  x->Submit("qty", "7", "n");
  x->Post();
  EXPECT_EQ(x->RowsAffected(), 3);
  x->DeleteRecord("item", "id<3");
  EXPECT_EQ(x->RowsAffected(), 2);
  EXPECT_FALSE(x->FindRecord("item", "id=1"));
  EXPECT_TRUE(x->FindRecord("item", "id=3 and qty=7"));
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_P(DatasetOnDatabase, NoValueChangesTheStatement) {
  gf.lowercase_tablenames = true;
  const StringList names = {"O'Brien",   "ends with \\", "\\'); drop table item; --", "a~@#~b", "`",
                            ":id ? ::x", "Grüße €",      "Sent From Home\r\nTwice"};
  int id = 0;
  for (const std::string& name : names) Add(++id, name);
  EXPECT_EQ(db.Rows("select name from item where qty=1 order by id"), names);
}

TEST_P(DatasetOnDatabase, BindsParametersByLetter) {
  Add(1, "it's", "2.5", "03/02/2024");
  Add(2, "it's", "2.5", "02/03/2024");
  SetStatement(*x, "select id, ':due' from item where name=:name and qty>=:qty and qty<=:QTY and due=:due");
  x->AssignParam(0, "it's", "c");
  x->AssignParam(1, "2.5", "n");
  x->AssignParam(3, "03/02/2024", "d");
  EXPECT_THAT(OpenRows(*x), ElementsAre("1|:due"));
  x->close();
  x->AssignParam(3, "02/03/2024", "d");
  EXPECT_THAT(OpenRows(*x), ElementsAre("2|:due"));
}

TEST_P(DatasetOnDatabase, LongValuesComeBackAsTheyWentIn) {
  Add(1, "a");
  const std::string text = "  Grüße '\\ :x\r\n" + std::string(40000, 'x') + " \n";
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i);
  WriteFile("in.bin", bytes);
  x->WriteStream("note", "item", "id=1", text, false);
  x->WriteBlob("picture", "item", "id=1", "in.bin");

  const auto reader = Dataset();
  reader->SetSqlText("select note, picture from item");
  reader->open();
  EXPECT_EQ(reader->ReadRaw("note"), text);
  reader->ReadBlob("picture", "out.bin");
  EXPECT_EQ(ReadFile("out.bin"), bytes);
}

TEST_P(DatasetOnDatabase, AnErrorThatOnlyMentionsAConnectionIsRaised) {
  EXPECT_THAT(ErrorOf([&] { OpenRows(*x, "select * from connectinfo"); }), HasSubstr("connectinfo"));
  SetStatement(*x, "delete from connectinfo");
  EXPECT_THROW(x->execsql(), Exception);
  x->Submit("id", "1", "n");
  EXPECT_THROW(x->insert("connectinfo"), Exception);
  EXPECT_EQ(reconnects, 0);
}

TEST_P(DatasetOnServer, EveryOperationOutlivesADroppedConnection) {
  const std::function<void()> operations[] = {
      [&] { Add(1, "once"); },
      [&] { x->Edit("item", "id=1"), x->Submit("name", "sent", "c"), x->Post(); },
      [&] { SetStatement(*x, "update item set qty=qty+1"), x->execsql(); },
      [&] { x->WriteStream("note", "item", "id=1", "memo", false); },
      [&] { EXPECT_TRUE(x->FindRecord("item", "id=1")); },
      [&] { EXPECT_THAT(OpenRows(*x, "select name, qty, note from item"), ElementsAre("sent|2|memo")); },
      [&] { x->DeleteRecord("item", "id=1"); },
  };
  for (const auto& operation : operations) {
    db.DropConnections();
    operation();
  }
  EXPECT_EQ(reconnects, std::ssize(operations));
  EXPECT_EQ(db.Value("select count(*) from item"), "0");
}

TEST_P(DatasetOnServer, AStatementThatMayHaveRunIsRepeatedOnlyWhereItCannotWrite) {
  // Each function records its call where a kill does not undo it, then sleeps.
  const std::string drawn = OnPostgres() ? "select case when is_called then last_value else 0 end from bumps"
                                         : "select next_not_cached_value - 1 from bumps";
  const std::string refused = OnPostgres() ? "may have run, so it was not sent again: cannot execute nextval()"
                                           : "may have run, so it was not sent again: Cannot execute statement in a "
                                             "READ ONLY transaction";
  // The text shows the write, which is not sent again.
  const std::string lost = "The database connection was lost: ";
  struct Case {
    std::string sql;
    /// Counts the calls; empty for a statement that reads.
    std::string calls;
    /// What the error holds; empty for none.
    std::string error;
  };
  std::vector<Case> cases;
  if (OnPostgres()) {
    db.Run(
        "create sequence bumps;"
        "create function bump() returns bigint language plpgsql as "
        "$$ declare n bigint := nextval('bumps'); begin perform pg_sleep(0.5); return n; end $$;"
        "create function bump_pair(a int, b int) returns boolean language sql as $$ select bump() > 0 $$;"
        "create operator === (leftarg = int, rightarg = int, function = bump_pair);"
        "create function bump_text(a int, b text) returns text language sql as $$ select b || bump() $$;"
        "create operator + (leftarg = int, rightarg = text, function = bump_text);"
        "create type wr as (v bigint);"
        "create function to_wr(int) returns wr language sql as $$ select row(bump())::wr $$;"
        "create cast (int as wr) with function to_wr(int);"
        "create function bump_check(int) returns boolean language sql as $$ select bump() > 0 $$;"
        "create domain dchk as int check (bump_check(value));");
    // Named like functions of other kinds, like the keyword forms, or an overload of one of the database's own.
    for (const char* name : {"\"substring\"", "\"overlay\"", "day", "iif", "length", "f$"}) {
      db.Run(
          fmt::format("create function {}(i int, j int default 0) returns bigint language sql as "
                      "$$ select bump() $$;",
                      name));
    }
    cases = {{"select count(*), max(id) from item, (select pg_sleep(0.5)) as pause", "", ""},
             {"select nextval('bumps'), pg_sleep(0.5)", drawn, lost},
             {"select 1; do $$ begin perform bump(); end $$", drawn, lost},
             {"select bump()", drawn, refused},
             {"select day(1)", drawn, refused},
             {"select iif(1)", drawn, refused},
             {"select length(1)", drawn, refused},
             {"select 1 === 0", drawn, refused},
             {"select 1 + 'a'::text", drawn, refused},
             {"select 1::wr", drawn, refused},
             {"select cast(1 as wr)", drawn, refused},
             {"select 1::dchk", drawn, refused},
             {"select substring(1, 2)", drawn, refused},
             {"select overlay(1, 2)", drawn, refused},
             {"select f$(1)", drawn, refused},
             {"select 1 as r -- c\r, bump() as q", drawn, refused}};
  } else {
    db.Run("create sequence bumps nocache; create table bumped (id integer) engine=MyISAM;");
    const std::string bumped = "select count(*) from bumped";
    for (const char* name : {"bump", "initcap", "split_part", "f$"}) {
      db.Run(
          fmt::format("DELIMITER //\ncreate function {}(i integer) returns integer modifies sql data "
                      "begin insert into bumped values (i); return sleep(0.5); end //\nDELIMITER ;\n",
                      name));
    }
    db.Run(
        "DELIMITER //\ncreate function draw(i integer) returns integer modifies sql data "
        "begin declare n integer default nextval(bumps); return sleep(0.5); end //\nDELIMITER ;\n");
    cases = {{"select count(*), max(id) from item where sleep(0.5) = 0", "", ""},
             {"select nextval(bumps), sleep(0.5)", drawn, lost},
             {"select draw(1)", drawn, refused},
             {"select bump(1)", bumped, refused},
             {"select initcap(1)", bumped, refused},
             {"select split_part(1)", bumped, refused},
             {"select f$(1)", bumped, refused},
             {"select 1 /*! , bump(1) */", bumped, refused},
             {"select 1 /*!100000 , bump(1) */", bumped, refused},
             {"select 1 /*M! , bump(1) */", bumped, refused}};
  }
  Add(1, "one");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string before = c.calls.empty() ? "" : db.Value(c.calls);
    reconnects = 0;
    auto killer = KillWhenAsleep();
    StringList rows;
    const std::string error = ErrorOf([&] { rows = OpenRows(*x, c.sql); });
    killer.get();
    EXPECT_EQ(reconnects, 1);
    if (c.calls.empty()) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_THAT(rows, ElementsAre(testing::StartsWith("1|1")));
    } else {
      EXPECT_THAT(error, HasSubstr(c.error));
      EXPECT_EQ(StrToInt(db.Value(c.calls)), StrToInt(before) + 1);
    }
  }
}

// The reconnect may throw from inside the loop of the buffered forms, whose statement may have run by then.
TEST_P(DatasetOnServer, AReconnectThatFailsEndsTheStatementThatMayHaveRun) {
  db.Run(OnPostgres() ? "create sequence bumps;" : "create sequence bumps nocache;");
  const std::string sql = OnPostgres() ? "select nextval('bumps'), pg_sleep(0.5)" : "select nextval(bumps), sleep(0.5)";
  const std::string drawn =
      OnPostgres() ? "select last_value from bumps" : "select next_not_cached_value - 1 from bumps";
  const std::function<void()> operations[] = {[&] { OpenRows(*x, sql); }, [&] { SetStatement(*x, sql), x->execsql(); }};
  const SqlError refused("The database connection was lost: no answer", SqlError::Cause::NotConnected);
  int expected = 0;
  for (const auto& operation : operations) {
    // It fails once, as while the server restarts.
    int calls = 0;
    connection.ReConnectToDatabase = [&] {
      if (++calls == 1) throw refused;
      connection.Attach(ConnectSql(db.login()));
      return true;
    };
    auto killer = KillWhenAsleep();
    EXPECT_EQ(ErrorOf(operation), refused.what());
    killer.get();
    EXPECT_EQ(db.Value(drawn), std::to_string(++expected));
    connection.ReConnectToDatabase();
  }
}

// Each round's kill comes a random pause after the statement has started: mostly while it runs, sometimes after it,
// when the next round finds the connection gone.
TEST_P(DatasetOnServer, AReadThatCallsFunctionsGoesThroughARandomKill) {
  constexpr int kRounds = 30;
  constexpr int kRows = 200'000;
  db.Run(
      fmt::format("{}insert into item (id) with recursive n(i) as (select 1 union all select i + 1 from n where "
                  "i < {}) select i from n;",
                  OnPostgres() ? "" : "set max_recursive_iterations = 1000000;", kRows));
  const std::string sessions =
      OnPostgres() ? "select pid from pg_stat_activity where usename = current_user and pid <> pg_backend_pid()"
                   : "select id from information_schema.processlist where user = substring_index(current_user(), "
                     "'@', 1) and id <> connection_id()";
  const std::string running = sessions + (OnPostgres() ? " and state = 'active' and query like 'select count%'"
                                                       : " and info like 'select count%'");
  std::minstd_rand random(std::random_device{}());
  int through = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> done = false;
    const auto pause = std::chrono::microseconds(std::uniform_int_distribution(0, 20000)(random));
    auto killer = std::async(std::launch::async, [&] {
      WaitUntil([&] { return done || !db.Value(running).empty(); });
      std::this_thread::sleep_for(pause);
      for (const std::string& session : db.Rows(sessions)) Kill(session);
    });
    StringList rows;
    const std::string error = ErrorOf([&] { rows = OpenRows(*x, "select count(*), max(id) from item"); });
    done = true;
    killer.get();
    if (error == "(no error)" && rows == StringList{fmt::format("{0}|{0}", kRows)}) ++through;
  }
  EXPECT_GE(through, kRounds * 9 / 10);
  EXPECT_GE(reconnects, kRounds / 2);
}

TEST_P(DatasetOnServer, NothingOfADeadTransactionReachesTheNewConnection) {
  connection.Sql().Begin();
  Add(1, "debit");
  db.DropConnections();
  EXPECT_THROW(Add(2, "credit"), Exception);
  EXPECT_THROW(Add(3, "a caller that carries on"), Exception);
  EXPECT_EQ(db.Value("select count(*) from item"), "0");
}

TEST_P(DatasetOnServer, RunsAStoredProcedure) {
  db.Run(OnPostgres() ? "create procedure pair(a int, b int, inout s int, inout p int) language plpgsql as "
                        "$$ begin s := a + b; p := a * b; end $$;"
                      : "DELIMITER //\ncreate procedure pair(a int, b int, out s int, out p int) "
                        "begin set s = a + b; set p = a * b; end //\nDELIMITER ;\n");
  EXPECT_EQ(x->StoredProcExec("Pair", "3~4~~9", "sum,product"), "sum=7~product=12~");
  EXPECT_EQ(x->StoredProcExec("missing", "1", "a"), "");
  EXPECT_THAT(Log(), HasSubstr("\\uXDS\\DStoredProcExec - "));
  EXPECT_THAT(Trace(), HasSubstr("Error in stored procedure : MISSING\r\nError Message : "));
}

TEST_F(DatasetFixture, TheAdoFormSendsANumberWithEveryDigit) {
  TestDatabase db(Engine::Odbc);
  db.Run(
      "create table amount (id integer, n numeric(32,10));"
      "insert into amount values (1, 12345678901234.5678), (2, -0.0000000001), (3, 1e20);");
  Connect("postgre", db.login());
  const auto x = Dataset();
  SetStatement(*x, "select id from amount where n = :n");
  for (const auto& [given, id] : {std::pair{"12345678901234.5678", "1"},
                                  {" -.0000000001 ", "2"},
                                  {"100000000000000000000", "3"},
                                  {"1E20", "3"},
                                  {"12345678901234.5679", ""}}) {
    x->AssignParam(0, given, "n");
    EXPECT_EQ(Join(OpenRows(*x), ","), id) << given;
  }
  x->AssignParam(0, "12,5", "n");
  EXPECT_THAT(ErrorOf([&] { x->open(); }), HasSubstr("12,5"));
}

// The buffered form reads a number into a double, so it finds only what a double holds: up to 15 digits, or the
// double's own 17. One of more than 38 digits, wider than some servers' decimals, goes as a double.
TEST_F(DatasetFixture, TheBufferedAdoFormSendsTheShortestTextOfItsNumbers) {
  TestDatabase db(Engine::Odbc);
  const StringList numbers = Split(
      "0.1 -0.3 99.99 0.07 12345678901234.56 -12345678901234.56 7000000000000000000000000000000000000 1e-10 2.5 "
      "9007199254740993 1e40",
      " ");
  db.Run("create table amount (id integer, n numeric(70,20));");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    db.Run(fmt::format("insert into amount values ({}, {});", i, numbers[i]));
  }
  Connect("postgre", db.login());
  for (const bool buffered : {false, true}) {
    const auto x = Dataset(buffered);
    SetStatement(*x, "select id from amount where n = :n");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      x->AssignParam(0, numbers[i], "n");
      EXPECT_EQ(Join(OpenRows(*x), ","), std::to_string(i)) << numbers[i] << (buffered ? " buffered" : "");
    }
  }
}

TEST_F(DatasetFixture, AValueTooLargeForMariaDbIsRefusedWithItsCause) {
  DatabaseServer server(Engine::MariaDb);
  ConnectSql(AdministratorLogin(Engine::MariaDb, server.port()))->Execute("SET GLOBAL max_allowed_packet = 1048576");
  TestDatabase db(server);
  db.Run("create table item (id integer, picture mediumblob); insert into item values (1, 'old');");
  Connect("mysql", db.login());
  const auto x = Dataset();
  WriteFile("large.bin", std::string(2'000'000, 'x'));
  const std::string error = ErrorOf([&] { x->WriteBlob("picture", "item", "id=1", "large.bin"); });
  EXPECT_THAT(error, HasSubstr("max_allowed_packet"));
  EXPECT_THAT(error, testing::Not(HasSubstr("connection was lost")));
  EXPECT_EQ(reconnects, 0);
  SetStatement(*x, "update item set picture = '" + std::string(2'000'000, 'y') + "'");
  EXPECT_THAT(ErrorOf([&] { x->execsql(); }), HasSubstr("max_allowed_packet"));
  EXPECT_EQ(reconnects, 0);
  EXPECT_EQ(db.Value("select picture from item"), "old");

  WriteFile("large.bin", std::string(1'000'000, 'x'));
  x->WriteBlob("picture", "item", "id=1", "large.bin");
  EXPECT_EQ(db.Value("select length(picture) from item"), "1000000");
}

TEST_F(DatasetFixture, EveryPathLowersTableNamesOnMariaDb) {
  TestDatabase db(Engine::MariaDb);
  db.Run("create table item (id int, name varchar(20));");
  Connect("mysql", db.login());
  gf.lowercase_tablenames = true;
  for (const bool buffered : {false, true}) {
    const auto x = Dataset(buffered);
    x->Submit("id", "1", "n");
    x->AddOrEdit("Item", "id=1");
    x->Submit("id", "2", "n");
    x->AddOrEdit("Item", "id=1");
    x->WriteStream("name", "Item", "id=2", "memo", false);
    SetStatement(*x, "Update Item set id=id+1");
    x->execsql();
    EXPECT_THAT(OpenRows(*x, "select * from Item"), ElementsAre("3|memo"));
    x->SetSqlText("select * from ITEM");
    x->SetActive(true);
    x->DeleteRecord("Item", "");
  }
  const auto x = Dataset(true);
  x->CDS->SetCommandText("insert into Item (name) values (:name)");
  x->CDS->Params().ParamByName("Name").SetAsString("direct");
  EXPECT_EQ(x->CDS->Execute(), 1);
}

}  // namespace
}  // namespace rvx::test
