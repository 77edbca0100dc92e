#include <fmt/core.h>

#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

std::string Names(const XmlDocument& list) {
  StringList names;
  for (const XmlNode& entry : list.Root().Children()) names.push_back(entry.Name());
  return Join(names, " ");
}

class Pages : public ProviderOnServer {
 protected:
  Pages() {
    db.Run(
        "insert into qrpages (name, caption, type, parent, ordno, levelno, category, pagetype, blobno) values"
        " ('sale', 'Sale', 'p', 'trade', 3, 2, 'Sales', 'form', 1), ('top', 'Top', 'h', null, 1, 0, null, null, 1),"
        " ('trade', 'Trade', 'h', 'top', 2, 1, null, null, 1), ('shop', 'Shop', 'p', 'trade', 4, 2, null, 'web', 1),"
        " ('pay', 'Pay', 'p', 'top', 5, 1, 'staff', null, 1);"
        "insert into qruseraccess values ('clerk', 'sale', 'p', 1), ('clerk', 'shop', 'p', 1), ('clerk', 'pay', 't', "
        "1);");
  }
};
INSTANTIATE_TEST_SUITE_P(On, Pages, kServers, testing::PrintToStringParamName());

TEST_P(Pages, TheMenuFollowsRolesAndCategories) {
  SetRoles("default");
  EXPECT_EQ(Names(provider.GetAllPages("")), "top trade sale pay");
  gf.pageaccess = "sales,stock";
  EXPECT_EQ(Names(provider.GetAllPages("")), "top trade sale");

  SetRoles("clerk,nodefault");
  EXPECT_EQ(Names(provider.GetPageOrderXMLForPageDesign()), "trade sale shop");
  const XmlDocument menu = provider.GetAllPages("");
  EXPECT_EQ(Names(menu), "trade sale");
  EXPECT_EQ(menu.Root().FirstChild().Xml(),
            R"(<trade group="pop" img="" visible="" parent="top" levelno="1" pagetype="" type="h">Trade</trade>)");

  SetRoles("guest");
  EXPECT_EQ(ErrorOf([&] { provider.GetAllPages(""); }), "User Roles not defined for this user");
}

TEST_P(Pages, AGrantReachesOnlyThePageOfItsOwnName) {
  db.Run(
      "insert into qrpages (name, caption, type, parent, ordno, levelno, blobno) values"
      " ('Sale', 'Other sale', 'p', 'Top', 6, 1, 1), ('Top', 'Other top', 'h', null, 0, 0, 1),"
      " ('Trade', 'Other trade', 'h', 'top', 7, 1, 1);");
  SetRoles("clerk");
  EXPECT_EQ(Names(provider.GetAllPages("")), "trade sale");
  EXPECT_EQ(Names(provider.GetPageOrderXMLForPageDesign()), "trade sale shop");

  for (const char* name : {"pay", "Pay"})
    provider.SetStructure("tstructs", name, "", XmlDocument::Parse(R"(<root wflow="T"/>)"), false);
  EXPECT_EQ(Names(provider.GetAllWorkFlowTStructs()), "pay");
}

TEST_P(Pages, ALongMenuListsEachPageOnceAndInOrder) {
  StringList rows, expected{"top"};
  for (int i = 1000; i < 2000; ++i) {
    rows.push_back(fmt::format("('p{0}', 'top', {0}, 1, 1)", i));
    expected.push_back(fmt::format("p{}", i));
  }
  db.Run("insert into qrpages (name, parent, ordno, levelno, blobno) values " + Join(rows, ",") +
         ";"
         "insert into qruseraccess select 'boss', name, 'p', 1 from qrpages where ordno >= 1000;");
  SetRoles("boss");
  EXPECT_EQ(Names(provider.GetAllPages("")), Join(expected, " "));
}

TEST_P(Pages, APageThatIsSavedAgainKeepsItsPlace) {
  provider.SetStructure("qrpages", "sale", "Selling",
                        XmlDocument::Parse(R"(<root parent="top" ordno="9"><body/></root>)"), false);
  for (const bool from_cache : {true, false}) {
    gf.RunMode = from_cache;
    provider.GetPage("sale", "", "");
    EXPECT_EQ((StringList{provider.GetPageCaption, provider.PageParent, provider.PageOrdNo}),
              (StringList{"Selling", "trade", "3"}));
  }
  EXPECT_EQ(db.Value("select category, pagetype from qrpages where name = 'sale'"), "Sales|form");

  provider.GetPage("gone", "", "");
  EXPECT_EQ(provider.GetPageName, "");
}

TEST_P(Pages, WorkflowsAreListedByRole) {
  for (const char* name : {"pay", "hire"})
    provider.SetStructure("tstructs", name, "", XmlDocument::Parse(R"(<root wflow="T"/>)"), false);
  provider.SetStructure("tstructs", "sale", "", XmlDocument::WithRoot("root"), false);
  SetRoles("default");
  EXPECT_EQ(Names(provider.GetAllWorkFlowTStructs()), "hire pay");
  SetRoles("clerk");
  EXPECT_EQ(Names(provider.GetAllWorkFlowTStructs()), "pay");
}

}  // namespace
}  // namespace rvx::test
