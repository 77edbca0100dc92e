// Holders, opening, executing and the remote form.

#include "data/dataset/dataset_fixture.h"
#include "foundation/query_locate.h"
#include "platform/files.h"
#include "support/recording_dialogs.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using DatasetTest = RecordedDatasetFixture;

TEST_F(DatasetTest, NeedsAConnectionAndAValidName) {
  EXPECT_EQ(ErrorOf([&] { TXDS("x", nullptr, gf); }),
            "Database connection not established. Please varify connection parameters and DB connectivity");
  EXPECT_THROW(TXDS("my query", &connection, gf), Exception);
  EXPECT_THROW(Dataset()->open(), Exception);
}

TEST_F(DatasetTest, IsListedByItsConnectionWhichMayEndFirst) {
  auto other = std::make_unique<TConnection>();
  TXDS x("x", other.get(), gf);
  EXPECT_EQ(TXDS("y", other.get(), gf).Connection->datasets->size(), 2);
  EXPECT_THAT(*other->datasets, ElementsAre(&x));
  other.reset();
}

TEST_F(DatasetTest, OneHolderReadsEveryColumnInTheRegionalFormat) {
  Connect("oracle");
  db.Answer("select", MakeResult({{"AMOUNT", ftFMTBcd}, {"DUE", ftTimeStamp}, {"FLAG", ftString, 1}, {"NO", ftAutoInc}},
                                 {{"12345678901234567.50", "2024-02-03 04:05:06", "T", "NULL"}}));
  const auto x = Dataset();
  x->SetSqlText("select * from t");
  x->open();
  FormatSettings().DecimalSeparator = ',';
  const TXField& holder = x->fieldbyname("amount");
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(holder.AsString(), "12345678901234567,5");
  EXPECT_EQ(x->fieldbyname("due").AsDateTime(), EncodeDateTime({2024, 2, 3}, {4, 5, 6}));
  EXPECT_EQ(x->findfield("other"), nullptr);
  EXPECT_EQ(holder.value, "03/02/2024 04:05:06");
  EXPECT_TRUE(x->fieldbyname("flag").AsBoolean());
  EXPECT_EQ(x->fieldbyname("no").AsInteger(), 0);
  EXPECT_EQ(holder.AsDateTime(), EncodeDate(1900, 1, 1));
  EXPECT_EQ(x->GetFieldType("amount") + x->GetFieldType("due") + x->GetFieldType("no"), "ndc");
  EXPECT_THROW(x->fieldbyname("other"), Exception);
  EXPECT_THROW(x->fieldbyname("flag").SetAsString("f"), Exception);
  x->SetSqlText("select 2");
  EXPECT_FALSE(x->Active());
  EXPECT_THROW(x->next(), Exception);
}

TEST_F(DatasetTest, BufferedRowsAreSearchedWithACursorOfTheirOwn) {
  Connect("ms sql");
  db.Answer("select", MakeResult({{"id", ftBCD}, {"name"}}, {{"1", "Bolt"}, {"2.0", "Nut"}, {"3", "Pin"}}));
  const auto x = Dataset(true);
  x->SetBuffered(false);
  TClientDataSet& cds = *x->CDS;
  cds.SetCommandText("select * from t");
  x->open();
  EXPECT_EQ(cds.Fields()[0].DataType, ftFloat);
  EXPECT_TRUE(QueryLocate(cds, "ID", 2));
  EXPECT_FALSE(cds.Locate("name", "bol"));
  EXPECT_EQ(cds.FieldByName("name").AsString(), "Nut");
  EXPECT_EQ(x->fieldbyname("name").AsString(), "Bolt");
  EXPECT_FALSE(QueryLocate(cds, "id", 9));
  EXPECT_TRUE(cds.Eof());
  EXPECT_EQ(cds.FieldByName("name").AsString(), "Pin");
  EXPECT_TRUE(cds.Locate("name", "BOLT"));
  EXPECT_FALSE(cds.Eof());
}

TEST_F(DatasetTest, AFailedOpenIsRecordedLoggedAndTraced) {
  Connect("ms sql");
  connection.dbtimeout = 30;
  db.Fail("select", SqlError("No Such Table"), 2);
  EXPECT_EQ(ErrorOf([&] { OpenRows(*Dataset(), "select 1"); }), "No Such Table");
  EXPECT_EQ(gf.sql_query, "ado query : select 1 $ Open Error msg : No Such Table");
  EXPECT_THAT(Log(), HasSubstr("\\uXDS\\open - No Such Table"));
  EXPECT_THAT(Trace(),
              HasSubstr("select 1\r\nSqlTimeout for Sqlserver : 30\r\n\r\nXDS Open Error Msg : no such table"));
  EXPECT_EQ(db.command_timeout.count(), 30);

  EXPECT_EQ(ErrorOf([&] { OpenRows(*Dataset(true), "select 2"); }), "No Such Table");
  EXPECT_EQ(gf.sql_query, "csd query : select 2 $ Error msg : No Such Table $ Open Error msg : No Such Table");
  EXPECT_THAT(Trace(), HasSubstr("CDS Open Error Msg : no such table"));
}

