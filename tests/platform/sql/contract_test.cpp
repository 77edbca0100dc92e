// What every adapter promises.

#include <fmt/format.h>

#include "platform/sql/driver_fixture.h"
#include "platform/sql/sql_literal.h"

namespace rvx::test {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;

class DriverContract : public DriverFixture {
 protected:
  struct Dialect {
    const char* kind;
    const char* long_text;
    const char* binary;
    const char* date_time;
  };

  static Dialect dialect() {
    if (GetParam() == Engine::MariaDb) return {"mysql", "longtext", "longblob", "datetime"};
    if (GetParam() == Engine::Sqlite) return {"access", "Memo", "blob", "date"};
    return {"postgre", "text", "bytea", "timestamp"};
  }

  /// Some adapters use another protocol for a statement with values.
  std::vector<SqlResult> SelectBothWays(const std::string& select) {
    return {driver->Execute(select), driver->Execute(select + " where 1 = :one", {{SqlValue::Number(1)}})};
  }
};

TEST_P(DriverContract, TextsComeBackUnchangedWhetherBoundOrQuoted) {
  database.Run(fmt::format("create table note (body {})", dialect().long_text));
  std::string long_text;
  while (long_text.size() < 100'000) long_text += "a€😀\\";
  for (const std::string& text : StringList{"", " edge ", "007", "O'Brien \"x\"", "\\", "\\'); drop table note; --",
                                            ":name ? $1 {fn x}", "Grüße 日本 😀", "a\r\nb\nc", long_text}) {
    driver->Execute("delete from note");
    driver->Execute("insert into note values (:body)", {{SqlValue::Text(text)}});
    driver->Execute("insert into note values (" + SqlLiteral(dialect().kind, text) + ")");
    for (const SqlResult& result : SelectBothWays("select body from note")) {
      EXPECT_TRUE(RowTexts(result) == StringList(2, text)) << text.substr(0, 40);
    }
  }
}

TEST_P(DriverContract, BinaryValuesComeBackUnchanged) {
  database.Run(fmt::format("create table picture (id integer, body {})", dialect().binary));
  std::string bytes;
  for (int i = 0; i < 70'000; ++i) bytes += static_cast<char>(i * 7);
  driver->Execute("insert into picture values (1, :a), (2, :b), (3, :c)",
                  {{SqlValue::Binary(bytes), SqlValue::Binary(""), SqlValue()}});
  for (const SqlResult& result : SelectBothWays("select body from picture")) {
    EXPECT_EQ(result.columns.at(0).type, ftBlob);
    EXPECT_TRUE(RowTexts(result) == (StringList{bytes, "", "NULL"}));
  }
}

TEST_P(DriverContract, ColumnsReportTheirTypesAndCellsAreNeutral) {
  database.Run(fmt::format(
      "create table fact (i integer, id bigint, r double precision, n numeric(10,2), v varchar(12), m {}, d {})",
      dialect().long_text, dialect().date_time));
  driver->Execute("insert into fact values (:i, :id, :r, :n, :v, :m, :d)",
                  {{SqlValue::Number(-7), SqlValue::Number(9007199254740991.0), SqlValue::Number(0.1 + 0.2),
                    SqlValue::Text("12.25"), SqlValue::Number(5), SqlValue(),
                    SqlValue::DateTime(EncodeDateTime({2024, 2, 29}, {13, 5, 9}))}});
  for (const SqlResult& result : SelectBothWays("select * from fact")) {
    EXPECT_THAT(RowTexts(result),
                ElementsAre("-7|9007199254740991|0.30000000000000004|12.25|5|NULL|2024-02-29 13:05:09"));
  }

  const SqlResult empty = driver->Execute("select * from fact where 1 = 2");
  std::vector<TFieldType> types;
  for (const SqlColumn& column : empty.columns) types.push_back(column.type);
  EXPECT_THAT(types, ElementsAre(ftInteger, ftLargeint, ftFloat, AnyOf(ftFMTBcd, ftFloat), ftString, ftWideMemo,
                                 AnyOf(ftTimeStamp, ftDateTime)));
  EXPECT_EQ(empty.columns.at(4).name, "v");
  EXPECT_EQ(empty.columns.at(4).size, 12);
}

TEST_P(DriverContract, ParametersAreFoundInCodeOnlyAndMustAllHaveValues) {
  Insert(1, ":b");
  const std::string sql = "select id /* :c */ from item where name = ':b' and id >= :a and id <= :a -- :d";
  EXPECT_THAT(RowTexts(driver->Execute(sql, {{SqlValue::Number(1), SqlValue::Number(2)}})), ElementsAre("1"));
  EXPECT_THROW(driver->Execute(sql, {{SqlValue::Number(1)}}), SqlError);
  EXPECT_THROW(driver->Execute(sql), SqlError);
  EXPECT_THROW(driver->Execute(std::string("delete from item\0 where 1 = 2", 29)), SqlError);
  EXPECT_EQ(StoredIds(), "1");
}

TEST_P(DriverContract, CountsTheRowsThatMatch) {
  EXPECT_EQ(Insert(1).rows_affected, 1);
  Insert(2);
  EXPECT_EQ(driver->Execute("update item set name = 'x'").rows_affected, 2);
  EXPECT_EQ(driver->Execute("delete from item where id = 3").rows_affected, 0);
}

TEST_P(DriverContract, RefusalsLeaveTheConnectionUsable) {
  Insert(1);
  EXPECT_EQ(SqlErrorOf([&] { Insert(1); }).cause(), SqlError::Cause::DuplicateKey);
  const SqlError missing = SqlErrorOf([&] { driver->Execute("select * from connectinfo"); });
  EXPECT_EQ(missing.cause(), SqlError::Cause::Refused);
  EXPECT_THAT(missing.what(), HasSubstr("connectinfo"));
  EXPECT_TRUE(driver->IsAlive());
  Insert(2);
  EXPECT_EQ(StoredIds(), "1,2");
}

TEST_P(DriverContract, RepeatedStatementsFollowChangesToTheirTable) {
  Insert(1);
  const auto select = [&](int variant = 0) {
    return RowTexts(driver->Execute(fmt::format("select * from item where id = :id{}", std::string(variant, ' ')),
                                    {{SqlValue::Number(1)}}));
  };
  for (int i = 0; i < 6; ++i) EXPECT_THAT(select(), ElementsAre("1|x"));
  database.Run("alter table item add extra integer");
  for (int i = 0; i < 6; ++i) EXPECT_THAT(select(), ElementsAre("1|x|NULL"));
  // More statements than any adapter keeps.
  for (int i = 0; i < 1500; ++i) ASSERT_THAT(select(i / 5), ElementsAre("1|x|NULL"));
}

TEST_P(DriverContract, TransactionsAreAllOrNothing) {
  EXPECT_THROW(driver->Commit(), SqlError);
  driver->Begin();
  EXPECT_THROW(driver->Begin(), SqlError);
  Insert(1);
  EXPECT_EQ(StoredIds(), "");
  driver->Commit();

  driver->Begin();
  Insert(2);
  EXPECT_TRUE(driver->InTransaction());
  driver->Rollback();
  EXPECT_FALSE(driver->InTransaction());
  Insert(3);
  EXPECT_EQ(StoredIds(), "1,3");

  driver->Begin();
  Insert(4);
  driver.reset();
  EXPECT_EQ(StoredIds(), "1,3");
}

TEST_P(DriverContract, SavepointsUndoOnlyTheirOwnWork) {
  driver->Begin();
  driver->Savepoint("outer_work");
  Insert(1);
  driver->Savepoint("inner_work");
  Insert(2);
  EXPECT_THROW(Insert(1), SqlError);
  driver->RollbackToSavepoint("inner_work");
  Insert(3);
  driver->ReleaseSavepoint("outer_work");
  driver->Commit();
  EXPECT_EQ(StoredIds(), "1,3");
}

// PostgreSQL discards the whole transaction where the others drop just the statement.
TEST_P(DriverContract, CommitAfterAFailedStatementStoresTheRestOrThrows) {
  driver->Begin();
  Insert(1);
  EXPECT_THROW(Insert(1), SqlError);
  const bool committed = std::string(SqlErrorOf([&] { driver->Commit(); }).what()) == "(no error)";
  EXPECT_EQ(committed, GetParam() != Engine::Postgres);
  driver->Rollback();
  Insert(2);
  EXPECT_EQ(StoredIds(), committed ? "1,2" : "2");
}

INSTANTIATE_TEST_SUITE_P(, DriverContract,
                         testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Sqlite, Engine::Odbc),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace rvx::test
