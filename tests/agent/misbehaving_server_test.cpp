#include <fmt/core.h>

#include <map>

#include "exchange_fixture.h"
#include "platform/net/download_ceiling.h"
#include "support/misbehaviour.h"
#include "support/scripted_ftp_server.h"
#include "support/scripted_web_server.h"

namespace rvx::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStallTimeout = 500ms;

/// Site 2 against a scripted server of each transport in turn, with a short `rvxtimeout`.
class MisbehavingServerTest : public testing::TestWithParam<Transport> {
 protected:
  MisbehavingServerTest() { site.Restart({{"rvxtimeout", std::to_string(kStallTimeout.count())}}); }

  bool http() const { return GetParam() == Transport::Http; }
  const StoreFolder& remote() const { return http() ? web.files() : ftp.files(); }
  void Misbehave(const Misbehaviour& how) { http() ? web.Misbehave(how) : ftp.Misbehave(how); }
  int Deletions() const { return http() ? web.Count("DelFile") : ftp.Count("DELE"); }

  SettingValues Settings() const {
    return {{"ishttp", http() ? "true" : "false"},
            {"ftp", ftp.setting()},
            {"slash", "/"},
            {"httpurl", web.url()},
            {"serverlogin", "project"}};
  }

  std::string Offer(int serial) {
    const std::string name = PacketName(serial, 1, 2);
    remote().Write("site02/send/" + name, Compressed("<packet/>"));
    return name;
  }
  std::string Queue(int serial) {
    const std::string name = PacketName(serial, 2, 1);
    site.Write("sendpkts/" + name, "content of " + name);
    site.database().Run("insert into sendpkts (pktdate, status) values ('" + Base(name) + "', 'new');");
    return name;
  }
  StringList RecvRows() { return site.database().Rows("select pktdate, status from recvpkts order by pktdate"); }
  /// Once the posting component has taken the packet and moved its row on.
  void ExpectPostedOnceAndGone(const std::string& packet) {
    EXPECT_FALSE(remote().Has("site02/send/" + packet));
    EXPECT_FALSE(site.Has(XmlOf(packet)));
    EXPECT_THAT(RecvRows(), ElementsAre(Base(packet) + "|Posted"));
    EXPECT_THAT(site.Leftovers(), IsEmpty());
  }

  ScriptedFtpServer ftp;
  ScriptedWebServer web;
  AgentSite site{2, Settings()};
};

TEST_P(MisbehavingServerTest, ADeletionThatIsConfirmedButNotDoneDeliversThePacketOnce) {
  const std::string packet = Offer(1);
  Misbehave({.keeps_deleted = true});
  site.Cycle();
  ASSERT_TRUE(site.Has(XmlOf(packet)));
  // The posting component takes the document and moves its row on.
  fs::remove(site / XmlOf(packet));
  site.database().Run("update recvpkts set status = 'Posted'");

  for (int cycle = 0; cycle < 3; ++cycle) site.Cycle();
  EXPECT_FALSE(site.Has(XmlOf(packet)));
  EXPECT_THAT(RecvRows(), ElementsAre(Base(packet) + "|Posted"));
  EXPECT_EQ(Deletions(), 4);
  EXPECT_TRUE(remote().Has("site02/send/" + packet));

  Misbehave({});
  site.Cycle();
  ExpectPostedOnceAndGone(packet);
}

