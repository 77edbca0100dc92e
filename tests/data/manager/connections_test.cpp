#include "data/connections.h"

#include <gmock/gmock.h>

#include "support/site.h"

namespace rvx::test {
namespace {

TEST(Connections, ANameHasOneRecordOfWhichOnlyThePasswordIsReadAgain) {
  const WorkingFolder folder;
  TPConnect registry;
  EXPECT_THAT(ReadFile("qrapps.xml"), testing::HasSubstr("<connections"));
  registry.AddConnection("absent");
  EXPECT_EQ(registry.ErrorStr, "Improper Driver");

  WriteFile("qrapps.xml", "<connections><Main><db>MS SQL</db><driver>ADO</driver><pwd>a</pwd></Main></connections>");
  registry.dbtimeout = 9;
  registry.AddConnection("Main");
  WriteFile("qrapps.xml", "<connections><Main><db>oracle</db><pwd> Bb </pwd></Main></connections>");
  registry.AddConnection("Main");
  int index = 0;
  const TConnection* record = registry.GetConnectionRecord(" MAIN ", index);
  ASSERT_EQ(index, 1);
  EXPECT_EQ(std::tie(record->DbType, record->Driver, record->PWord, record->dbtimeout),
            std::tuple("ms sql", "ado", " Bb ", 9));

  registry.RemoveConnection("main");
  EXPECT_EQ(registry.GetConnectionRecord("Main", index), nullptr);
  EXPECT_EQ(index, -1);
}

TEST(Connections, TheManagerClosesTheDatasetsThatStillExist) {
  const Site site(Engine::Postgres);
  Client client(site);
  TDBManager& dbm = client.dbm();
  std::unique_ptr<TXDS> kept, freed;
  dbm.GetData(kept, "qrprops", "name = 'app'").open();
  dbm.GetData(freed, "qrprops", "1=1").open();
  freed.reset();
  ASSERT_TRUE(kept->Active());
  dbm.CloseAllDS();
  EXPECT_FALSE(kept->Active());
}

}  // namespace
}  // namespace rvx::test
