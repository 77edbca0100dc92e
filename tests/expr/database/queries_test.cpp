#include "script_fixture.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

class Queries : public ScriptFixture {
 protected:
  Queries() {
    database.Run(
        "create table items (no integer, name varchar(20), price numeric(8,2), due date);"
        "insert into items values (1, 'Bolt', 12.5, '2024-03-05'), (2, 'Nut', 7, null), (3, 'Käse', null, "
        "'2024-12-31');");
  }
};

INSTANTIATE_TEST_SUITE_P(On, Queries, Servers(), testing::PrintToStringParamName());

TEST_P(Queries, NamedQueriesKeepTheirCursor) {
  eval.RegisterVar("least", 'n', "");
  EXPECT_EQ(Script("firesql({q}, {select no, name from items where no > :least order by no})\n"
                   "first := sqlget({q}, {name})\n"
                   "found := findrecord({q}, {no}, {2.0})\n"
                   "result := first + found + sqlget({q}, {NAME})"),
            "BoltTNut");
  EXPECT_EQ(ValueOf("findrecord({q}, {name}, {BOLT})"), "T");
  EXPECT_EQ(ValueOf("findrecord({q}, {name}, {Nu})"), "F");
  EXPECT_EQ(ValueOf("sqlget({q}, {no})"), "1");

  EXPECT_EQ(Script("firesql({q}, {update items set name = 'Screw' where no = 1})\n"
                   "firesql({q}, {select name from items order by no})\n"
                   "result := sqlget({q}, {name})"),
            "Screw");
  EXPECT_EQ(ValueOf("sqlget({never}, {name})"), "");
  EXPECT_EQ(ValueOf("sqlget({q}, {no})"), "failed: Unable to Evaluate an expression : SQLGet");
  EXPECT_EQ(ValueOf("findrecord({q}, {no}, {1})"), "failed: Unable to Evaluate an expression : SQLGetno");
}

TEST_P(Queries, DecimalsAndDatesAreFoundByValue) {
  Script("firesql({q}, {select * from items order by no})");
  EXPECT_EQ(ValueOf("findrecord({q}, {price}, {7.00})"), "T");
  EXPECT_EQ(ValueOf("findrecord({q}, {price}, {0})"), "F");
  EXPECT_EQ(ValueOf("sqlget({q}, {name})"), "Nut");
  EXPECT_EQ(ValueOf("findrecord({q}, {due}, {5/3/2024})"), "T");
  EXPECT_EQ(ValueOf("sqlget({q}, {name})"), "Bolt");
}

TEST_P(Queries, BracesAreReplacedButNeverForEver) {
  eval.RegisterVar("table", 'c', "{real}");
  eval.RegisterVar("real", 'c', "items");
  eval.RegisterVar("loop", 'c', "x{loop}{loop}");
  EXPECT_EQ(Call("getdelimitedstr", {"select name from {table} order by no", "name", "; "}), "Bolt; Nut; Käse");
  EXPECT_EQ(Call("getdelimitedstr", {"select\nname from items", "name"}), "");
  for (const std::string sql : {"select {table", "select } {table}", "select {loop}"}) {
    EXPECT_THAT(ErrorOf([&] { Call("firesql", {"q", sql}); }), HasSubstr("Invalid sql " + sql));
  }
}

TEST_P(Queries, RowsBecomeVariables) {
  Script("sqlregvar({select no, name, due from items order by no}, {true})");
  EXPECT_EQ(eval.MemValList, (StringList{"3", "Käse", "31/12/2024"}));
  EXPECT_EQ(eval.MemTypeStr, "ncd");
  EXPECT_EQ(
      Script(
          "sqlregvar({select name as varname, no as varvalue, 'n' as vartype from items}, {f})\nresult := bolt + nut"),
      "3");
}

TEST_P(Queries, HandlersTakeThePlaceOfTheDatabase) {
  eval.OnSQLGet = [](const std::string& name, const std::string& field, std::string& value) {
    value = name + "." + field;
  };
  EXPECT_EQ(ValueOf("sqlget({q}, {name})"), "q.name");
  EXPECT_EQ(ValueOf("sqlpost({a}, {b}, {c}, {d}, {e})"), "");
  eval.OnSQLPost = [](auto... texts) { return (texts + ...); };
  EXPECT_EQ(ValueOf("sqlpost({a}, {b}, {c}, {d}, {e})"), "abcde");
}