/// The sender never hears that the server took its packet, and sends it again once the receiver has fetched the
/// first copy and seen the server's copy go. The receiver knows the very same bytes, also after a restart.
TEST_P(MisbehavingServerTest, APacketWhoseConfirmationIsLostIsPostedOnce) {
  AgentSite sender{1, Settings()};
  sender.Restart({{"rvxtimeout", std::to_string(kStallTimeout.count())}});
  const std::string packet = PacketName(1, 1, 2);
  sender.Write("sendpkts/" + packet, Compressed("<packet/>"));
  sender.database().Run("insert into sendpkts (pktdate, status) values ('" + Base(packet) + "', 'new');");
  // After the ping, which over FTP is an upload too.
  sender.view().on_line = [&](const std::string& line) {
    if (line == "Sending data packets..." || line == "Sending...") Misbehave({.taking = Taking::Unconfirmed});
  };
  sender.Cycle();
  sender.view().on_line = nullptr;
  Misbehave({});
  ASSERT_TRUE(remote().Has("site02/send/" + packet));
  ASSERT_TRUE(sender.Has("sendpkts/" + packet));

  site.Cycle();
  ASSERT_TRUE(site.Has(XmlOf(packet)));
  ASSERT_FALSE(remote().Has("site02/send/" + packet));
  fs::remove(site / XmlOf(packet));
  site.database().Run("update recvpkts set status = 'Posted'");
  site.Restart();

  sender.Cycle();
  EXPECT_THAT(sender.Names("sendpkts"), IsEmpty());
  EXPECT_THAT(sender.database().Rows("select status from sendpkts"), ElementsAre("sent"));
  site.Cycle();
  ExpectPostedOnceAndGone(packet);
}

