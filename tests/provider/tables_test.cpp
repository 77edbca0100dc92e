#include "provider/provider_fixture.h"

namespace rvx::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class Tables : public ProviderOnServer {};
INSTANTIATE_TEST_SUITE_P(On, Tables, kServers, testing::PrintToStringParamName());

TEST_P(Tables, AreBuiltChangedAndDropped) {
  gf.MsSql_Unicode_Char = "N";
  EXPECT_FALSE(provider.TableFound("items"));
  provider.CreateTable("items", "");
  EXPECT_TRUE(provider.TableFound("items"));
  for (const std::string letter : {"n", "c", "d", "t", "i"}) {
    EXPECT_TRUE(provider.CreateField("items", "f" + letter, letter, 3, 1)) << letter;
  }
  EXPECT_EQ(provider.EditField("items", "fc", "c", 10, 0), "");
  provider.AddConstraint("items", "PK_items primary key (itemsid)");

  const std::string insert = "insert into items (itemsid, fc) values (999999999999999, 'ten chars.');";
  db.Run(insert);
  EXPECT_THROW(db.Run(insert), Exception);
  provider.DropConstraint("items", "PK_items");
  db.Run(insert);

  EXPECT_TRUE(provider.FieldFound("fi", "items"));
  provider.Deletefields("items", "fi");
  EXPECT_FALSE(provider.FieldFound("fi", "items"));
  provider.DropTable("items");
  EXPECT_FALSE(provider.TableFound("items"));
  EXPECT_THAT(dialogs.shown, IsEmpty());
}

TEST_P(Tables, FailuresAreLoggedAndShownButNotThrown) {
  provider.CreateTable("Bad", "not a column list");
  EXPECT_FALSE(provider.CreateField("gone", "a", "d", 0, 0));
  EXPECT_EQ(provider.EditField("gone", "a", "d", 0, 0), "error");
  provider.Deletefields("gone", "a");
  provider.DropTable("gone");
  provider.AddConstraint("gone", "c unique (a)");
  provider.DropConstraint("gone", "c");
  provider.IsQrnDefStructure = true;
  EXPECT_FALSE(provider.CreateField("gone", "a", "d", 0, 0));

  EXPECT_THAT(dialogs.shown,
              ElementsAre(StartsWith("TablesCreated ~ Bad  "),
                          AllOf(AnyOf(HasSubstr("gone"), HasSubstr("GONE")),
                                EndsWith("\r" + provider.GetJoinStr("a", "d", 0, 0))),
                          "Column to be modified must be empty to decrease width or decimal.",
                          StartsWith("Not able to drop field 'a'\r"), StartsWith("Cannot Drop Table  ~ gone  ")));
  for (const std::string name :
       {"CreateTable", "CreateField", "EditField", "Deletefields", "DropTable", "AddConstraint", "DropConstraint"}) {
    EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\" + name + " - "));
  }
  EXPECT_FALSE(dbm.InTransaction());
}

TEST_P(Tables, LookingForAMissingTableLeavesTheCallersTransactionUsable) {
  AllOrNothing work(dbm);
  provider.ExecSQL("insert into quarnereports values ('kept')", "", "", false);
  EXPECT_FALSE(provider.TableFound("gone"));
  EXPECT_FALSE(provider.FieldFound("gone", "quarnereports"));
  work.Commit();
  EXPECT_EQ(db.Value("select caption from quarnereports"), "kept");
}

TEST_F(RecordedProvider, ColumnsAreSpelledByDialect) {
  struct Case {
    const char *kind, *national, *letter;
    int width, decimals;
    const char* definition;
  };
  for (const Case& c : std::initializer_list<Case>{{"access", "", "n", 5, 0, "[f]  INTEGER"},
                                                   {"access", "", "n", 6, 0, "[f]  DOUBLE"},
                                                   {"access", "", "n", 5, 1, "[f]  DOUBLE"},
                                                   {"access", "N", "c", 254, 0, "[f]  Text(254)"},
                                                   {"access", "", "c", 255, 0, "[f] Memo"},
                                                   {"access", "", "x", 1, 0, "[f]"},
                                                   {"ms sql", "N", "C", 20, 0, "[f] NVARCHAR(20)"},
                                                   {"ms sql", "", "C", 300, 0, "[f]  VARCHAR(300)"},
                                                   {"ms sql", "N", "T", 0, 0, "[f] NVARCHAR(MAX)"},
                                                   {"ms sql", "", "D", 0, 0, "[f]  DATETIME"},
                                                   {"oracle", "", "N", 10, 2, "f  NUMERIC(10,2)"},
                                                   {"oracle", "N", "C", 9, 0, "f  VARCHAR2(9)"},
                                                   {"postgres", "", "I", 0, 0, "f  BYTEA"},
                                                   {"other", "", "I", 0, 0, "f  IMAGE"},
                                                   {"other", "N", "T", 0, 0, "f  Text"}}) {
    SetKind(c.kind);
    gf.MsSql_Unicode_Char = c.national;
    EXPECT_EQ(provider.GetJoinStr("f", c.letter, c.width, c.decimals), c.definition) << c.kind;
  }
}

TEST_F(RecordedProvider, TableStatementsAreSpelledByDialect) {
  const std::vector<std::pair<std::string, StringList>> cases{
      {"ms sql",
       {"Create Table [T] (tid integer)", "Alter table [T] alter column [f]  DATETIME",
        "Alter table [T] Drop Column [f]", "Alter table [T] drop Constraint fk", "Select * from [T]  where 1=2 "}},
      {"access",
       {"Create Table [T] (tid double)", "Alter table [T] modify [f]  DATE", "Alter table [T] drop constraint fk"}},
      {"oracle", {"Create Table T(tid integer)", "Alter table T modify f  DATE", "Alter table T Drop Column f"}},
      {"mysql", {"Create Table T(tid decimal(16)) ENGINE=InnoDB", "Alter table T drop foreign key fk"}},
      {"paradox", {"Alter table T Drop f"}}};
  for (const auto& [kind, statements] : cases) {
    SetKind(kind);
    database.statements.clear();
    provider.CreateTable("t", "");
    provider.EditField("t", "f", "d", 0, 0);
    provider.Deletefields("t", "f");
    provider.DropConstraint("t", "fk");
    provider.TableFound("t");
    EXPECT_THAT(database.Sql(), testing::IsSupersetOf(statements)) << kind;
  }
}

}  // namespace
}  // namespace rvx::test
