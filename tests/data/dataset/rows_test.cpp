#include "data/dataset/dataset_fixture.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using DatasetRows = RecordedDatasetFixture;

void SubmitColumns(TXDS& x) {
  x.Submit("Name", "first", "n");
  x.Submit("qty", "", "N");
  x.Submit("due", "03/02/2024 04:05:06", "d");
  x.Submit("paid", "", "d");
  x.Submit("note", "", "c");
  x.Submit("NAME", "O'Brien", "c");
}

TEST_F(DatasetRows, EachFormBuildsItsStatements) {
  const struct {
    std::string kind;
    bool buffered;
    std::string find, insert, update;
  } cases[] = {
      {"ms sql", false, "select * from T where id=1",
       R"(insert into "T" (name,qty,due,paid,note) values (N'O''Brien',0,)"
       "CONVERT(VARCHAR(23), '02/03/2024 04:05:06', 101),null,null)",
       R"(update "T" set name=N'O''Brien',qty=0,due=CONVERT(VARCHAR(23), '02/03/2024 04:05:06', 101),paid=null,)"
       "note=N''\r\n where id=1"},
      {"access", true, R"(select * from "T" where id=1)",
       "insert into T (name,qty,due,paid,note) values (:name,:qty,format(:due, 'dd/mm/yyyy hh:nn:ss'),null,null)",
       "update T set name=:name,qty= :qty,due=format(:due, 'dd/mm/yyyy hh:nn:ss'),paid=null,note=null where id=1"},
      {"mysql", false, "select * from T where id=1",
       "insert into T (name,qty,due,paid,note) values (:name,:qty,date_format(:due, '%Y-%m-%d %T'),null,null)",
       "update T set name=:name,qty= :qty,due=date_format(:due, '%Y-%m-%d %T'),paid=null,note=null\r\n where id=1"},
  };
  gf.MsSql_Unicode_Char = "N";
  for (const auto& expected : cases) {
    Connect(expected.kind);
    db.statements.clear();
    const auto x = Dataset(expected.buffered);
    SubmitColumns(*x);
    x->AddOrEdit("T", "id=1");
    x->insert("T");
    x->Edit("T", "id=1");
    SubmitColumns(*x);
    x->Post();
    x->Post();
    EXPECT_THAT(db.Sql(), ElementsAre(expected.find, expected.insert, expected.update));
  }
  EXPECT_THAT(db.statements.back().values,
              ElementsAre(SqlValue::Text("O'Brien"), SqlValue::Number(0), SqlValue::Text("2024-02-03 04:05:06")));
}

TEST_F(DatasetRows, OnlyANumberIsWrittenAsANumber) {
  Connect("postgre");
  gf.LocDecimalSeparator = ",";
  const auto x = Dataset();
  x->Submit("a", "x", "c");
  x->Submit("b", "-12,5", "n");
  EXPECT_EQ(x->GenerateInsertQuery("t"), "insert into t (a,b) values ('x',-12.5);");
  for (const char* value : {"1); drop table t; --", "1,2,3", "qty+1", " "}) {
    x->Submit("b", value, "n");
    EXPECT_THAT(ErrorOf([&] { x->insert("t"); }), HasSubstr("is not a number"));
  }
  EXPECT_THAT(db.Sql(), IsEmpty());
}

TEST_F(DatasetRows, AFailedWriteKeepsItsColumnsAndIsRepeatedOnlyForTheHook) {
  Connect("postgre");
  const auto x = Dataset();
  x->Append("t");
  x->Submit("a", "1", "n");
  db.Fail("insert", SqlError("duplicate"), 12);
  EXPECT_EQ(ErrorOf([&] { x->Post(); }), "duplicate");
  EXPECT_THAT(db.Sql(), SizeIs(1));
  EXPECT_THAT(Log(), HasSubstr("\\uXDS\\ainsert - duplicate"));

  int calls = 0;
  x->BeforePost = [&](TXDS& self) { self.Submit("no", std::to_string(++calls), "n"); };
  EXPECT_THROW(x->Post(), SqlError);
  EXPECT_EQ(calls, 9);
  x->Post();
  EXPECT_EQ(db.Sql().back(), "insert into t (a,no) values (1,12)");
  EXPECT_EQ(x->GetTable(), "");
}

TEST_F(DatasetRows, ADeleteOnAccessIsTried99Times) {
  Connect("access");
  db.Fail("delete", SqlError("locked"), 100);
  EXPECT_EQ(ErrorOf([&] { Dataset()->DeleteRecord("t", "a=1"); }), "locked");
  EXPECT_THAT(SplitLines(Log()), SizeIs(99));
  Dataset()->DeleteRecord("t", "a=1");
  EXPECT_EQ(db.Sql().back(), "delete from \"t\"\r\n where a=1");
}

}  // namespace
}  // namespace rvx::test
