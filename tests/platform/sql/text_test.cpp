// The parts that need no database.

#include "platform/sql/adapters/login_route.h"
#include "platform/sql/driver_fixture.h"
#include "platform/sql/sql_scanner.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

TEST(SqlScanner, FindsParametersOutsideLiteralsAndCommentsOfEachSyntax) {
  const struct {
    SqlSyntax syntax;
    const char* sql;
    const char* names;
  } cases[] = {
      {SqlSyntax::Standard, "a=:a,':x'':y',\":z\" /* :c */ :b_2 -- :d\n:größe", "a,b_2,größe"},
      {SqlSyntax::Standard, "x := :a::int, '\\', :b, ':open", "a,b"},
      {SqlSyntax::Postgres, "E'\\' :x', date'\\', :a, $q$ $$ :y $q$, /* /* */ :z */ v[1:2], a$b$ :b", "a,b"},
      {SqlSyntax::MySql, "'\\' :x', \"\\\" :y\", `:z`, 1--:a # :w\n:b", "a,b"},
      {SqlSyntax::MySql, "/* :x */ /*! :a */ /*!50100 :b */ /*M!100100 ':y' :c */ /*+ :z */", "a,b,c"},
      {SqlSyntax::Bracketed, "[it's :x] = :a, #temp :b", "a,b"},
      {SqlSyntax::Postgres, "-- :x\r:a, t$e'\\', :b", "a,b"},
      {SqlSyntax::MsSql, "[it's :x] = :a, /* /* :y */ :z */ :b", "a,b"},
      {SqlSyntax::Oracle, "q'[it's :x]', nQ'{:y}', freq':z', :a", "a"},
  };
  for (const auto& [syntax, sql, names] : cases) {
    StringList found;
    for (const SqlParameter& parameter : FindSqlParameters(sql, syntax)) found.emplace_back(parameter.name);
    EXPECT_EQ(Join(found, ","), names) << sql;
    EXPECT_EQ(ReplaceSqlParameters(sql, syntax, [](std::string_view name) { return ":" + std::string(name); }), sql);
  }
}

TEST(SqlDateTime, ReadsWhatDatabasesAnswerAndNothingElse) {
  const auto read = [](const char* text) {
    const std::optional<TDateTime> value = TryParseSqlDateTime(text);
    return value ? SqlDateTimeText(*value) : "none";
  };
  EXPECT_EQ(read("2024-02-29 13:05:09.123456+05:30"), "2024-02-29 13:05:09.123");
  EXPECT_EQ(read("1800-01-02T06:00:00.5"), "1800-01-02 06:00:00.500");
  EXPECT_EQ(read("2024-02-29"), "2024-02-29 00:00:00");
  EXPECT_EQ(read("13:05:09"), "1899-12-30 13:05:09");
  for (const char* text : {"", "2023-02-29", "2024-02-29 24:00:00", "2024-02-29 13:05:09 lunch", "infinity"}) {
    EXPECT_EQ(read(text), "none") << text;
  }
}

TEST(ConnectionStrings, NoValueCanEndItsPairOrAddAnother) {
  for (const char* password : {"plain", "", "a;Data Source=evil", "\"", "'x'", "{a}};b", " edge "}) {
    for (const auto quote : {ConnectionStringValue, OdbcStringValue}) {
      const ConnectionString settings("Data Source=good; pwd=" + quote(password) + ";User ID=me;");
      EXPECT_EQ(settings["PWD"], password);
      EXPECT_EQ(settings["data source"] + settings["User ID"], "goodme");
    }
  }
  for (const char* malformed : {"pwd=\"open", "pwd=\"a\"b", "pwd=a;secret;x=1"}) {
    EXPECT_STREQ(SqlErrorOf([&] { ConnectionString{malformed}; }).what(), "The connection string is malformed");
  }
}

TEST(LoginRoute, ReadsHostsWithAndWithoutAPort) {
  const auto read = [](const std::string& host) {
    const ServerLogin login = ReadServerLogin({"HostName=" + host});
    return login.host + " " + std::to_string(login.port);
  };
  EXPECT_EQ(read("db"), "db 0");
  EXPECT_EQ(read("db:5433"), "db 5433");
  EXPECT_EQ(read("::1"), "::1 0");
  EXPECT_EQ(read("[::1]:3307"), "::1 3307");
  EXPECT_THROW(read("db:70000"), SqlError);
}

TEST(LoginRoute, PrefersARegisteredSourceAndElseFindsADriver) {
  const OdbcSetup setup{{"Ledger"}, {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server", "Oracle 19"}};
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=MSDASQL.1;Data Source=ledger", "DSN=ledger;"},
      {"Provider=MSDASQL.1;Data Source=TallowAccessDSN", "embedded"},
      {"Provider=MSDASQL.1;Extended Properties=\"DSN=a;APP=b;\"", "DSN=a;APP=b;"},
      {"Provider=SQLNCLI11;User ID=u;pwd=\"a;b}\";Initial Catalog=c;Data Source=db:1444",
       "DRIVER=ODBC Driver 18 for SQL Server;SERVER=db,1444;UID=u;PWD={a;b}}};DATABASE=c;"},
      {"Provider=SQLNCLI11;Data Source=Ledger; Integrated Security=SSPI;", "DSN=Ledger;Trusted_Connection=Yes;"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(OdbcStringFor(ConnectionString(given), setup).value_or("embedded"), expected);
  }
  const ServerLogin oracle{.database = "db:1521/xe", .user = "u", .password = "p"};
  EXPECT_EQ(OracleOdbcString(oracle, setup), "DRIVER=Oracle 19;DBQ=db:1521/xe;UID=u;PWD=p;");

  EXPECT_EQ(SqlErrorOf([&] { OracleOdbcString(oracle, {}); }).code(), SqlError::kClientLibraryMissing);
  EXPECT_THAT(SqlErrorOf([&] { OdbcStringFor(ConnectionString(cases[3].first), {}); }).what(), HasSubstr("Provider"));
}

}  // namespace
}  // namespace rvx::test
