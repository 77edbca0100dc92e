#include <gmock/gmock.h>

#include "support/errors.h"
#include "support/site.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(ConnectionNumbers, ANumberWithoutItsRowConnectsButMakesNoIds) {
  Site site(Engine::Postgres);
  site.database().Run("drop table connectinfo;");
  Client client(site);
  TDBManager& dbm = client.dbm();
  EXPECT_EQ(dbm.Connection->ConnectNo, 1);
  EXPECT_THAT(client.Log(), HasSubstr("\\uDBManager\\PostGreOpenConnection - "));
  EXPECT_THAT(ErrorOf([&] { dbm.Gen_id(dbm.Connection); }), HasSubstr("could not be read"));
}

TEST(ConnectionNumbers, TheTableHandsOutFreeAndIdleNumbersAgain) {
  Site site(Engine::Sqlite);
  TestDatabase& database = site.database();
  database.Run(
      "insert into connectinfo values (1, 7, now(), 'T'), (2, 41, now(), 'F'), (3, 1000000000, '2020-01-01', 'T');");
  const auto rows = [&] { return database.Rows("select connectno, lastnumber, active from connectinfo order by 1"); };
  {
    Client freed(site);
    const Client idle(site);
    const Client added(site);
    freed.dbm().Gen_id(freed.dbm().Connection);
    EXPECT_THAT(rows(), ElementsAre("1|7|T", "2|42|T", "3|0|T", "4|0|T"));

    database.Run("update connectinfo set lastupdated = '2020-01-01' where connectno = 2;");
    EXPECT_EQ(ErrorOf([&] { freed.dbm().Gen_id(freed.dbm().Connection); }), "Invalid connection");
  }
  EXPECT_THAT(rows(), ElementsAre("1|7|T", "2|42|F", "3|0|F", "4|0|F"));

  database.Run("delete from connectinfo; insert into connectinfo values (9999, 0, now(), 'T');");
  const WorkingFolder outside;
  EXPECT_EQ(ErrorOf([&] { const Client late(site); }), "Connections exhausted");
  EXPECT_EQ(database.Value("select count(*) from sqlite_master where name = 'connecttemp'"), "0");
}

}  // namespace
}  // namespace rvx::test
