#include "foundation/environment.h"

#include <unistd.h>

#include "fixtures.h"

namespace rvx::test {
namespace {

using Environment = SessionTest;
using testing::MatchesRegex;

TEST_F(Environment, KnowsTheMachine) {
  EXPECT_EQ(GetUserFromWindows() == "root", geteuid() == 0);
  EXPECT_EQ(GetLocalSystemName(), Trim(ReadFile("/proc/sys/kernel/hostname")));
  EXPECT_THAT(GetIP(), MatchesRegex(R"(([0-9]+\.){3}[0-9]+)"));
}

TEST_F(Environment, DescribesAProgramOfTheCurrentFolder) {
  const fs::path program = GetRealExeName();
  EXPECT_EQ(gf.GetVersion(program), "");

  WriteFile(program.filename(), program.string() + std::string(100, ' '));
  EXPECT_THAT(gf.GetVersion(program.filename()), MatchesRegex(R"(\[Compiled on [0-9/: ]+)"));
  const std::string text = gf.GetVersion(program);
  EXPECT_THAT(gf.exeverno, MatchesRegex(R"(([0-9]+\.){3}[0-9]+)"));
  EXPECT_THAT(gf.AppVarComments, testing::HasSubstr("Quarne"));
  EXPECT_THAT(text, testing::EndsWith("] [File Version : " + gf.exeverno + "]] [Product Version : " + gf.exeverno +
                                      "][" + gf.AppVarComments + "]"));
}

TEST_F(Environment, VersionsCompareAsNumbers) {
  EXPECT_EQ(GetNumericVerNo("9.2.1"), 9020100);
  EXPECT_EQ(GetNumericVerNo("10.2.0.5"), 10020005);
  EXPECT_EQ(GetNumericVerNo(""), 0);
  EXPECT_THROW(GetNumericVerNo("1.x"), EConvertError);
}

TEST_F(Environment, KeepsValuesInSmallFiles) {
  const std::string ini = fs::relative(folder / "a.ini", fs::path(GetRealExeName()).parent_path());
  EXPECT_EQ(IRead(ini, "main", "key"), "");
  WriteFile("a.ini", "; note\r\n[Main]\r\n;key=0\r\n Key = \"1\" \r\n\r\n[other]\r\nmore=2\r\n");
  EXPECT_EQ(IRead(ini, "MAIN", "key"), "1");
  EXPECT_EQ(IRead(ini, "main", "more"), "");
  IWrite(ini, "main", "key", "3");
  IWrite(ini, "main", "more", "4");
  IWrite(ini, "new", "key", "5");
  EXPECT_THROW(IWrite(ini, "new", "key", "5\n[main]"), Exception);
  EXPECT_EQ(ReadFile("a.ini"), "; note\n[Main]\n;key=0\nkey=3\nmore=4\n\n[other]\nmore=2\n[new]\nkey=5\n");

  EXPECT_EQ(ReadListFile("a.ini", "MORE"), "4");
  EXPECT_EQ(ReadListFile("missing", "more"), "");
}

}  // namespace
}  // namespace rvx::test
