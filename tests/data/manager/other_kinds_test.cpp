// What the manager sends to the databases that cannot run in a test.

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "data/db_manager.h"
#include "foundation/password.h"
#include "foundation/session.h"
#include "platform/files.h"
#include "platform/sql/connection_string.h"
#include "support/errors.h"
#include "support/recording_database.h"
#include "support/temp_folder.h"

namespace rvx::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

class OtherKinds : public testing::Test {
 protected:
  OtherKinds() {
    database.Answer("sdt", MakeResult({{"sdt", ftDateTime}}, {{"2024-03-05 10:00:00"}}));
    database.Answer("NextVal", [this](const RecordedStatement&) {
      return MakeResult({{"n", ftInteger}}, {{std::to_string(++drawn)}});
    });
    database.Answer("lastnumber from", MakeResult({{"lastnumber", ftFloat}}, {}));
    database.Answer("from qrprops", MakeResult({{"props", ftMemo}}, {}));
    database.Answer("from qrconstraints", [](const RecordedStatement& asked) {
      return MakeResult({{"msg"}}, {{Split(asked.sql, "'").at(1)}});
    });
    gf.DoDebug.SetActive(true);
  }

  TDBManager& Connect(std::string_view db, std::string_view more = "") {
    dbm = std::make_unique<TDBManager>();
    dbm->SetMygf(gf);
    dbm->conXML =
        XmlDocument::Parse(fmt::format("<c><db>{}</db><driver>{}</driver><dbuser>{}</dbuser><dbcon>srv</dbcon>{}</c>",
                                       db, db == "ms sql" ? "ADO" : "dbx", user, more));
    dbm->MsWinAuth = system_login;
    dbm->ConnectToDatabase("site");
    return *dbm;
  }

  std::string Password() const { return ValueOfName(database.logins.back().parameters, "Password").value_or("(none)"); }

  WorkingFolder folder;
  RecordingDatabase database;
  TGeneralFunctions gf;
  std::unique_ptr<TDBManager> dbm;
  std::string user = "Ann";
  int drawn = 4;
  bool system_login = false;
};

TEST_F(OtherKinds, ThePasswordIsTheFirstThatIsFound) {
  const std::string stored = "<pwd>" + EncryptPwd("stored") + "</pwd>";
  Connect("oracle", "<pwd>not digits</pwd>");
  EXPECT_EQ(Password(), "zqx");
  gf.LocalProps = XmlDocument::Parse("<root><defaultpwd>ours</defaultpwd></root>").Root();
  Connect("oracle");
  EXPECT_EQ(Password(), "ours");
  Connect("oracle", stored);
  EXPECT_EQ(Password(), "stored");
  ASSERT_EQ(std::system("echo 'pä ss' | " RVX_SOURCE_DIR "/examples/scramble_password > ann.pwd"), 0);
  Connect("oracle", stored);
  EXPECT_EQ(Password(), "pä ss");
  WriteFile("ann.pwd", "\r\n");
  Connect("oracle", stored);
  EXPECT_EQ(Password(), "");
  gf.IsService = true;
  Connect("oracle", stored);
  EXPECT_EQ(Password(), "stored");
  EXPECT_THAT(ReadFile(TDoDebug::kDefaultFile), testing::Not(testing::ContainsRegex("zqx|ours|stored|pä")));
}

TEST_F(OtherKinds, APasswordComesBackFromEitherWriterOrIsRefused) {
  const struct {
    std::string password;
    bool fits;
  } cases[] = {
      {"plain ASCII 12!", true}, {"Grüße façade", true}, {"αβγ δ", true}, {"Привет", true},
      {"€ 100", true},           {"日本語", false},      {"🙂", false}, {"ok 🙂", false},
  };
  for (const auto& [password, fits] : cases) {
    SCOPED_TRACE(password);
    TryDeleteFile("ann.pwd");
    const std::string refusal = ErrorOf([&] { WriteFile("ann.pwd", EncryptPwd(password)); });
    EXPECT_EQ(refusal, fits ? "(no error)"
                            : "The password cannot be kept in a password file: its character " +
                                  std::string(password == "ok 🙂" ? "4" : "1") +
                                  " has a code too large for the four digits of the scrambled form");
    if (fits) {
      Connect("oracle");
      EXPECT_EQ(Password(), password);
    }
    WriteFile("typed", password + "\n");
    const int status = std::system(RVX_SOURCE_DIR "/examples/scramble_password < typed > ann.pwd 2> refusal");
    EXPECT_EQ(status == 0, fits);
    if (fits) {
      Connect("oracle");
      EXPECT_EQ(Password(), password);
    } else {
      EXPECT_THAT(ReadFile("refusal"), HasSubstr("has a code too large for the four digits of the scrambled form"));
    }
  }
}

