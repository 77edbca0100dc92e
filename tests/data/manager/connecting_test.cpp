#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "data/all_or_nothing.h"
#include "foundation/password.h"
#include "platform/numbers.h"
#include "support/database_server.h"
#include "support/errors.h"
#include "support/recording_dialogs.h"
#include "support/site.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;
using testing::Not;

void Replace(const fs::path& file, std::string_view what, std::string_view with) {
  WriteFile(file, ReplaceAll(ReadFile(file), what, with));
}

class Connecting : public testing::TestWithParam<Engine> {
 protected:
  std::string ConnectError() {
    return ErrorOf([this] { const Client client(site); });
  }

  WorkingFolder outside;
  RecordingDialogs dialogs;
  Site site{GetParam(), 12};
};

INSTANTIATE_TEST_SUITE_P(On, Connecting,
                         testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Sqlite, Engine::Odbc),
                         testing::PrintToStringParamName());

TEST_P(Connecting, TakesANumberAndReadsTheProperties) {
  site.database().Run(
      "update qrprops set props = "
      "'<root><props><mail/><showchngpwd>F</showchngpwd><envvar><siteno>12</siteno><millions>T</millions>"
      "<finyrst>01/04/2023</finyrst><finyred>03/31/2024</finyred></envvar><pwdsetting><pwdalertdays>5</pwdalertdays></"
      "pwdsetting>"
      "</props></root>' where name = 'app';");
  Client first(site);
  Client second(site);
  const TGeneralFunctions& gf = second.gf;
  EXPECT_EQ(gf.SesCount, first.gf.SesCount + 1);
  EXPECT_NEAR(second.dbm().ServerDateTime, Now(), 1);
  EXPECT_EQ(gf.SiteNo, 12);
  EXPECT_EQ(DateToStr(gf.finyrst) + " " + DateToStr(gf.finyred), "01/04/2023 31/03/2024");
  EXPECT_EQ(gf.pwdalterdays, 5);
  EXPECT_TRUE(gf.Millions && gf.mailprops && gf.QrConstraintExist && !gf.ShowChangePwd);
  EXPECT_EQ(second.Log(), "");
}

TEST_P(Connecting, RecordIdsHaveThreeFormsAndStayExact) {
  Client client(site);
  TDBManager& dbm = client.dbm();
  const auto id = [&] {
    dbm.Connection->LastNo = 41;
    return FloatToStr(dbm.Gen_id(dbm.Connection));
  };
  EXPECT_EQ(id(), "12000110000041");
  EXPECT_EQ(site.database().Value("select round(lastnumber) - 42 from connectinfo").front(), '0');
  client.gf.MaxSiteNo = 9999;
  client.gf.SetConnectVariables();
  EXPECT_EQ(id(), "1200010000041");
  client.gf.NewGen = true;
  EXPECT_EQ(id(), "12000141");

  dbm.Connection->LastNo = 1'000'000'000;
  EXPECT_THAT(ErrorOf([&] { dbm.Gen_id(dbm.Connection); }), HasSubstr("too many digits"));
}

TEST_P(Connecting, SeveralProcessesDrawNoIdTwice) {
  constexpr std::size_t kProcesses = 4, kLogins = 3, kIds = 10;
  const auto draw = [&] {
    Client client(site);
    for (std::size_t i = 0; i < kIds; ++i)
      AppendToFile("ids", FloatToStr(client.dbm().Gen_id(client.dbm().Connection)) + "\n");
  };
  std::vector<pid_t> children;
  while (children.size() < kProcesses) {
    children.push_back(fork());
    if (children.back() != 0) continue;
    for (std::size_t i = 0; i < kLogins; ++i) ErrorOf(draw);
    _exit(0);
  }
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  const StringList ids = SplitLines(ReadFile(site.folder() / "ids"));
  EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), kProcesses * kLogins * kIds);
}

TEST_P(Connecting, AFailureNamesItsCause) {
  const fs::path connections = site.folder() / "qrapps.xml";
  if (GetParam() == Engine::Sqlite || GetParam() == Engine::Odbc) {
    site.database().Run("create table connecttemp (connecttempid integer);");
    EXPECT_EQ(ConnectError(), "Failed in Gateclose");
  } else {
    const fs::path password = site.folder() / (site.database().name() + ".pwd");
    WriteFile(password, "plain-secret");
    EXPECT_EQ(ConnectError(), "The stored database password is not in the scrambled form");
    DeleteFile(password);
    EXPECT_THAT(ConnectError(),
                testing::AnyOf(HasSubstr("password authentication failed"), HasSubstr("Access denied")));
    Replace(connections, site.database().host(), "127.0.0.1:1");
    EXPECT_THAT(ConnectError(), testing::AllOf(HasSubstr("127.0.0.1"), Not(HasSubstr("zqx"))));
  }
  Replace(connections, "<driver>", "<driver>x");
  EXPECT_THAT(ConnectError(), HasSubstr("needs the driver"));
  Replace(connections, "site>", "other>");
  EXPECT_EQ(ConnectError(), "Improper Driver: qrapps.xml does not define the connection \"site\"");
  Replace(connections, "</connections>", "");
  EXPECT_THAT(ConnectError(), HasSubstr("Malformed XML in qrapps.xml"));
  EXPECT_TRUE(dialogs.terminated);
}

class PasswordFiles : public Connecting {};
INSTANTIATE_TEST_SUITE_P(On, PasswordFiles, testing::Values(Engine::Postgres, Engine::MariaDb),
                         testing::PrintToStringParamName());