TEST_P(Queries, ProceduresFillVariables) {
  database.Run(GetParam() == Engine::Postgres ? "create procedure greet(a varchar, b varchar, c varchar, inout d "
                                                "varchar) language sql as $$ select a || b || c $$;"
                                              : "create procedure greet(a varchar(9), b varchar(9), c varchar(9), out "
                                                "d varchar(30)) set d = concat(a, b, c);");
  eval.RegisterVar("who", 'c', "Ann");
  EXPECT_EQ(ValueOf("dostoredproc({greet}, {'Hi, ',who,'!'}, {text})"), "false");
  EXPECT_EQ(eval.GetVarValue("text"), "Hi, Ann!");
  EXPECT_EQ(ValueOf("dostoredproc({missing}, {}, {other})"), "false");
}

TEST_P(Queries, DependantsAreFoundThroughOtherVariables) {
  database.Run(
      "create table vars (varname varchar(9), expr varchar(30), deps varchar(30), dirty varchar(1));"
      "insert into vars values ('a', 'b + 1', 'old', 't'), ('b', 'c * 2', '', 'T'), ('c', '', '', 't'), ('d', 'c', "
      "'kept', 'f');");
  EXPECT_EQ(ValueOf("{<} + setdeps({vars}) + {>}"), "<>");
  EXPECT_EQ(database.Rows("select deps, dirty from vars order by varname"),
            (StringList{"|f", "a|f", "a,b|f", "kept|f"}));
}

TEST_P(Queries, ABatchStopsAtItsFirstFailure) {
  database.Run(
      "create table batch (no integer, text varchar(99), types varchar(9));"
      "insert into batch values (1, 'update items set due = :day where no = :which', 'DN'), (2, ' ', ''),"
      " (3, 'delete from missing', ''), (4, 'delete from items', '');");
  eval.RegisterVar("day", 'd', "13/01/2025");
  eval.RegisterVar("which", 'n', "2");
  const std::string call = "bulkexecute({select text, types from batch order by no})";
  const std::string failure = ValueOf(call);
  EXPECT_THAT(failure, HasSubstr("missing"));
  EXPECT_EQ(dialogs.shown, StringList{failure});
  EXPECT_EQ(database.Value("select due from items where no = 2"), "2025-01-13");

  client.gf.IsService = true;
  EXPECT_EQ(ValueOf(call), "failed: " + failure);
}

TEST_P(Queries, ResultsAreSavedAsDelimitedText) {
  Script("savesqlresult({select no, name from items where no < 3 order by no}, {out.csv}, {';'})");
  EXPECT_EQ(ReadFile("out.csv"), "1;Bolt\r\n2;Nut\r\n");
  EXPECT_EQ(ValueOf("savesqlresult({select no from items where no > 9}, {out.csv}, {})"),
            "failed: No data to export...");

  client.gf.IsService = true;
  client.gf.SessionId = "s1";
  ForceDirectories("Quarne/s1");
  Script("savesqlresult({select 1, 2}, {any\\a.csv}, {})\nsavesqlresult({select 3, 4}, {b.csv}, {})");
  EXPECT_EQ(ReadFile("Quarne/s1/a.csv") + ReadFile("Quarne/s1/b.csv"), "1,2\r\n3,4\r\n");
  EXPECT_EQ(client.gf.SessionId, "~" + (fs::current_path() / "Quarne/s1/b.csv").string());
}

TEST_P(Queries, ExportsAreLaidOutAndAppended) {
  const std::string format = "Due~dyyyy-mm-dd, price~n6.1, name~c5";
  Call("exportsql", {"select * from items where no < 3 order by no", format, "list.txt", "|", "T"});
  Call("exportsql", {"select * from items where no = 3", format, "list.txt", ""});
  EXPECT_EQ(ReadFile("DataFiles/list.txt"),
            "name|price|due\r\n"
            "Bolt |  12.5|2024-03-05\r\n"
            "Nut  |   7.0|          \r\n"
            "Käse       2024-12-31\r\n");

  eval.RegisterVar("file", 'c', "DataFiles\\list.txt");
  Call("exportsql", {"select no from items where no = 1", "no~x", ":file"});
  EXPECT_EQ(ReadFile("DataFiles/list.txt"), "1\r\n");
  EXPECT_EQ(eval.ExpSqlFileName, "list.txt");
}

}  // namespace
}  // namespace rvx::test
