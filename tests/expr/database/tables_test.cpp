#include "script_fixture.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;
using Tables = ScriptFixture;

INSTANTIATE_TEST_SUITE_P(On, Tables, Servers(), testing::PrintToStringParamName());

TEST_P(Tables, AreConstructedOnceAndLoseAColumnOnlyWithConsent) {
  database.Run(
      "create table wanted (name varchar(9), letter varchar(1), width integer, decimals integer);"
      "insert into wanted values ('code', 'C', 254, 0), ('story', 'c', 255, 0), ('amount', 'n', 10, 2), ('day', 'd', "
      "0, 0),"
      " ('notes', 't', 0, 0), ('photo', 'i', 0, 0);");
  const std::string construct = "constructtable({select * from wanted}, {made})";
  Script(construct);
  database.Run("insert into made (code, story) values ('A', 'kept');");
  Script(construct);
  EXPECT_EQ(dialogs.shown, StringList{});

  database.Run(
      "update wanted set letter = 'n', width = 5 where name = 'code'; insert into wanted values ('extra', 'c', 5, 0);");
  Script(construct);
  EXPECT_EQ(dialogs.shown, StringList{"FieldType of code is changed \rDelete and Recreate the field code?"});
  dialogs.confirm = true;
  client.gf.IsService = true;
  Script(construct);
  EXPECT_EQ(database.Value("select code, story, extra from made"), "A|kept|NULL");

  client.gf.IsService = false;
  Script(construct);
  EXPECT_EQ(database.Value("select code, story from made"), "NULL|kept");
}

TEST_P(Tables, PostingUpdatesWhatItFindsAndAppendsTheRest) {
  database.Run(
      "create table orders (ordersid numeric(16), orderno integer, day date, total numeric(9,2), count integer);");
  eval.RegisterVar("orderno", 'n', "12");
  eval.RegisterVar("day", 'd', "05/03/2024");
  eval.RegisterVar("total", 'n', "1,234.5");
  Script("posttotable({Orders}, {orderno, day}, {})\ntotal := 7\nposttotable({orders}, {total}, {})");
  eval.RegisterVar("day", 'd', "25/03/2024");
  Script("posttotable({orders}, {}, {T})\ntotal := 8\nposttotable({orders}, {}, {F})");
  EXPECT_EQ(database.Rows("select orderno, day, total, count from orders order by ordersid"),
            (StringList{"12|2024-03-05|7.00|0", "12|2024-03-25|8.00|0"}));
}

TEST_P(Tables, PostingTouchesOnlyTheRowThatItFound) {
  database.Run(
      "create table notes (notesid numeric(16), code varchar(20), text varchar(9));"
      "insert into notes (code) values ('0'), ('1 or 1=1'), ('other');");
  for (const char* code : {"0", "1 or 1=1", "it's \\"}) {
    eval.RegisterVar("code", 's', code);
    Script("text := {new}\nposttotable({notes}, {code}, {})");
  }
  EXPECT_EQ(database.Rows("select code, text from notes order by code"),
            (StringList{"0|new", "1 or 1=1|new", "it's \\|new", "other|NULL"}));
}

TEST_P(Tables, AnAccountTreeIsCheckedStepByStep) {
  database.Run(
      "create table master (masterid integer); create table acgpmaster (acgpmasterid integer);"
      "create table actree (recordid integer, transid varchar(5), treelevel integer); create table actreelink (no "
      "integer);");
  const std::pair<const char*, const char*> steps[] = {
      {"", ""},
      {"insert into master values (1); insert into acgpmaster values (2);", "mismatch in account count"},
      {"insert into actree values (1, null, 2);", "mismatch in group count"},
      {"insert into actree values (2, 'g', 1);", "transid is improper in tree"},
      {"update actree set transid = 'a';", "Treelink is not proper"},
      {"insert into actreelink values (1);", ""},
  };
  for (const auto& [change, finding] : steps) {
    database.Run(change);
    EXPECT_EQ(ValueOf("verifytree({ac})"), finding) << change;
  }
  EXPECT_THAT(ValueOf("verifytree({no})"), HasSubstr("failed"));
}

}  // namespace
}  // namespace rvx::test