TEST_P(PasswordFiles, AreNamedAsWrittenThenInLowerCaseThenInAnyCase) {
  const std::string name = site.database().name();
  const std::string written = UpperCase(name.substr(0, 1)) + name.substr(1);
  const auto file = [&](const std::string& user) { return site.folder() / (user + ".pwd"); };
  Replace(site.folder() / "qrapps.xml", "<dbuser>" + name, "<dbuser>" + written + "\\" + name);
  MoveFile(file(name), file(written));
  WriteFile(file(UpperCase(name)), EncryptPwd("not this one"));
  EXPECT_EQ(ConnectError(), "(no error)");
  WriteFile(file(name), EncryptPwd("nor this one"));
  EXPECT_EQ(ConnectError(), "(no error)");
  MoveFile(file(written), file(name));
  EXPECT_EQ(ConnectError(), "(no error)");
  DeleteFile(file(name));
  EXPECT_THAT(ConnectError(), testing::AnyOf(HasSubstr("password authentication failed"), HasSubstr("Access denied")));
}

TEST(SearchPath, HoldsAReservedWordOrABlankAsAName) {
  WorkingFolder outside;
  RecordingDialogs dialogs;
  Site site(Engine::Postgres);
  const std::string name = site.database().name();
  site.database().Run(R"(create schema "user"; create schema "my schema";)");
  const fs::path connections = site.folder() / "qrapps.xml";
  for (const std::string schema : {"user", "my schema"}) {
    Replace(connections, "<dbuser>" + name + "</dbuser>",
            "<dbuser>" + name + "\\" + name + "\\" + schema + "</dbuser>");
    Client client(site);
    const auto path = client.dbm().BufferedQuery("show search_path");
    path->open();
    EXPECT_EQ(path->CDS->Fields().front().AsString(), name + ", \"" + schema + "\", public");
    EXPECT_EQ(client.Log(), "");
    Replace(connections, "\\" + name + "\\" + schema + "</dbuser>", "</dbuser>");
  }
}

TEST_P(Connecting, AUnitIsUndoneAloneAndTransactionsAreAsTheKindHasThem) {
  Client client(site);
  TDBManager& dbm = client.dbm();
  const auto add = [&](const char* name) {
    dbm.Execute(fmt::format("insert into qrconstraints values ('{}', '')", name));
  };
  {
    AllOrNothing outer(dbm);
    add("before");
    EXPECT_ANY_THROW({
      const AllOrNothing inner(dbm);
      add("undone");
      dbm.Execute("delete from missing");
    });
    add("later");
    outer.Commit();
  }
  dbm.StartTransaction(" SITE ");
  EXPECT_EQ(dbm.InTransaction(), GetParam() != Engine::Postgres);
  add("rolled back");
  dbm.RollBack(Site::kConnection);

  StringList expected = {"before", "later"};
  if (GetParam() == Engine::Postgres) expected.emplace_back("rolled back");
  EXPECT_EQ(site.database().Rows("select constraint_name from qrconstraints order by 1"), expected);
  EXPECT_EQ(ErrorOf([&] { dbm.Commit("other"); }), "Invalid project name in DbAccess.SetProjectName.");
  EXPECT_EQ(dbm.Connection, nullptr);
}

class Restarts : public testing::TestWithParam<Engine> {};
INSTANTIATE_TEST_SUITE_P(On, Restarts, testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Odbc),
                         testing::PrintToStringParamName());

TEST_P(Restarts, AreSurvivedButTakeTheOpenTransactionWithThem) {
  RecordingDialogs dialogs;
  DatabaseServer server(GetParam());
  Site site(server);
  Client client(site);
  TDBManager& dbm = client.dbm();
  const auto add = [&] { dbm.Execute("insert into qrconstraints values ('a', '')"); };
  {
    AllOrNothing unit(dbm);
    add();
    server.Restart();
    EXPECT_ANY_THROW(add());
    EXPECT_ANY_THROW(add());
    EXPECT_ANY_THROW(unit.Commit());
  }
  if (GetParam() != Engine::Postgres) {
    dbm.StartTransaction(Site::kConnection);
    add();
    site.database().DropConnections();
    EXPECT_ANY_THROW(add());
    EXPECT_THAT(ErrorOf([&] { dbm.Commit(Site::kConnection); }), HasSubstr("transaction was lost"));
  }
  server.Stop();
  dialogs.retry = [&] {
    server.Restart();
    return true;
  };
  // A read first: over ODBC, a write so soon after the loss counts as one that may have run, and is not repeated.
  dbm.GetServerDateTime();
  add();
  EXPECT_EQ(site.database().Value("select count(*) from qrconstraints"), "1");
  if (GetParam() == Engine::Postgres) {
    const auto path = dbm.BufferedQuery("show search_path");
    path->open();
    EXPECT_THAT(path->CDS->Fields().front().AsString(), testing::StartsWith(site.database().name()));
  }

  server.Stop();
  dialogs.retry = nullptr;
  EXPECT_ANY_THROW(dbm.GetServerDateTime());
  const std::string lost = "DataBase Connection lost due to Network problem.";
  EXPECT_EQ(dialogs.shown, (StringList{lost, lost, "Please contact Network Administrator."}));
  EXPECT_TRUE(dialogs.terminated);
  server.Restart();
}

}  // namespace
}  // namespace rvx::test