/// More packets wait than `maxpps` lets in, and the server keeps what it confirms deleting: those delivered already
/// take no place from the others, so all come in, each once.
TEST_P(MisbehavingServerTest, FilesThatTheServerKeepsTakeNoPlaceFromTheOthers) {
  site.Restart({{"maxpps", "7"}});
  StringList offered;
  for (int serial = 1; serial <= 30; ++serial) offered.push_back(Offer(serial));
  Misbehave({.keeps_deleted = true});
  std::map<std::string, int> deliveries;
  for (int cycle = 0; cycle < 6; ++cycle) {
    site.Cycle();
    for (const std::string& name : offered) {
      if (!site.Has(XmlOf(name))) continue;
      ++deliveries[name];
      fs::remove(site / XmlOf(name));
    }
    site.database().Run("update recvpkts set status = 'Posted'");
  }
  for (const std::string& name : offered) EXPECT_EQ(deliveries[name], 1) << name;
  EXPECT_THAT(RecvRows(), SizeIs(offered.size()));
  EXPECT_THAT(RecvRows(), Each(EndsWith("|Posted")));

  Misbehave({});
  site.Cycle();
  EXPECT_THAT(remote().Names("site02/send"), IsEmpty());
  EXPECT_THAT(RecvRows(), Each(EndsWith("|Posted")));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

TEST_P(MisbehavingServerTest, ADownloadOfUnknownSizeThatNeverEndsStopsAtTheCeilingAndKeepsNothing) {
  const std::string packet = Offer(1);
  Misbehave(
      {.sending = Sending::Endless, .announces_size = false, .answers_size = false, .only = {"RETR", "DownloadFile"}});
  Bounds bounds(120s, 400 * kMegabyte + kHeldBack);
  bounds.WatchDisk(site.folder(), DownloadCeiling::kLongestUnsized + 64 * kMegabyte);
  ResetPeakMemory();
  const StringList lines = site.Cycle();
  EXPECT_LT(PeakMemory(), 150 * kMegabyte + kHeldBack);
  EXPECT_FALSE(bounds.exceeded());
  EXPECT_THAT(lines, Contains(HasSubstr("did not tell its size")));
  EXPECT_TRUE(remote().Has("site02/send/" + packet));
  EXPECT_THAT(site.Leftovers(), IsEmpty());

  Misbehave({});
  site.Cycle();
  EXPECT_TRUE(site.Has(XmlOf(packet)));
  EXPECT_FALSE(remote().Has("site02/send/" + packet));
  EXPECT_THAT(RecvRows(), ElementsAre(Base(packet) + "|Received"));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

/// Each misbehaviour in turn, while packets go both ways: the program stays small and quick, loses nothing and posts
/// nothing twice, and delivers everything once the server behaves.
TEST_P(MisbehavingServerTest, UnderEveryMisbehaviourNothingIsLostOrPostedTwice) {
  const Misbehaviour cues[] = {
      {.sending = Sending::Endless},
      {.sending = Sending::Endless, .status = 500},
      {.sending = Sending::Stalled},
      {.sending = Sending::Trickled, .interval = 200ms},
      {.sending = Sending::Cut, .announces_size = false},
      {.sending = Sending::Unconfirmed},
      {.taking = Taking::Stalled},
      {.taking = Taking::Slowly, .rate = 20'000},
      {.keeps_deleted = true},
      {.upload_answer = "Error: could not save the file, disk full"},
  };
  site.Restart({{"maxpps", "3"}});
  StringList offered, queued;
  int serial = 0;
  for (const Misbehaviour& how : cues) {
    SCOPED_TRACE(fmt::format("cue {}", serial / 2));
    offered.push_back(Offer(++serial));
    queued.push_back(Queue(++serial));
    Misbehave(how);
    const Bounds bounds(60s, 400 * kMegabyte + kHeldBack);
    ResetPeakMemory();
    const Clock::time_point start = Clock::now();
    site.Cycle();
    EXPECT_LT(PeakMemory(), 100 * kMegabyte + kHeldBack);
    EXPECT_FALSE(bounds.exceeded());
    // Each of the seven kinds lists and fetches, and sends, at most a few stall times long.
    EXPECT_LT(Clock::now() - start, 30 * kStallTimeout);
  }

  Misbehave({});
  for (int cycle = 0; cycle < 4; ++cycle) site.Cycle();
  StringList received;
  for (const std::string& name : offered) {
    EXPECT_TRUE(site.Has(XmlOf(name))) << name;
    EXPECT_FALSE(remote().Has("site02/send/" + name)) << name;
    received.push_back(Base(name) + "|Received");
  }
  EXPECT_EQ(RecvRows(), received);
  for (const std::string& name : queued) EXPECT_EQ(remote().Read("site01/send/" + name), "content of " + name);
  EXPECT_THAT(site.Names("sendpkts"), IsEmpty());
  EXPECT_THAT(site.database().Rows("select status from sendpkts"), Each(std::string("sent")));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

/// Some FTP servers refuse a listing that matches nothing, in words that may also mean that they will not show the
/// folder, and a reply of the web service without a list counts as one without files. The cycle then sees no files,
/// but the notes of the files that the server keeps stay.
TEST_P(MisbehavingServerTest, ARefusedListingLeavesTheNotesOfTheFilesThatTheServerKeeps) {
  const StringList refusals = http() ? StringList{"{}", R"({"result":["{\"error\":\"\"}"]})"}
                                     : StringList{"450 No files found", "550 *.pkt: No such file or directory."};
  int serial = 0;
  for (const std::string& refusal : refusals) {
    SCOPED_TRACE(refusal);
    const std::string packet = Offer(++serial);
    const std::string image = std::to_string(serial) + "$-$png0102.pkt";
    const std::string picture = "recvpkts/images/imgs/" + std::to_string(serial) + "0102.png";
    remote().Write("site02/send/images/" + image, Compressed("picture"));
    Misbehave({.keeps_deleted = true});
    site.Cycle();
    ASSERT_TRUE(site.Has(XmlOf(packet)) && site.Has(picture));
    // The posting component takes the files, and moves the row on.
    fs::remove(site / XmlOf(packet));
    fs::remove(site / picture);
    site.database().Run("update recvpkts set status = 'Posted'");

    Misbehave({.keeps_deleted = true, .listing_refusal = refusal});
    EXPECT_THAT(site.Cycle(), Contains(http() ? "No packets to receive" : "No data packets to receive."));
    Misbehave({.keeps_deleted = true});
    site.Cycle();
    EXPECT_FALSE(site.Has(XmlOf(packet)));
    EXPECT_FALSE(site.Has(picture));

    Misbehave({});
    site.Cycle();
    EXPECT_FALSE(site.Has(XmlOf(packet)));
    EXPECT_FALSE(site.Has(picture));
    EXPECT_THAT(remote().Names("site02/send"), IsEmpty());
    EXPECT_THAT(remote().Names("site02/send/images"), IsEmpty());
    EXPECT_THAT(RecvRows(), Each(EndsWith("|Posted")));
    EXPECT_THAT(site.Leftovers(), IsEmpty());
  }
}

RVX_OVER_BOTH_TRANSPORTS(MisbehavingServerTest);

}  // namespace
}  // namespace rvx::test
