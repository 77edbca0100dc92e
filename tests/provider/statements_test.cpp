#include <functional>
#include <regex>

#include "platform/files.h"
#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

class Statements : public ProviderOnServer {
 protected:
  Statements() {
    db.Run(
        "create table items (id integer, name varchar(20), price numeric(10,2), sold date);"
        "insert into items values (1, 'Tür & <Tor>', 2.50, '2024-03-09 00:00:00'), (2, null, null, null);");
  }
};
INSTANTIATE_TEST_SUITE_P(On, Statements, kServers, testing::PrintToStringParamName());

TEST_P(Statements, ASelectGivesItsColumnsAndRows) {
  const std::string sql = "SELECT * FROM items order by id";
  const std::string schema = R"(<schema><id type="n"/><name type="c"/><price type="n"/><sold type="d"/></schema>)";
  const std::string rows =
      "<row><id>1</id><name>Tür &amp; &lt;Tor&gt;</name><price>2.5</price><sold>09/03/2024</sold></row>"
      "<row><id>2</id><name/><price/><sold/></row>";
  for (const auto run : {&TQrProvider::ExecSQL, &TQrProvider::ExecSQLThroughCDS}) {
    EXPECT_EQ((provider.*run)(sql, "", "", true).Xml(), "<root>" + schema + "<data>" + rows + "</data></root>");
    EXPECT_EQ((provider.*run)(sql, "", "", false).Xml(), "<root>" + schema + "</root>");
    EXPECT_EQ((provider.*run)("select * from items where id = 3", "", "", true).Xml(),
              "<root>" + schema + "<data/></root>");
  }
  EXPECT_EQ(provider.GetOneRecord(sql, "", "").Xml(), "<root>" + rows + "</root>");
}

TEST_P(Statements, AnythingElseIsExecuted) {
  EXPECT_EQ(provider.ExecSQL("update items set name = :name where id = :id", "a,1", "cn", true).Xml(), "<root/>");
  EXPECT_EQ(provider.ExecSQLThroughCDS("update items set name = :name where id = :id", "b,2", "cn", true).Xml(),
            "<root/>");
  EXPECT_EQ(provider.GetOneRecord("insert into items (id, name) values (3, :name)", "c", "").Xml(), "<root/>");
  EXPECT_EQ(db.Rows("select name from items order by id"), (StringList{"a", "b", "c"}));

  for (const char* sql : {" select id from items", "select\nid from items"}) {
    EXPECT_EQ(provider.ExecSQL(sql, "", "", true).Xml(), "<root/>") << sql;
  }
  EXPECT_THAT(ErrorOf([&] { provider.ExecSQL("select nothing from items", "", "", true); }),
              testing::HasSubstr("nothing"));
}

TEST_P(Statements, ParametersAreBoundUpToTheFirstEmptyValue) {
  EXPECT_EQ(provider.GetOneRecord("select id from items where sold = :day and id = :id", "09/03/2024,1,,9", "dn").Xml(),
            "<root><row><id>1</id></row></root>");
  EXPECT_EQ(provider.GetParam("select id from items where id = :y and name in (':no', :x)").Xml(),
            "<root><y/><x/></root>");
}

TEST_P(Statements, ACallBindsOnlyTheValuesItIsGiven) {
  const std::string sql = "select id from items where id = :a or id = :b order by id";
  const std::function<std::string(const std::string&)> runs[] = {
      [&](const std::string& values) { return provider.ExecSQL(sql, values, "nn", true).Xml(); },
      [&](const std::string& values) { return provider.ExecSQLThroughCDS(sql, values, "nn", true).Xml(); },
      [&](const std::string& values) { return provider.GetOneRecord(sql, values, "nn").Xml(); },
  };
  const auto ids = [](const std::string& xml) {
    StringList found;
    const std::regex id("<id>([^<]*)</id>");
    for (auto at = std::sregex_iterator(xml.begin(), xml.end(), id); at != std::sregex_iterator(); ++at) {
      found.push_back((*at)[1]);
    }
    return Join(found, ",");
  };
  for (std::size_t first = 0; first < std::size(runs); ++first) {
    for (std::size_t then = 0; then < std::size(runs); ++then) {
      SCOPED_TRACE(testing::Message() << "run " << first << " then " << then);
      EXPECT_EQ(ids(runs[first]("1,2")), "1,2");
      for (const auto& [values, expected] : {std::pair{"1,,2", "1"}, {"1", "1"}, {"", ""}, {"2", "2"}}) {
        EXPECT_EQ(ids(runs[then](values)), expected) << values;
      }
    }
  }
}

TEST_P(Statements, ThePlanningSettingsComeFromTheirMemo) {
  db.Run("delete from qrprops where name = 'bom';");
  EXPECT_EQ(provider.GetBOMXML().Xml(), "<root/>");
  db.Run("insert into qrprops (name, blobno, props) values ('BOM', 2, 'rp/></bom>'), ('BOM', 1, '<bom><m');");
  EXPECT_EQ(provider.GetBOMXML().Xml(), "<bom><mrp/></bom>");
  EXPECT_TRUE(FileExists(gf.StartPath + "temp/bom.xml"));
}

TEST_F(RecordedProvider, OnlyTheKeywordIntoMakesASelectReturnNothingOnSqlServer) {
  database.Answer("select", MakeResult({{"a", ftInteger}}, {{"1"}}));
  const auto returns_rows = [&](const char* sql) { return !!provider.ExecSQL(sql, "", "", true).Root().Child("data"); };
  SetKind("ms sql");
  for (const char* sql : {"select a into b from t", "select *INTO #b from t", "select intodate\ninto [b] from t"}) {
    EXPECT_FALSE(returns_rows(sql)) << sql;
  }
  for (const char* sql : {"select intodate, pinto, go_into, @into from t", "select 'put into', [into], \"into\" from t",
                          "select a /* into b */ from t -- into"}) {
    EXPECT_TRUE(returns_rows(sql)) << sql;
  }
  SetKind("oracle");
  EXPECT_TRUE(returns_rows("select a into b from t"));
}

TEST_F(RecordedProvider, LargeObjectsOfOracleKeepTheirTypeCode) {
  database.Answer("select", MakeResult({{"b", ftOraBlob}, {"c", ftOraClob}, {"m", ftWideMemo}, {"i", ftAutoInc}}, {}));
  SetKind("oracle");
  EXPECT_EQ(provider.ExecSQL("select * from t", "", "", false).Root().FirstChild().Xml(),
            R"(<schema><b type="c" org_datatype="30"/><c type="c" org_datatype="31"/>)"
            R"(<m type="c" org_datatype="39"/><i type="c"/></schema>)");
  EXPECT_FALSE(Contains(provider.ExecSQLThroughCDS("select * from t", "", "", false).Xml(), "org_datatype"));
  SetKind("ms sql");
  EXPECT_TRUE(Contains(provider.ExecSQL("select * from t", "", "", false).Xml(), R"(<m type="c"/>)"));
}

}  // namespace
}  // namespace rvx::test
