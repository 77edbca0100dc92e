#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/sql/driver_fixture.h"
#include "support/child_process.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class EmbeddedDatabase : public testing::Test {
 protected:
  TestDatabase database{Engine::Sqlite};
};

TEST_F(EmbeddedDatabase, AMissingOrDamagedFileIsAnErrorThatNamesIt) {
  WriteFile(database.file(), std::string(2000, 'x'));
  EXPECT_THAT(SqlErrorOf([&] { database.Connect(); }).what(), HasSubstr("TallowAccessDSN.db"));
  DeleteFile(database.file());
  EXPECT_THAT(SqlErrorOf([&] { database.Connect(); }).what(), HasSubstr("TallowAccessDSN.db"));
  EXPECT_FALSE(FileExists(database.file()));
}

TEST_F(EmbeddedDatabase, AnswersTheAccessFunctions) {
  const SqlResult time = database.Connect()->Execute("Select now() as sdt from dual");
  EXPECT_EQ(time.columns.at(0).type, ftDateTime);
  EXPECT_NEAR(TryParseSqlDateTime(time.Cell(0, 0)).value(), Now(), 0.01);
  EXPECT_EQ(
      database.Value("select lcase('AbC'), lcase(null), nvl(null, 2), 'now() - 1 for update' from dual for update"),
      "abc|NULL|2|now() - 1 for update");
}

TEST_F(EmbeddedDatabase, StoresDatesSoThatTheyCompareAndSubtract) {
  database.Run(
      "create table visit (id integer, seen date);"
      "insert into visit values (1, format('31/01/2020 08:05:09', 'dd/mm/yyyy hh:nn:ss')), (2, now() - 0.5),"
      " (3, now()-(1+1)), (4, '01/02/2020 00:00:00'), (5, null)");
  EXPECT_THAT(database.Rows("select id from visit v where (now()-v.SEEN > 1)"), ElementsAre("1", "3", "4"));
  EXPECT_THAT(database.Rows("select seen from visit where id in (1, 4)"),
              ElementsAre("2020-01-31 08:05:09", "2020-02-01 00:00:00"));
  EXPECT_EQ(database.Value("select format(seen, 'mm/yyyy') from visit"), "01/2020");
}

TEST_F(EmbeddedDatabase, AltersColumnsAndConstraintsAllOrNothing) {
  database.Run(
      "Create Table [BOOK] (id integer primary key, [memo] Memo, [code]  Text(5), price numeric(8,2));"
      "create table copy (book integer references book(id) on delete cascade); create index by_code on book (code);"
      "insert into book values (1, '007', 'a', 1), (2, '1e3', 'a', 2); insert into copy values (1);"
      "Alter table [BOOK] modify [code]  Text(30)");
  EXPECT_EQ(database.Connect()->Execute("select code from book").columns.at(0).size, 30);
  EXPECT_THROW(database.Run("Alter table [BOOK] add constraint one_code unique (code)"), SqlError);

  database.Run("Alter table [BOOK] add constraint one_price unique (price)");
  EXPECT_TRUE(SqlErrorOf([&] { database.Run("update book set price = 1"); }).IsDuplicateKey());
  database.Run("Alter table [BOOK] drop constraint one_price; update book set price = 1");

  EXPECT_THAT(database.Rows("select * from book indexed by by_code, copy"), ElementsAre("1|007|a|1|1", "2|1e3|a|1|1"));
  EXPECT_THROW(database.Run("insert into copy values (9)"), SqlError);
}

TEST_F(EmbeddedDatabase, ServesSeveralProcessesAtOnce) {
  database.Connect()->Execute("create table counter as select 0 as n");
  const auto count = [&] {
    const auto driver = database.Connect();
    const auto close_gate = [&] { driver->Execute("create table gate (id integer)"); };
    for (int i = 0; i < 5; ++i) {
      WaitUntil([&] { return !Contains(SqlErrorOf(close_gate).what(), "already exists"); });
      driver->Execute("drop table gate");
      driver->Begin();
      const SqlResult last = driver->Execute("select n from counter");
      driver->Execute("update counter set n = :last + 1", {{SqlValue::Text(std::string(last.Cell(0, 0)))}});
      driver->Commit();
    }
  };
  std::vector<pid_t> children;
  for (int i = 0; i < 4; ++i) {
    if (children.emplace_back(fork()) != 0) continue;
    SqlErrorOf(count);
    _exit(0);
  }
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  EXPECT_EQ(database.Value("select n from counter"), "20");
}

}  // namespace
}  // namespace rvx::test
