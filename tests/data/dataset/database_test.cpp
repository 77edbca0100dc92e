// The dataset on real databases, directly and buffered.

#include <fmt/format.h>

#include <future>
#include <tuple>

#include "data/dataset/dataset_fixture.h"
#include "platform/files.h"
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

class DatasetOnServer : public DatasetOnDatabase {};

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

TEST_P(DatasetOnServer, OnlyAStatementThatCannotWriteIsRepeatedAfterALossInFlight) {
  struct Case {
    std::string sql;
    /// What the statement changes, read after it.
    std::string effect;
    std::string once;
    bool repeated;
  };
  std::vector<Case> cases;
  if (OnPostgres()) {
    db.Run("create sequence bumps;");
    // Named like functions of other kinds, or an overload of one of the database's own: each draws a number.
    for (const char* name : {"bump", "day", "iif", "length"}) {
      db.Run(
          fmt::format("create function {}(i int default 0) returns bigint language plpgsql as "
                      "$$ declare n bigint := nextval('bumps'); begin perform pg_sleep(0.5); return n; end $$;",
                      name));
    }
    cases = {{"select count(*) from item, (select pg_catalog.pg_sleep(0.5)) as pause", "", "", true},
             {"select nextval('bumps'), pg_sleep(0.5)", "select last_value from bumps", "1"},
             {"select bump()", "select last_value from bumps", "2"},
             {"select day(1)", "select last_value from bumps", "3"},
             {"select iif(1)", "select last_value from bumps", "4"},
             {"select length(1)", "select last_value from bumps", "5"},
             {"select 1; do $$ begin perform bump(); end $$", "select last_value from bumps", "6"}};
  } else {
    db.Run("create sequence bumps nocache; create table bumped (id integer) engine=MyISAM;");
    for (const char* name : {"bump", "initcap", "split_part"}) {
      db.Run(
          fmt::format("DELIMITER //\ncreate function {}(i integer) returns integer modifies sql data "
                      "begin insert into bumped values (i); return sleep(0.5); end //\nDELIMITER ;\n",
                      name));
    }
    cases = {{"select sleep(0.5)", "", "", true},
             {"select nextval(bumps), sleep(0.5)", "select next_not_cached_value from bumps", "2"},
             {"select bump(1)", "select count(*) from bumped", "1"},
             {"select initcap(1)", "select count(*) from bumped", "2"},
             {"select split_part(1)", "select count(*) from bumped", "3"},
             {"select 1 /*! , bump(1) */", "select count(*) from bumped", "4"},
             {"select 1 /*!100000 , bump(1) */", "select count(*) from bumped", "5"},
             {"select 1 /*M! , bump(1) */", "select count(*) from bumped", "6"}};
  }
  // Asleep, the statement has had its effect.
  const std::string asleep =
      OnPostgres() ? "select pid from pg_stat_activity where usename = current_user and wait_event = 'PgSleep'"
                   : "select id from information_schema.processlist where user = substring_index(current_user(), "
                     "'@', 1) and state = 'User sleep'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    reconnects = 0;
    auto killer = std::async(std::launch::async, [&] {
      std::string session;
      EXPECT_TRUE(WaitUntil([&] { return !(session = db.Value(asleep)).empty(); }));
      db.Run((OnPostgres() ? "select pg_terminate_backend(" + session + ")" : "kill connection " + session) + ";");
    });
    const std::string error = ErrorOf([&] { OpenRows(*x, c.sql); });
    killer.get();
    EXPECT_EQ(reconnects, 1);
    if (c.repeated) {
      EXPECT_EQ(error, "(no error)");
    } else {
      EXPECT_THAT(error, HasSubstr("connection"));
      EXPECT_EQ(db.Value(c.effect), c.once);
    }
  }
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