TEST_F(DatasetTest, OnlyExecutedStatementsAreReportedAsChanges) {
  Connect("postgre");
  for (const bool buffered : {false, true}) {
    const auto x = Dataset(buffered);
    StringList changes;
    x->UpdateChanges = [&](const std::string& sql) { changes.push_back(sql); };
    SetStatement(*x, "delete from t");
    x->execsql();
    db.Fail("delete", SqlError("refused"));
    EXPECT_THROW(x->execsql(), Exception);
    x->DeleteRecord("t", "");
    EXPECT_THAT(changes, ElementsAre("delete from t"));
  }
  EXPECT_THAT(Trace(), HasSubstr("delete from t\r\nTime elapsed = "));
}

TEST_F(DatasetTest, ANewDayEndsAnInteractiveSession) {
  Connect("postgre");
  RecordingDialogs dialogs;
  gf.SysCrossDate = true;
  gf.AppVarsLoadDateTime = EncodeDate(2024, 2, 3) + 0.25;
  TDateTime server_time = gf.AppVarsLoadDateTime + 0.5;
  connection.ServerDateTime = [&] { return OpenRows(*Dataset(), "select now()"), server_time; };
  OpenRows(*Dataset(), "select 1");
  EXPECT_THAT(dialogs.shown, IsEmpty());
  server_time += 0.5;
  OpenRows(*Dataset(), "select 1");
  EXPECT_THAT(dialogs.shown, ElementsAre("Logged in Quarne on 03/02/2024. Needs to login again..."));
  EXPECT_TRUE(dialogs.terminated);
}

TEST_F(DatasetTest, MemoFilesFollowTheClientStack) {
  const struct {
    std::string kind, file, stream, written;
  } cases[] = {
      {"oracle", "\xEF\xBB\xBFtext", "text", "é"},
      {"access", "text", "text", "\xEF\xBB\xBF é\n"},
      {"ms sql", "\n text \n", "\n text \n", "\xEF\xBB\xBF é\n"},
  };
  db.Answer("select", MakeResult({{"memo", ftMemo}}, {{"\n text \n"}}));
  WriteFile("in.txt", "\xEF\xBB\xBF é\n");
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.kind);
    Connect(expected.kind);
    const auto x = Dataset();
    OpenRows(*x, "select memo from t");
    x->ReadMemo("memo", "out.txt");
    EXPECT_EQ(ReadFile("out.txt"), expected.file);
    std::string stream;
    x->ReadStream("memo", "t", stream);
    x->ReadStream("memo", "tstructs", stream);
    EXPECT_EQ(stream, expected.stream + "\n text \n");
    x->WriteMemo("memo", "t", "id=1", "in.txt");
    EXPECT_EQ(db.statements.back().sql, "UPDATE t SET memo = :MemoParam WHERE id=1");
    EXPECT_THAT(db.statements.back().values, ElementsAre(SqlValue::Text(expected.written)));
  }
}

TEST_F(DatasetTest, TheRemoteFormDescribesItsStatementsAndRunsNone) {
  Connect("postgre");
  connection.Driver = "";
  gf.RemoteLogin = true;
  gf.AppName = "app";
  gf.SessionId = "s1";
  gf.URL = "u";
  const auto x = Dataset(true);
  x->CDS->SetCommandText(" Select :a, :b");
  x->AssignParam(0, "1.50", "N");
  x->AssignParam(2, "a<b", "x");
  x->open();
  EXPECT_THAT(Trace(), HasSubstr(">>Calling web service Getcds\r\n Select :a, :b\r\n"
                                 R"(<root qrnapp="app" sessionid="s1" url="u" trace="false"><sql> Select :a, :b</sql>)"
                                 R"(<params><p0 type="n">1.5</p0><p2 type="c">a&lt;b</p2></params></root>)"));
  EXPECT_TRUE(x->CDS->IsEmpty());
  EXPECT_EQ(ErrorOf([&] { x->FindRecord("t", "a=1"); }), "Table not exists....");
  x->Submit("a", "it's", "c");
  x->Submit("b", "", "c");
  EXPECT_EQ(ErrorOf([&] { x->insert("t"); }), "insert into t (a,b) values ('it''s',null)");
  EXPECT_EQ(ErrorOf([&] { x->update("t", "id=1"); }), "update t set a='it''s',b='' where id=1");
  EXPECT_EQ(ErrorOf([&] { x->DeleteRecord("t", "id=1"); }), "delete from t where id=1");
  EXPECT_THROW(x->execsql(), Exception);
  EXPECT_THAT(db.Sql(), IsEmpty());
  EXPECT_THAT(Log(), Not(HasSubstr("ByteArrayToStream")));
}

}  // namespace
}  // namespace rvx::test
