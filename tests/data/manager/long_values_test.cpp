#include <gmock/gmock.h>

#include "support/errors.h"
#include "support/site.h"

namespace rvx::test {
namespace {

constexpr std::size_t kChunk = 30000;
constexpr const char* kRow = "name = 'a' or name = 'c'";

class LongValues : public testing::TestWithParam<Engine> {
 protected:
  LongValues() {
    const bool postgres = GetParam() == Engine::Postgres || GetParam() == Engine::Odbc;
    database.Run(
        std::string(
            "create table docs (name varchar(9), price numeric(5,2), day date, blobno integer check (blobno < 5),") +
        (postgres ? "text text, bytes bytea);" : "text mediumtext, bytes mediumblob);") +
        "insert into docs (name, price, day, text) values ('a', 1.25, '2024-03-05', ''), ('b', 1, null, 'other');");
  }

  static fs::path FileOf(std::string_view content) {
    WriteFile("value", content);
    return "value";
  }

  std::size_t Rows() {
    return database.Rows("select blobno from docs where name = 'a' and price = 1.25 and day is not null").size();
  }

  Site site{GetParam()};
  TestDatabase& database = site.database();
  Client client{site};
  TDBManager& dbm = client.dbm();
};

INSTANTIATE_TEST_SUITE_P(On, LongValues,
                         testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Sqlite, Engine::Odbc),
                         testing::PrintToStringParamName());

TEST_P(LongValues, TextsComeBackAsTheyWentIn) {
  const std::pair<std::string, std::size_t> cases[] = {
      {std::string(2 * kChunk, 'x'), 3},
      {std::string(kChunk - 1, 'x') + "€ is cut by the edge", 2},
      {std::string(kChunk - 2, 'x') + " \n  blanks at the edge", 2},
      {"it's \\ \"Käse\" :name ~@#~", 1},
      {"", 1},
  };
  for (const auto& [text, rows] : cases) {
    dbm.WriteMemo("text", "docs", kRow, FileOf(" " + text + "\r\n"));
    dbm.ReadMemo("text", "docs", kRow, "copy");
    EXPECT_EQ(ReadFile("copy"), text);
    dbm.WriteMemoStream("text", "docs", kRow, text, false);
    EXPECT_EQ(dbm.ReadMemo("text", "docs", "name = :name and price > :least", "a,1", "cn"), text);
    EXPECT_EQ(Rows(), rows);
  }
  EXPECT_EQ(dbm.ReadMemo("text", "docs", "name = 'b'"), "other");

  dbm.WriteCLOB("text", "docs", "name = 'b'", "it's new");
  dbm.WriteCLOB("text", "docs", "name = 'b'", "");
  EXPECT_EQ(dbm.ReadMemo("text", "docs", "name = 'b'"), "it's new");
}

TEST_P(LongValues, BytesComeBackAsTheyWentIn) {
  std::string bytes;
  while (bytes.size() < kChunk * 3 / 2) bytes += static_cast<char>(bytes.size());
  dbm.WriteBlob("bytes", "docs", kRow, FileOf(bytes));
  dbm.ReadBlob("bytes", "docs", kRow, "copy");
  EXPECT_EQ(ReadFile("copy"), bytes);
  EXPECT_EQ(Rows(), 2U);

  dbm.WriteBlob("bytes", "docs", kRow, FileOf(bytes), true);
  dbm.ReadBlob("bytes", "docs", kRow, "huge", true);
  EXPECT_EQ(ReadFile("huge"), bytes);
  EXPECT_EQ(Rows(), 1U);
  dbm.ReadBlob("bytes", "docs", "name = 'none'", "huge", true);
  EXPECT_FALSE(FileExists("huge"));
}

TEST_P(LongValues, AFailureLeavesTheOldValueAndTheOldFile) {
  const std::string old_text = std::string(kChunk, 'a') + "end";
  dbm.WriteMemo("text", "docs", kRow, FileOf(old_text));
  EXPECT_THROW(dbm.WriteMemo("text", "docs", kRow, FileOf(std::string(5 * kChunk, 'b'))), Exception);
  EXPECT_EQ(dbm.ReadMemo("text", "docs", kRow), old_text);
  EXPECT_THAT(ErrorOf([&] { dbm.WriteMemo("text", "docs", "name = 'none'", FileOf("x")); }),
              testing::HasSubstr("no row"));
  EXPECT_THROW(dbm.ReadMemo("missing", "docs", kRow, FileOf("kept")), Exception);
  EXPECT_EQ(ReadFile("value"), "kept");

  dbm.WriteMemo("text", "docs", kRow, FileOf("new "), /*Append=*/true);
  EXPECT_THAT(dbm.ReadMemo("text", "docs", kRow), testing::MatchesRegex("new ?end"));
}

TEST_P(LongValues, QueriesArePagedAndErrorsLogged) {
  client.gf.pagination_pageno = 2;
  client.gf.pagination_pagesize = 1;
  const std::string all = "select name from docs order by name";
  if (dbm.Connection->DbType != "access") {
    EXPECT_EQ(database.Rows(dbm.ChangeSqlForPagination(all, false)), StringList{"b"});
    EXPECT_EQ(database.Value(dbm.ChangeSqlForPagination(all, true)), "2");
  }
  client.gf.username = "ann";
  dbm.update_errorlog("save", "it's \\ broken");
  EXPECT_EQ(database.Rows("select username, sname, errmsg from qrerrorlog"), StringList{"ann|save|it's \\ broken"});
}

}  // namespace
}  // namespace rvx::test
