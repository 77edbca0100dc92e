#include <fmt/core.h>

#include <random>

#include "exchange_fixture.h"
#include "support/ftp_server.h"
#include "support/misbehaviour.h"
#include "support/scripted_web_server.h"

namespace rvx::test {
namespace {

/// Bytes a second that the server reads.
constexpr int kServerRate = 2000;

/// A packet of about `size` bytes that does not shrink when it is compressed again.
std::string LargePacket(std::size_t size = 100'000) {
  std::mt19937 random(18);
  std::string xml = "<packet>";
  while (xml.size() < size * 136 / 100) {
    xml += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[random() % 64];
  }
  return Compressed(xml + "</packet>");
}

/// Site 1 sends to site 2 through a server that moves at most kServerRate, everything else at its defaults: vsftpd with
/// its own rate limit both ways, or the web service behind a front that reads uploads as slowly.
class SlowServerTest : public testing::TestWithParam<Transport> {
 protected:
  SlowServerTest() {
    if (!http())
      ftp.emplace(std::vector<std::string>{fmt::format("local_max_rate={}", kServerRate),
                                           fmt::format("anon_max_rate={}", kServerRate)});
    web.Misbehave({.taking = Taking::Limited, .rate = kServerRate, .only = {"UploadFile"}});
  }

  bool http() const { return GetParam() == Transport::Http; }
  const StoreFolder& remote() const { return http() ? web.files() : ftp->files(); }

  SettingValues Settings(std::string_view xtype) const {
    return {{"ishttp", http() ? "true" : "false"},
            {"ftp", http() ? "" : ftp->setting()},
            {"slash", "/"},
            {"httpurl", web.url()},
            {"xtype", std::string(xtype)}};
  }

  /// `sender` queues the packet and sends it in one cycle, once.
  void ExpectSentInOneCycle(AgentSite& sender, const std::string& name, const std::string& packet) const {
    sender.Write("sendpkts/" + name, packet);
    sender.database().Run("insert into sendpkts (pktdate, status) values ('" + Base(name) + "', 'new');");
    const StringList lines = sender.Cycle();
    EXPECT_THAT(LinesStarting(lines, "Error"), IsEmpty()) << Transcript(lines);
    EXPECT_THAT(sender.Names("sendpkts"), IsEmpty());
    EXPECT_THAT(sender.database().Rows("select status from sendpkts"), ElementsAre("sent"));
    EXPECT_TRUE(remote().Read("site02/send/" + name) == packet);
  }

  std::optional<FtpServer> ftp;
  ScriptedWebServer web;
};

TEST_P(SlowServerTest, APacketThatTheServerReadsSlowlyIsSentOnceAndDeliveredOnce) {
  AgentSite sender(1, Settings("send"));
  AgentSite receiver(2, Settings("receive"));
  const std::string name = PacketName(1, 1, 2), packet = LargePacket();
  ASSERT_GT(packet.size(), 100'000u);
  ExpectSentInOneCycle(sender, name, packet);
  EXPECT_EQ(web.Count("UploadFile"), http() ? 1 : 0);

  receiver.Cycle();
  EXPECT_TRUE(receiver.Has(XmlOf(name)));
  EXPECT_THAT(receiver.database().Rows("select pktdate, status from recvpkts"), ElementsAre(Base(name) + "|Received"));
  EXPECT_THAT(remote().Names("site02/send"), IsEmpty());
  sender.Cycle();
  EXPECT_THAT(remote().Names("site02/send"), IsEmpty());
  EXPECT_THAT(sender.Leftovers(), IsEmpty());
  EXPECT_THAT(receiver.Leftovers(), IsEmpty());
}

RVX_OVER_BOTH_TRANSPORTS(SlowServerTest);

using SlowFtpServerTest = SlowServerTest;

/// 300 KB do not fit the server's kernel buffer: vsftpd reads 64 KB at a time and then sleeps for a minute, longer than
/// `rvxtimeout`, while the rest of the packet waits on our side to be sent.
TEST_P(SlowFtpServerTest, APacketLargerThanTheServersBufferIsSentOnceAtOneKilobyteASecond) {
  ftp->Restart({"local_max_rate=1024", "anon_max_rate=1024"});
  AgentSite sender(1, Settings("send"));
  AgentSite receiver(2, Settings("receive"));
  const std::string name = PacketName(1, 1, 2), packet = LargePacket(300'000);
  ASSERT_GT(packet.size(), 300'000u);
  ExpectSentInOneCycle(sender, name, packet);

  // The receiver's side of a slow server is tried with the smaller packet; here it would take as long again.
  ftp->Restart();
  receiver.Cycle();
  EXPECT_THAT(receiver.database().Rows("select pktdate, status from recvpkts"), ElementsAre(Base(name) + "|Received"));
  EXPECT_THAT(remote().Names("site02/send"), IsEmpty());
  EXPECT_THAT(sender.Leftovers(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Over, SlowFtpServerTest, testing::Values(Transport::Ftp), testing::PrintToStringParamName());

}  // namespace
}  // namespace rvx::test
