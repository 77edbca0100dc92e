#include "foundation/sql_text.h"

#include "fixtures.h"

namespace rvx::test {
namespace {

using SqlText = SessionTest;

TEST_F(SqlText, WritesDatesForEachKindOfDatabase) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  const TDateTime moment = day + EncodeTime(9, 7, 2);
  const char* cases[][4] = {
      {"oracle", "05/03/2024 00:00:00", "05/03/2024 09:07:02",
       "to_date('05/03/2024 09:07:02','dd-mm-yyyy hh24:mi:ss')"},
      {"ms sql", "03/05/2024", "03/05/2024 09:07:02",
       "(CONVERT(VARCHAR(23), '05/03/2024 09:07:02', 103) + ' ' + CONVERT(VARCHAR(23),'05/03/2024 09:07:02', 108))"},
      {"mysql", "2024-03-05", "2024-03-05 09:07:02", "'2024/03/05 09:07:02'"},
      {"postgre", "05/03/2024 00:00:00", "05/03/2024 09:07:02", "'05/03/2024 09:07:02'"}};
  for (const auto& [dbtype, at_midnight, with_time, expression] : cases) {
    EXPECT_EQ(ConvertToDBDateTime(dbtype, day), at_midnight);
    EXPECT_EQ(ConvertToDBDateTime(dbtype, moment), with_time);
    EXPECT_EQ(ConvertDateTime(dbtype, moment), expression);
  }
  EXPECT_EQ(SQLTrimLower("access") + SQLTrimLower("Access"), "LCase(Trim(Lower(Trim(");
}

TEST_F(SqlText, LowersTableNamesAndLeavesLiteralsAlone) {
  const char* cases[][2] = {{"select Cust.Name\r\nFROM\nCust where A=1", "select cust.Name  FROM cust where A=1"},
                            {"select X from  (select Y from Item) T", "select X from  (select Y from item) T"},
                            {"select ' Cust', 'a\nb from Me' from Cust", "select ' Cust', 'a\nb from Me' from cust"},
                            {"select 'it''s from Me', trim(x from 'AB') from \"Cust\"",
                             "select 'it''s from Me', trim(x from 'AB') from \"cust\""},
                            {"select X -- it's from Me\n from Cust", "select X -- it's from Me\n from cust"},
                            {"select X from ", "select X from "}};
  for (const auto& [sql, lowered] : cases) EXPECT_EQ(CallChangeTableNametoLowercase(sql, " from "), lowered);
}

TEST_F(SqlText, KnowsEachDialectsLiteralsAndCommentsWhenLowering) {
  const struct {
    SqlSyntax syntax;
    const char *sql, *lowered;
  } cases[] = {
      {SqlSyntax::MySql, R"(select '\' from Me', " from Me" from Log)", R"(select '\' from Me', " from Me" from log)"},
      {SqlSyntax::MySql, "select `Log`.A # it's\n from `Log`", "select `log`.A # it's\n from `log`"},
      {SqlSyntax::Postgres, R"(select $$ from Me$$, E'\' from Me' from Log)",
       R"(select $$ from Me$$, E'\' from Me' from log)"},
      {SqlSyntax::Bracketed, "select [It's] from [My Log]", "select [It's] from [my log]"},
  };
  for (const auto& [syntax, sql, lowered] : cases) {
    EXPECT_EQ(CallChangeTableNametoLowercase(sql, " from ", syntax), lowered);
  }
}

TEST_F(SqlText, ANameEndsWhereACommentBeginsAndCommentsStayAsWritten) {
  const struct {
    SqlSyntax syntax;
    const char *sql, *lowered;
  } cases[] = {
      {SqlSyntax::MySql, "select A from Cust/*!50000 WHERE Name='Ann SMITH'*/",
       "select A from cust/*!50000 WHERE Name='Ann SMITH'*/"},
      {SqlSyntax::Standard, "select A from Cust-- By NAME\n", "select A from cust-- By NAME\n"},
      {SqlSyntax::Standard, "select X -- Note\n from \"", "select X -- Note\n from \""},
  };
  for (const auto& [syntax, sql, lowered] : cases) {
    EXPECT_EQ(CallChangeTableNametoLowercase(sql, " from ", syntax), lowered);
  }
}

TEST_F(SqlText, NamesFieldTypes) {
  EXPECT_EQ(GetDataType(ftVarBytes), "Numeric");
  EXPECT_EQ(GetDataType(ftGuid), "Unknown");
  EXPECT_EQ(GetDataType(ftBoolean) + GetDataType(ftWideMemo), "");
}

}  // namespace
}  // namespace rvx::test
