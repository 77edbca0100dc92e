#include "data/dataset/dataset_fixture.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using DatasetParameters = RecordedDatasetFixture;

constexpr std::string_view kMoment = "03/02/2024 04:05:06";

SqlValue Number(std::string digits) { return {SqlValue::Kind::Number, std::move(digits)}; }

TEST_F(DatasetParameters, ADateGetsItsConversionOnceAndKeepsItsTime) {
  const struct {
    std::string mode, sql, rewritten;
  } cases[] = {
      {"8909mode", "select  a\r\n from t where a>:FD and b=:fd2 or (c=:fd)",
       "select a from t where a>@ and b=:fd2 or (c=@)"},
      {"8909mode", "select 'to_date(  :fd \n' from t -- :fd\nwhere :fd<a",
       "select 'to_date(  :fd \n' from t -- :fd\nwhere @<a"},
      {"8907mode", "select  ':fd ' from t where a>:fd and b=:fd2", "select  ':fd ' from t where a>@ and b=:fd2"},
      {"8907mode", "select TO_DATE(:fd,'x')", "select TO_DATE(:fd,'x')"},
  };
  Connect("oracle");
  for (const auto& [mode, sql, rewritten] : cases) {
    gf.datemode = mode;
    const auto x = Dataset();
    x->SetSqlText(sql);
    x->AssignParam(0, "01/01/2020", "d");
    x->close();
    x->AssignParam(0, kMoment, "d");
    EXPECT_EQ(x->SqlText(), ReplaceAll(rewritten, "@", "to_date(:fd,'dd/mm/yyyy hh24:mi:ss')"));
    EXPECT_EQ(x->parambyname("fd").AsString(), kMoment);
  }
}

TEST_F(DatasetParameters, AStatementWithItsOwnConversionGetsTheShortDate) {
  Connect("oracle");
  const auto x = Dataset();
  x->SetSqlText("select To_Date(:a), :b from dual");
  x->AssignParam(1, kMoment, "D");
  EXPECT_EQ(x->SqlText(), "select To_Date(:a), :b from dual");
  EXPECT_EQ(x->parambyname("b").AsString(), "03-Feb-2024");

  x->SetSqlText("select :b");
  x->AssignParam(0, kMoment, "d");
  EXPECT_EQ(x->SqlText(), "select to_date(:b,'dd/mm/yyyy hh24:mi:ss')");
}

TEST_F(DatasetParameters, UnreadableValuesAreLoggedAndReplaced) {
  Connect("oracle");
  const auto x = Dataset();
  x->SetSqlText("select :a, :b, :c, :d, :e, :unset, :f, :A");
  EXPECT_THAT(x->GetParamNames(), ElementsAre("a", "b", "c", "d", "e", "unset", "f", "a"));
  x->AssignParam(0, "abc", "n");
  x->AssignParam(1, "", "n");
  x->AssignParam(2, "31/31/31", "d");
  x->AssignParam(3, "123456789012345678", "n");
  x->AssignParam(4, "", "c");
  x->parambyname("f").SetAsInteger(5);
  x->open();
  EXPECT_THAT(db.statements.back().values,
              ElementsAre(Number("0"), Number("0"), SqlValue::Text("01/01/1900 00:00:00"), Number("123456789012345678"),
                          SqlValue::Text(""), SqlValue(), SqlValue::Text("5"), Number("0")));
  EXPECT_EQ(Split(Log(), "\\uXDS\\DAssignParam - ").size(), 3);
  EXPECT_THAT(Trace(), HasSubstr("Param Type = n\r\na=0\r\n"));
}

TEST_F(DatasetParameters, ALargeAmountKeepsItsCents) {
  Connect("oracle");
  const auto x = Dataset();
  x->Submit("amount", "12345678901234.56", "n");
  x->insert("t");
  EXPECT_THAT(db.statements.back().values, ElementsAre(Number("12345678901234.56")));
}

TEST_F(DatasetParameters, OnlyTheAdoFormSwallowsAWrongPosition) {
  Connect("oracle");
  EXPECT_THROW(Dataset()->AssignParam(0, "1", "n"), Exception);
  Connect("ms sql");
  EXPECT_THROW(Dataset(true)->AssignParam(0, "1", "n"), Exception);
  Dataset()->AssignParam(0, "1", "n");
  EXPECT_THAT(Log(), HasSubstr("\\uXDS\\AAssignParam - "));
}

TEST_F(DatasetParameters, OnlyAChangedValueClosesTheDataset) {
  Connect("mysql");
  const auto x = Dataset(true);
  x->CDS->SetCommandText("select :a");
  const auto stays_open = [&](std::string_view value) {
    x->open();
    x->AssignParam(0, value, "c");
    return x->CDS->Active();
  };
  EXPECT_FALSE(stays_open("one"));
  EXPECT_TRUE(stays_open("one"));
  x->ClearParams();
  EXPECT_FALSE(stays_open("one"));
  EXPECT_FALSE(stays_open("two"));
}

}  // namespace
}  // namespace rvx::test