TEST_F(OtherKinds, AFileWhoseCodesAllHaveFiveDigitsIsRead) {
  // As passwords of such characters were once written.
  const auto five_digit_form = [](std::u16string_view units) {
    const std::string key = "305034323113052";
    std::string form = fmt::format("{:04}", units.size());
    for (std::size_t i = 0; i < units.size(); ++i) form += fmt::format("{:05}", units[i] + key.at(i));
    return form + key + "0015";
  };
  for (const auto& [units, password] : {std::pair{u"日本語", "日本語"}, {u"🙂", "🙂"}}) {
    WriteFile("ann.pwd", five_digit_form(units));
    Connect("oracle");
    EXPECT_EQ(Password(), password);
  }
}

TEST_F(OtherKinds, APasswordFileIsNamedAsWrittenThenInLowerCaseThenInAnyCase) {
  const struct {
    const char* file;
    const char* written;
    const char* user;
    const char* taken;
  } cases[] = {{"QUARNE.PWD", "upper", "QuArne\\Branch", "upper"},
               {"Quarne.pwd", "other", "QuArne\\Branch", "upper"},
               {"quarne.pwd", "lower", "QuArne\\Branch", "lower"},
               {"QuArne.pwd", "as written", "QuArne\\Branch", "as written"},
               {"QuArne.pwd", "as written", "QUARNE", "lower"},
               // Beyond ASCII too.
               {"JÜRGEN.PWD", "upper", "jürgen", "upper"},
               {"Jürgen.pwd", "other", "JÜRGEN\\db", "upper"},
               {"jürgen.pwd", "lower", "JÜRGEN\\db", "lower"},
               {"JÜRGEN.pwd", "as written", "JÜRGEN\\db", "as written"},
               {"ΣΟΦΊΑ.pwd", "upper", "σοφία", "upper"}};
  for (const auto& c : cases) {
    WriteFile(c.file, EncryptPwd(c.written));
    user = c.user;
    Connect(rvx::Contains(user, "\\") ? "mysql" : "oracle");
    EXPECT_EQ(Password(), c.taken) << c.file << " for " << c.user;
  }
}

TEST_F(OtherKinds, OracleSkipsAUsedUpNumberAndExplainsItsFailures) {
  database.Answer("lastnumber from", [](const RecordedStatement& asked) {
    return MakeResult({{"lastnumber", ftFloat}}, asked.values.at(0).bytes == "5"
                                                     ? std::vector<StringList>{{"999999999"}}
                                                     : std::vector<StringList>{});
  });
  EXPECT_EQ(Connect("oracle").Connection->ConnectNo, 6);
  EXPECT_THAT(database.Sql(),
              Contains("insert into connectinfo (connectno, lastnumber, lastupdated ) values (6,0,sysdate)"));

  database.Fail("NextVal", SqlError("no such sequence"));
  EXPECT_EQ(ErrorOf([&] { Connect("oracle"); }), "Error in getting connection.");
  database.on_connect = [](const SqlLogin&) {
    throw SqlError("ORA-01017: invalid username/password; logon denied", SqlError::Cause::NotConnected, -1);
  };
  EXPECT_EQ(ErrorOf([&] { Connect("oracle"); }), "Invalid username/password");
  EXPECT_EQ(dbm->ErrorCode, "-1");
}

TEST_F(OtherKinds, MsSqlConnectionStringsCannotBeExtendedByAPassword) {
  EXPECT_EQ(Connect("ms sql", "<version> 2012 </version>").Connection->ConnectNo, 5);
  EXPECT_EQ(database.logins.back().connection_string,
            "Provider=SQLNCLI11;Persist Security Info=False;User ID=ann;pwd=zqx;Initial Catalog=ann;Data Source=srv");

  WriteFile("ann.pwd", EncryptPwd("x;Data Source=\"evil"));
  Connect("ms sql");
  EXPECT_EQ(ConnectionString(database.logins.back().connection_string)["pwd"], "x;Data Source=\"evil");

  database.on_connect = [](const SqlLogin&) { throw SqlError("Login failed for user, says the provider"); };
  EXPECT_THAT(ErrorOf([&] { Connect("ms sql", "<version>Above 2012</version>"); }),
              HasSubstr(" - ODBC Driver for SQL Server needs to bo installed"));
  system_login = true;
  EXPECT_THAT(ErrorOf([&] { Connect("ms sql", "<version>Above 2012</version>"); }),
              HasSubstr("does not have admin privilege"));
  EXPECT_THAT(database.logins.back().connection_string,
              HasSubstr("Extended Properties=\"DSN=srv;Trusted_Connection=Yes;"));
}

TEST_F(OtherKinds, PagesAreNumberedRows) {
  gf.pagination_pageno = 3;
  gf.pagination_pagesize = 20;
  EXPECT_EQ(
      Connect("oracle").ChangeSqlForPagination("select a from t", false),
      "select  *  from (select  a.* , rownum qrrnum  from ( select a from t )a  ) where qrrnum between 41 and 60");

  Connect("ms sql");
  const struct {
    const char *sql, *order, *inner;
  } cases[] = {
      {"select A from t\r\n  order by t.b desc", "b  desc", "select A,t.b   from t "},
      {"select t.a, b from t order by b, 1", "b,a", "select t.a, b from t "},
      {"select a, sum(x) total from t order by 2", "total", "select a, sum(x) total from t "},
      {"select distinct a from t order by a desc, z", "a desc,z ", "select distinct a from t "},
      {"select * from (select a from t order by a) ft where 1=1", "a", "select * from (select a from t ) ft where 1=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbm->ChangeSqlForPagination(c.sql, false),
              fmt::format("select * from (select *,row_number() over (  order by {} ) as qrrnum from ( {}) as abc  ) "
                          "xy  where qrrnum between 41 and 60 order by qrrnum",
                          c.order, c.inner));
  }
  EXPECT_THAT(ErrorOf([&] { dbm->ChangeSqlForPagination("select a from t", true); }),
              HasSubstr("Order by clause is must"));
}

