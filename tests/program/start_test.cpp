#include <gmock/gmock.h>

#include <csignal>

#include "program/bare_site.h"

namespace rvx {
namespace {

using test::AgentProcess;
using test::BareSite;
using testing::HasSubstr;

constexpr const char* kSecondInstance = "Can't run more than one instance at a time.";

TEST(Start, AFailureNamesItsSettingAndExitsWithOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"<sitenos>5</sitenos>", "\"sitenos\""},
      {"<maxruntime>soon</maxruntime>", "\"maxruntime\""},
      {"<maxruntime>60000</maxruntime><exchangeinterval>1s</exchangeinterval>", "\"exchangeinterval\""},
      {"<ftp/>", "FTP server details are not found in Qrprops"},
      {"<unclosed>", "qrprops.xml"},
  };
  for (const auto& [settings, reason] : cases) {
    const BareSite site(settings);
    AgentProcess agent(site.path());
    EXPECT_EQ(agent.process().Wait(), 1) << settings;
    EXPECT_THAT(agent.Errors(), HasSubstr(reason));
    EXPECT_THAT(ReadFile(site / "tracemsg.txt"), HasSubstr(reason));
  }

  const test::TempFolder empty;
  AgentProcess agent(empty.path());
  EXPECT_EQ(agent.process().Wait(), 1);
  EXPECT_EQ(agent.Errors(), "Qrprops.xml not found. This should be in the TQX folder\n");
}

TEST(Start, SignalsCloseTheProgramAndTracingKeepsTheLog) {
  const BareSite site("<trace>true</trace><maxruntime>600000</maxruntime>");
  WriteFile(site / "tracemsg.txt", "earlier failure\r\n");
  for (int signal : {SIGTERM, SIGINT}) {
    AgentProcess agent(site.path());
    ASSERT_TRUE(agent.WaitForOutput(test::kStarted));
    agent.process().Signal(signal);
    EXPECT_EQ(agent.process().Wait(), 0);
  }
  EXPECT_THAT(ReadFile(site / "tracemsg.txt"), testing::StartsWith("earlier failure"));
}

TEST(Start, ADisplayThatCannotBeReachedIsDoneWithout) {
  const BareSite site;
  AgentProcess agent(site.path(), {"DISPLAY=:64999"});
  ASSERT_TRUE(agent.WaitForOutput(test::kStarted));
  EXPECT_THAT(agent.Errors(), HasSubstr("Running without a window"));
  agent.process().Signal(SIGTERM);
  EXPECT_EQ(agent.process().Wait(), 0);
}

TEST(SecondInstance, IsRefusedUnlessItIsOneOfSeveralSites) {
  const BareSite single;
  const BareSite multi("<sitenos>3..7</sitenos>");
  const StringList same_user = {"XDG_RUNTIME_DIR=" + single.path().string()};
  AgentProcess first(single.path());
  ASSERT_TRUE(first.WaitForOutput(test::kStarted));

  AgentProcess second(single.path());
  EXPECT_EQ(second.process().Wait(), 1);
  EXPECT_EQ(Trim(second.Output()), kSecondInstance);
  EXPECT_EQ(Trim(second.Errors()), kSecondInstance);
  EXPECT_TRUE(first.process().IsRunning());

  AgentProcess beside(multi.path(), same_user);
  ASSERT_TRUE(beside.WaitForOutput(test::kStarted));
  first.process().Kill();
  EXPECT_EQ(AgentProcess(single.path()).process().Wait(), 1);

  beside.process().Kill();
  EXPECT_TRUE(AgentProcess(single.path()).WaitForOutput(test::kStarted));
}

TEST(SecondInstance, WithoutARuntimeFolderTheLockIsInAPrivateOne) {
  const BareSite site;
  const StringList environment = {"XDG_RUNTIME_DIR", "TMPDIR=" + site.path().string()};
  AgentProcess first(site.path(), environment);
  ASSERT_TRUE(first.WaitForOutput(test::kStarted));
  EXPECT_EQ(AgentProcess(site.path(), environment).process().Wait(), 1);
  first.process().Kill();

  fs::permissions(site / ("rvx-" + std::to_string(geteuid())), fs::perms::all);
  AgentProcess exposed(site.path(), environment);
  EXPECT_EQ(exposed.process().Wait(), 1);
  EXPECT_THAT(exposed.Errors(), HasSubstr("is not a private folder"));
}

}  // namespace
}  // namespace rvx
