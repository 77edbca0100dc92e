#include <fmt/core.h>
#include <gmock/gmock.h>

#include "program/bare_site.h"
#include "support/http_server.h"

namespace rvx {
namespace {

using test::AgentProcess;
using test::BareSite;

constexpr const char* kLog = "Log/RVXAutoTerminateLog.txt";

TEST(Watchdog, EndsAHungProgramAndSaysSo) {
  const BareSite site("<maxruntime>600000</maxruntime><rvxtimeout>3000</rvxtimeout><sharedlocation>x</sharedlocation>");
  // It waits for a request that never ends, so to a database client it is a server that accepts and stays silent.
  const test::HttpServer silent(nullptr);
  WriteFile(site / "qrapps.xml",
            fmt::format("<connections><site><db>postgre</db><driver>dbx</driver>"
                        "<dbuser>u\\d\\public</dbuser><dbcon>127.0.0.1:{}</dbcon></site></connections>",
                        silent.port()));
  AgentProcess agent(site.path());
  EXPECT_EQ(agent.process().Wait(), 0);
  EXPECT_THAT(agent.Output(), testing::EndsWith("Connecting to project site\n"));
  EXPECT_EQ(ReadFile(site / kLog), "Terminating the RVX...\r\n");
}

TEST(Watchdog, TheRestartWaitsForTheFirstCycleAndSparesSeveralSites) {
  const std::string settings = "<maxruntime>500</maxruntime><exchangeinterval>100</exchangeinterval>";
  const BareSite multi(settings + "<sitenos>3..7</sitenos>");
  AgentProcess spared(multi.path());
  ASSERT_TRUE(spared.WaitForOutput(test::kStarted));

  const BareSite single(settings);
  AgentProcess agent(single.path());
  EXPECT_EQ(agent.process().Wait(), 0);
  EXPECT_THAT(agent.Output(), testing::HasSubstr("End of cycle"));
  EXPECT_FALSE(FileExists(single / kLog));

  EXPECT_TRUE(spared.WaitForOutput("End of cycle", Split(spared.Output(), "End of cycle").size() + 1));
}

}  // namespace
}  // namespace rvx
