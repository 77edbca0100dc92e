#include "exchange_fixture.h"
#include "support/recording_dialogs.h"
#include "support/scripted_ftp_server.h"

namespace rvx::test {
namespace {

using CycleTest = ExchangeTest;

TEST_P(CycleTest, TheFirstCycleConnectsAndEveryCyclePingsAndTraces) {
  site.Restart({{"xtype", "all"}, {"trace", "true"}, {"pingfile", "true"}});
  const std::string ping =
      http() ? "Pinging server...\nServer ping ends.\n" : "Connecting to FTP server\nConnected to FTP.\n";
  const std::string cycle = "Start of cycle\n" + ping + "End of cycle\n";
  EXPECT_EQ(Transcript(site.Cycle()), "Connecting to project site\nConnection Successful\n" + cycle);
  EXPECT_EQ(Transcript(site.Cycle()), cycle);

  EXPECT_EQ(site.view().caption, "RVX SiteNo. 2");
  EXPECT_THAT(remote().Read("pings/rvx02.txt"), MatchesRegex("[0-9/]{10}( [0-9:]{8})?\r\n"));
  EXPECT_THAT(site.Names("temp"), IsEmpty());
  const StringList traces = site.Names("trace/rvx");
  ASSERT_THAT(traces, ElementsAre("rvxlog.txt", StartsWith("rvxlog_"), StartsWith("rvxlog_")));
  EXPECT_THAT(site.Read("trace/rvx/" + traces.back()), HasSubstr(" : End of cycle"));

  site.Restart({{"sitenos", "3..7"}, {"pingfile", "false"}});
  site.Cycle();
  EXPECT_EQ(remote().Has("pings/rvx02_03.txt"), !http());
  EXPECT_THAT(server.web().Calls("UpdateQrAppPing"), SizeIs(http() ? 1 : 0));
}

TEST_P(CycleTest, AFailedPingStopsTheStagesOnlyOverFtp) {
  site.Restart({{"pingfile", "true"}});
  Queue(1);
  server.Refuse(Request::Put, "rvx02");
  const StringList lines = site.Cycle();
  EXPECT_THAT(LinesStarting(lines, "PingHTTP Error : "), SizeIs(http() ? 1 : 0));
  EXPECT_THAT(SendStatuses(), ElementsAre(http() ? "sent" : "new"));
  EXPECT_EQ(lines.back(), "End of cycle");
}

TEST_P(CycleTest, APingFileThatCannotBeWrittenIsReportedAndTheStagesRun) {
  site.Restart({{"pingfile", "true"}});
  Queue(1);
  ForceDirectories(site / "temp/ping.txt");
  const StringList lines = site.Cycle();
  EXPECT_THAT(lines, Contains(HasSubstr("ping.txt")));
  EXPECT_THAT(SendStatuses(), ElementsAre("sent"));
}

TEST_P(CycleTest, AStatusReplyThatCannotBeReadIsReportedAndTheNextKindGoesOn) {
  Queue(1);
  Offer(1);
  site.Write("sendpkts/images/a$-$png0201.pkt", "x");
  remote().Write("site02/send/images/b$-$png0102.pkt", Compressed("y"));
  server.web().Answer("UpdatePktsStatus", ResultReply("<root"));

  const StringList lines = site.Cycle();
  EXPECT_THAT(LinesStarting(lines, "UpdatePktsStatus service call starts."), SizeIs(2));
  EXPECT_TRUE(remote().Has("site01/send/images/a$-$png0201.pkt"));
  EXPECT_EQ(site.Read("recvpkts/images/imgs/b0102.png"), "y");
  EXPECT_THAT(SendStatuses(), ElementsAre("sent"));
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received"));
  EXPECT_EQ(lines.back(), "End of cycle");
}

TEST_P(CycleTest, ATickDuringACycleDoesNothingAndClosingEndsItAfterTheCurrentFile) {
  RecordingDialogs desktop;
  Queue(1);
  Queue(2);
  site.agent();
  site.view().on_line = [&](const std::string& line) {
    site.agent().RunCycle();
    if (line == "Uploading file 1") desktop.terminated = true;
  };
  const StringList lines = site.Cycle();
  EXPECT_THAT(lines, Contains("Start of cycle").Times(1));
  EXPECT_THAT(LinesStarting(lines, "Sending"), SizeIs(1));
  EXPECT_EQ(SendStatuses().front(), "sent");
}

TEST_P(CycleTest, AFailureEndsTheStagesAndOneOfADamagedProcessForcesTheEnding) {
  const struct {
    const char* sitenos;
    std::string failure;
    bool forced;
  } cases[] = {
      {"", "Some failure", false}, {"", "Access violation at 0", true}, {"1..1", "Access violation at 0", false}};
  for (const auto& c : cases) {
    site.Restart({{"sitenos", c.sitenos}});
    bool forced = false;
    site.agent().ForceHang = [&] { forced = true; };
    site.view().on_line = [&](const std::string& line) {
      if (line.starts_with("Sending")) throw Exception(c.failure);
    };
    EXPECT_THAT(Transcript(site.Cycle()), testing::EndsWith("...\n" + c.failure + "\nEnd of cycle\n"));
    EXPECT_EQ(forced, c.forced);
    EXPECT_EQ(site.agent().RVXTimeOut, c.forced ? 5000 : 30000);
    EXPECT_FALSE(site.agent().inprocess());
  }
}

RVX_OVER_BOTH_TRANSPORTS(CycleTest);

using FtpCycleTest = ExchangeTest;

TEST_P(FtpCycleTest, AServerThatGoesAwayMidCycleIsReportedAndCaughtUpWith) {
  const std::string outgoing = Queue(1), incoming = Offer(1);
  site.agent();
  site.view().on_line = [&](const std::string& line) {
    if (line == "Uploading file 1") server.ftp().Stop();
  };
  EXPECT_THAT(site.Cycle(), Contains(StartsWith("Error while uploading file " + outgoing)));
  site.view().on_line = nullptr;
  EXPECT_THAT(site.Cycle(), ElementsAre("Start of cycle", "Connecting to FTP server", testing::_, "End of cycle"));

  server.ftp().Restart();
  site.Cycle();
  EXPECT_THAT(SendStatuses(), ElementsAre("sent"));
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received"));
}

TEST_P(FtpCycleTest, AServerThatHangsUpGetsANewClient) {
  const ScriptedServer rude(Answers{});
  site.Restart({{"ftp", "127.0.0.1,u,p," + std::to_string(rude.details.port)}});
  EXPECT_THAT(Transcript(site.Cycle()), HasSubstr("Connecting to FTP server\nFtp disconnected\nEnd of cycle"));
  EXPECT_THAT(site.Cycle(), Contains("Getting FTP details"));
  EXPECT_THAT(site.Cycle(), Not(Contains("Getting FTP details")));
}

INSTANTIATE_TEST_SUITE_P(Over, FtpCycleTest, testing::Values(Transport::Ftp), testing::PrintToStringParamName());

}  // namespace
}  // namespace rvx::test