TEST_F(OtherKinds, ConstraintErrorsGetTheApplicationsMessage) {
  gf.QrConstraintExist = true;
  gf.OraErrFrom = 20000;
  gf.OraErrTo = 20999;
  // The stand-in answers with the name that was looked up.
  const struct {
    const char *db, *error, *message;
  } cases[] = {
      {"ms sql", "Violation of PRIMARY KEY constraint 'PK_T'. Cannot insert", "pk_t"},
      {"ms sql", "duplicate key row with unique index 'IX_A'", "ix_a"},
      {"ms sql", "with unique index 'IX_B'. The duplicate key value is (1).", "ix_b"},
      {"ms sql", "constraint", "constraint"},
      {"mysql", "fails (`db`.`t`, CONSTRAINT `FK_1` FOREIGN KEY (`a`)", "fk_1"},
      {"oracle", "ORA-00001: unique constraint (ANN.UQ_B) violated", "uq_b"},
      {"oracle", "ORA-20010: Too late ORA-06512: at line 1", " Too late "},
  };
  for (const auto& c : cases) EXPECT_EQ(Connect(c.db).GetQuarneMsg(c.error), c.message);
}

TEST_F(OtherKinds, ALoginMayNameItsDatabaseAndSchema) {
  database.Answer("lowercasetablename", MakeResult({{"lowercasetablename"}}, {{"1"}}));
  WriteFile("ann.pwd", EncryptPwd("pw"));
  user = "Ann\\Books\\My Schema";
  Connect("postgre");
  EXPECT_THAT(database.logins.back().parameters,
              ElementsAre("SchemaName=my schema", "User_Name=ann", "Password=pw", "Database=books", "HostName=srv"));
  EXPECT_THAT(database.Sql(), Contains("SET SEARCH_PATH TO \"ann\",\"my schema\",\"public\""));

  user = "Ann\\Books";
  Connect("mysql");
  EXPECT_THAT(database.logins.back().parameters,
              ElementsAre("unicode=True", "User_Name=ann", "Password=pw", "Database=books", "HostName=srv"));
  EXPECT_THAT(database.Sql(), Contains(" Select nextval('connectno') "));
  EXPECT_FALSE(gf.lowercase_tablenames);

  gf.dbmflag = "qrnman";
  user = "root";
  EXPECT_EQ(Connect("mysql", "<pwd>Plain</pwd>").Connection->ConnectNo, -1);
  EXPECT_THAT(database.logins.back().parameters,
              ElementsAre("unicode=True", "User_Name=root", "Password=Plain", "Database=", "HostName=srv"));
}

TEST_F(OtherKinds, ADatasetReconnectsItsOwnConnection) {
  const auto statement = Connect("oracle").GetXDS();
  dbm->ConnectToDatabase("second");
  dbm->StartTransaction("second");
  database.on_connect = [this](const SqlLogin&) {
    if (database.logins.size() > 3) throw std::logic_error("The wrong connection is opened again and again");
  };
  database.Fail("delete", SqlError("connection lost", SqlError::Cause::NotConnected));
  statement->SetSqlText("delete from t");
  statement->execsql();
  EXPECT_EQ(dbm->Connection->ConnectionName, "second");
  EXPECT_NO_THROW(dbm->Commit("second"));
}

TEST_F(OtherKinds, OnlyALostConnectionMakesATransactionStartAgain) {
  Connect("ms sql");
  database.Fail("BEGIN", SqlError("no memory for the link"));
  dbm->StartTransaction("site");
  EXPECT_FALSE(dbm->InTransaction());
  database.Fail("BEGIN", SqlError("connection lost", SqlError::Cause::LostInFlight));
  dbm->StartTransaction("site");
  EXPECT_TRUE(dbm->InTransaction());
  EXPECT_EQ(database.logins.size(), 2U);

  database.Fail("COMMIT", SqlError("refused"));
  EXPECT_EQ(ErrorOf([&] { dbm->Commit("site"); }), "refused");
  EXPECT_THAT(ReadFile(TDoDebug::kDefaultFile), HasSubstr("\\uDBManager\\Commit - -1"));
}

TEST_F(OtherKinds, ARemoteLoginOpensNothing) {
  gf.RemoteLogin = true;
  gf.remotedbType = "access";
  EXPECT_EQ(Connect("oracle").Connection->ConnectNo, -1);
  EXPECT_EQ(gf.SQLLower, "lcase");
  EXPECT_TRUE(database.logins.empty());
}

}  // namespace
}  // namespace rvx::test
