#include "script_fixture.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

/// A bicycle (1) is two wheels (2) and a frame (3). Bolts (4) go into both.
class Planning : public ScriptFixture {
 protected:
  Planning() {
    database.Run(R"(
      insert into bommaster values (90, 1);
      insert into bomtree (bomtreeid, bomid, mtreeid, mlevel, itemid, bomqty, leadtime) values
        (11, 90, 1, 1, 1, 1, 2), (12, 90, 2, 2, 2, 2, 3), (13, 90, 3, 3, 4, 4, 1), (14, 90, 4, 2, 3, 1, 1), (15, 90, 5, 3, 4, 6, 1);
      insert into itemmaster values (1, 0, 0), (2, 0, 25), (3, 2, 0), (4, 10, 50);
      insert into stockvalue values (1, 'p', 5), (1, 'm', 2), (4, 'p', 30);
      insert into schrec values (3, '2024-03-15', 6, 1);
      insert into demand values (1, '2024-03-10', 10), (1, '2024-03-25', 20), (1, '2024-03-12', 0), (7, '2024-03-12', 4);)");
  }

  StringList Plan() {
    return database.Rows(
        "select itemid, reqdate, plandate, round(demandqty), round(actualqty), round(avlqty), round(finalqty)"
        " from mrptable order by mrptableid");
  }
};

INSTANTIATE_TEST_SUITE_P(On, Planning, Servers(), testing::PrintToStringParamName());

TEST_P(Planning, MatchesThePlanWorkedOutByHand) {
  Script("domrp({}, {})");
  // item | required | start | gross | needed | available | to make
  EXPECT_EQ(Plan(), (StringList{
                        "1|2024-03-10|2024-03-08|10|10|3|7",
                        "2|2024-03-08|2024-03-05|20|14|0|25",
                        "4|2024-03-05|2024-03-04|80|100|30|100",
                        "3|2024-03-08|2024-03-07|10|7|0|9",
                        "4|2024-03-07|2024-03-06|60|54|30|50",
                        "1|2024-03-25|2024-03-23|20|20|0|20",
                        "2|2024-03-23|2024-03-20|40|40|11|50",
                        "4|2024-03-20|2024-03-19|160|200|26|200",
                        "3|2024-03-23|2024-03-22|20|20|7|15",
                        "4|2024-03-22|2024-03-21|120|90|26|100",
                    }))
      << client.Log();

  Script("domrp({13/03/2024}, {})");
  EXPECT_EQ(Plan().size(), 5U);
}

TEST_P(Planning, NeedsDemandsOnlyForABlankDate) {
  Script("domrp({}, {})");
  database.Run("delete from demand;");
  EXPECT_EQ(ValueOf("domrp({01/03/2024}, {31/03/2024})"), "");
  EXPECT_EQ(Plan(), StringList{});
  EXPECT_THAT(ValueOf("domrp({01/03/2024}, {})"), HasSubstr("failed"));
}

TEST_P(Planning, AFailedRunIsShownAndLoggedButNotRaised) {
  database.Run("update bomtree set mlevel = 1 where mtreeid = 4;");
  EXPECT_EQ(ValueOf("domrp({}, {})"), "");
  EXPECT_THAT(client.Log(), HasSubstr("\\uParse\\DoMRP - Improper bom tree"));
  EXPECT_EQ(Plan().size(), 3U);

  database.Run("delete from qrprops where name = 'bom';");
  EXPECT_EQ(ValueOf("domrp({}, {})"), "");
  EXPECT_EQ(dialogs.shown, (StringList{"Improper bom tree", "<mrp> tag is not found"}));
  EXPECT_EQ(Plan(), StringList{});
}

}  // namespace
}  // namespace rvx::test
