#include "foundation/sql_text.h"
#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

class Catalogue : public ProviderOnServer {
 protected:
  Catalogue() {
    db.Run(
        "insert into tstructs (name, caption, blobno) values ('sale', 'sales', 1), ('sale', 'sales', 2),"
        "  ('stock', 'Stock', 1), ('buy', 'Buying', 1);"
        "insert into qrntree (name, caption, blobno) values ('accounts', 'Accounts', 1);"
        "insert into prints (name, caption, sname, blobno) values ('bill', 'Bill', 'tSale', 1), ('slip', 'Slip', "
        "'tstock', 1);"
        "insert into qruseraccess values ('clerk', 'sale', 't', 1), ('clerk', 'buy', 'i', 1), ('clerk', 'stock', 'p', "
        "1);");
  }
};
INSTANTIATE_TEST_SUITE_P(On, Catalogue, kServers, testing::PrintToStringParamName());

TEST_P(Catalogue, FollowsTheUsersRoles) {
  SetRoles("clerk,default");
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(),
            "<root><buy>Buying</buy><sale>sales</sale><stock>Stock</stock></root>");

  // Only the role of exactly that name sees everything.
  SetRoles("nodefault,clerk,defaulters");
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(), "<root><sale>sales</sale></root>");
  EXPECT_EQ(provider.GetAllStructures("prints").Xml(), "<root><slip>Slip</slip></root>");
  EXPECT_EQ(provider.GetAllStructures("qrntree").Xml(), "<root><accounts>Accounts</accounts></root>");

  SetRoles("");
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(), "<root/>");
}

TEST_P(Catalogue, AGrantReachesOnlyTheDefinitionOfItsOwnName) {
  db.Run(
      "insert into tstructs (name, caption, blobno) values ('Sale', 'Sales', 1), ('sâle', 'accented', 1),"
      "  ('Stock', 'Stocks', 1);"
      "insert into prints (name, caption, sname, blobno) values ('tag', 'Tag', 'tStock', 1);"
      "insert into qruseraccess values ('boss', 'Sale', 't', 1);");
  SetRoles("clerk");
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(), "<root><sale>sales</sale></root>");
  EXPECT_EQ(provider.GetAllStructures("prints").Xml(), "<root><slip>Slip</slip></root>");
  SetRoles("boss");
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(), "<root><Sale>Sales</Sale></root>");
}

TEST_P(Catalogue, ListsPrintFormsAndImages) {
  db.Run("insert into images (name, blobno) values ('logo.png', 1), ('logo.png', 2), ('back.gif', 1);");
  EXPECT_EQ(provider.GetAllImages().Xml(), "<root><back.gif/><logo.png/></root>");
  EXPECT_EQ(provider.GetPrintForms("TSALE").Xml(), "<root><bill>Bill</bill></root>");
  EXPECT_EQ(provider.GetPrintForms("\\' or 1=1 -- ").Xml(), "<root/>");
}

TEST_P(Catalogue, ListsWhatChangedSinceTheLastSignInToTheMinute) {
  const auto stamp = [&](int minute) {
    return ConvertToDBDateTime(dbm.Connection->DbType, EncodeDateTime({2024, 3, 9}, {14, minute}));
  };
  gf.lastlogintime = stamp(30);
  db.Run("update tstructs set updatedon = '" + stamp(31) +
         "' where name = 'sale';"
         "update tstructs set updatedon = '" +
         stamp(29) +
         "' where name = 'buy';"
         "update tstructs set updatedon = '3/9/2024 5:00 PM' where name = 'stock';");
  EXPECT_EQ(provider.GetAllStructDTime().Xml(),
            "<root><qrprops/><qrpages/><tstructs><sale>" + stamp(31) +
                "</sale></tstructs><iviews/><lviews/><pdfprops/><printprops/><images/></root>");

  gf.structURL = "structures";
  remote.s = "<root><tstructs><buy>no</buy><sale>later</sale></tstructs></root>";
  EXPECT_EQ(provider.GetAllStructDTime().Root().Child("tstructs").Xml(),
            "<tstructs><sale>" + stamp(31) + "</sale><sale>later</sale></tstructs>");
}

TEST_P(Catalogue, IsCompletedByASeparateStructureServer) {
  SetRoles("clerk");
  remote.s = "<root><sale>other</sale><rent>Rent</rent></root>";
  gf.structURL = gf.dataURL = "one server";
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(), "<root><sale>sales</sale></root>");

  gf.structURL = "another";
  EXPECT_EQ(provider.GetAllStructures("tstructs").Xml(), "<root><sale>sales</sale><rent>Rent</rent></root>");
  EXPECT_EQ(remote.xmlstg, R"(<root qrnapp="app" trace="true"><sname>tstructs</sname></root>)");

  remote.s = "<error>refused</error>";
  EXPECT_EQ(ErrorOf([&] { provider.GetPrintForms("tsale"); }), "refused");
}

TEST_F(RecordedProvider, SqlServerHasItsOwnCatalogueStatements) {
  SetKind("ms sql");
  SetRoles("clerk");
  gf.DbDateString = "CONVERT(VARCHAR(23), ':value', 101)";
  gf.lastlogintime = "03/09/2024";
  database.Answer("select name", MakeResult({{"name", ftString}}, {}));
  provider.GetAllStructures("prints");
  provider.GetAllStructDTime();
  EXPECT_THAT(
      database.Sql(),
      testing::IsSupersetOf(
          {"select name,caption from prints where blobno=1 and substring(sname,2,6) in (SELECT SNAME FROM QRUSERACCESS "
           "WHERE STYPE = 'p' AND RNAME IN ('clerk')) order by lower(caption)",
           "select name,updatedon from iviews where (blobno=1) and (updatedon not like '%M%') and datediff(minute,"
           "CONVERT(VARCHAR(23), '03/09/2024', 101) , CONVERT(VARCHAR(23), updatedon, 101)) > 0 order by name"}));
}

}  // namespace
}  // namespace rvx::test
