#include "provider/provider_fixture.h"

namespace rvx::test {
namespace {

class Trees : public ProviderOnServer {};
INSTANTIATE_TEST_SUITE_P(On, Trees, kServers, testing::PrintToStringParamName());

TEST_P(Trees, ViewsAreKeyedAndFoundInAnyCase) {
  EXPECT_EQ(provider.GetTreeViews("accounts").Xml(), "<root/>");
  provider.SaveTreeViews("Main", "Old", "ACCOUNTS", "all", "t", "a.png");
  provider.SaveTreeViews("MAIN", "Yearly", "ACCOUNTS", "leaf", "f", "b.png");
  provider.SaveTreeViews("side", "Daily", "Accounts", "", "", "");
  provider.SaveTreeViews("other", "Other", "items", "", "", "");
  EXPECT_EQ(provider.GetTreeViews("accounts").Xml(), "<root><row1>Daily</row1><row2>Yearly</row2></root>");
  EXPECT_EQ(db.Rows("select * from qrntreeviews where lower(vname) = 'main'"),
            StringList{"MAIN|Yearly|ACCOUNTS|leaf|f|b.png"});
}

TEST_P(Trees, ANodeIsSavedEvenAfterAWriteThatFailed) {
  db.Run(
      "drop table qrntreeviews;"
      "create table nodes (name text, transid text, transdesc text, treeorder text, treelevel text,"
      "  transidname text, parent text, gori text, ptable text, pfield text, recordid text);");
  EXPECT_THROW(provider.SaveTreeViews("v", "v", "t", "", "", ""), Exception);
  for (const char* order : {"1", "02"})
    provider.SetTreeTable("nodes", "Cash", "a", "b", order, "3", "c", "d", "e", "f", "g", "4");
  EXPECT_EQ(db.Rows("select * from nodes"), StringList{"Cash|a|b|02|3|c|d|e|f|g|4"});

  provider.MoveNode(1, 2, 3, 4, "Cash", "", "", "", "", "");
  provider.SortNode("a", "b", 1, 2, "", "");
  EXPECT_FALSE(Contains(Trace(), ">>Calling"));
}

}  // namespace
}  // namespace rvx::test
