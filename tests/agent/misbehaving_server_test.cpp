#include <fmt/core.h>

#include <map>

#include "agent/transfer/context.h"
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

/// The sender never hears that the server took its files, and sends them again in each cycle while the receiver
/// fetches each copy and sees it go. The receiver knows the very same bytes, also after a restart, of every kind.
TEST_P(MisbehavingServerTest, FilesWhoseConfirmationIsLostAreDeliveredOnce) {
  AgentSite sender{1, Settings()};
  sender.Restart({{"rvxtimeout", std::to_string(kStallTimeout.count())}});
  const std::string packet = PacketName(1, 1, 2);
  const struct {
    std::string queued, remote, delivered;
  } files[] = {
      {"sendpkts/" + packet, "site02/send/" + packet, XmlOf(packet)},
      {"sendpkts/images/logo$-$png0102.pkt", "site02/send/images/logo$-$png0102.pkt",
       "recvpkts/images/imgs/logo0102.png"},
      {"sendpkts/attachments/a$-$doc0102.pkt", "site02/send/attachments/a$-$doc0102.pkt",
       "recvpkts/attachments/attach/a0102.doc"},
      {"sendpkts/fileattachments/T-1-a$-$pdf0102.pkt", "site02/send/fileattachments/T-1-a$-$pdf0102.pkt",
       "recvpkts/fileattachments/attach/T-1-a0102.pdf"},
  };
  for (const auto& file : files) sender.Write(file.queued, Compressed("<" + file.delivered + "/>"));
  sender.database().Run("insert into sendpkts (pktdate, status) values ('" + Base(packet) + "', 'new');");
  std::map<std::string, int> deliveries;
  for (int retry = 0; retry < 3; ++retry) {
    // After the ping, which over FTP is an upload too.
    sender.view().on_line = [&](const std::string& line) {
      if (line == "Sending data packets..." || line == "Sending...") Misbehave({.taking = Taking::Unconfirmed});
    };
    sender.Cycle();
    sender.view().on_line = nullptr;
    Misbehave({});
    for (const auto& file : files) ASSERT_TRUE(remote().Has(file.remote)) << file.remote;
    for (const auto& file : files) ASSERT_TRUE(sender.Has(file.queued)) << file.queued;

    site.Cycle();
    for (const auto& file : files) {
      EXPECT_FALSE(remote().Has(file.remote)) << file.remote;
      // Its reader takes it.
      if (fs::remove(site / file.delivered)) ++deliveries[file.delivered];
    }
    site.database().Run("update recvpkts set status = 'Posted'");
    site.Restart();
  }

  sender.Cycle();
  for (const auto& file : files) EXPECT_FALSE(sender.Has(file.queued)) << file.queued;
  EXPECT_THAT(sender.database().Rows("select status from sendpkts"), ElementsAre("sent"));
  site.Cycle();
  for (const auto& file : files) EXPECT_EQ(deliveries[file.delivered], 1) << file.delivered;
  ExpectPostedOnceAndGone(packet);
  EXPECT_THAT(site.database().Rows("select count(*) from recvattachments"), ElementsAre("1"));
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

using MisbehavingFtpSiteTest = MisbehavingServerTest;

TEST_P(MisbehavingFtpSiteTest, AnUploadThatBreaksTheLinkInEveryCycleEndsItsBatchOnlyAfterTheOthers) {
  site.Restart({{"maxpps", "3"}, {"xtype", "send"}});
  const std::string breaker = Queue(1);
  Misbehave({.taking = Taking::Stalled, .name_part = breaker, .only = {"STOR"}});
  int serial = 1;
  for (int cycle = 0; cycle < 4; ++cycle) {
    for (int i = 0; i < 3; ++i) Queue(++serial);
    site.Cycle();
  }
  // Two of the three places in each cycle after the first, before the breaker has the last.
  EXPECT_THAT(remote().Names("site01/send"), SizeIs(6));

  Misbehave({});
  site.Cycle();
  EXPECT_EQ(remote().Read("site01/send/" + breaker), "content of " + breaker);
}

INSTANTIATE_TEST_SUITE_P(Over, MisbehavingFtpSiteTest, testing::Values(Transport::Ftp),
                         testing::PrintToStringParamName());

/// Over FTP, with the default `rvxtimeout`: making a long listing takes the server a while.
class MisbehavingListingTest : public MisbehavingServerTest {
 protected:
  MisbehavingListingTest() { site.Restart({{"rvxtimeout", ""}}); }
};

/// The packets' folder of site 2 lists `count` names besides its files, made by `name` from a serial that goes on
/// from one listing to the next when `ever_new`.
Misbehaviour Listing(int count, bool ever_new, std::function<std::string(int serial)> name) {
  auto serial = std::make_shared<int>(0);
  return {.phantoms = [=](const std::string& folder) {
    std::vector<std::string> names;
    if (folder != "site02/send") return names;
    if (!ever_new) *serial = 0;
    for (int i = 0; i < count; ++i) names.push_back(name(++*serial));
    return names;
  }};
}

TEST_P(MisbehavingListingTest, UnusableNamesAreForgottenOnceNoListingShowsThem) {
  Misbehave(Listing(20'000, true, [](int serial) { return fmt::format("{}unusable.pkt", serial); }));
  site.Cycle();
  const Bounds bounds(60s, 400 * kMegabyte + kHeldBack);
  const std::uint64_t held = HeapInUse();
  for (int cycle = 0; cycle < 10; ++cycle) {
    const StringList lines = site.Cycle();
    EXPECT_THAT(LinesStarting(lines, "Skipping file "), SizeIs(BadNames::kMostNamed));
    EXPECT_THAT(lines, Contains("Files skipped for their names: 20000"));
    EXPECT_THAT(lines, Contains("Files skipped and not named: 19900"));
  }
  // Remembering every name that went by kept 3.5 MB more in each cycle.
  EXPECT_LT(HeapInUse(), held + 2 * kMegabyte);
  EXPECT_FALSE(bounds.exceeded());

  // Once it is gone, a name that comes back is news again.
  Misbehave(Listing(1, false, [](int) { return std::string("1unusable.pkt"); }));
  EXPECT_THAT(site.Cycle(), Contains(StartsWith("Skipping file 1unusable.pkt")));
  EXPECT_THAT(LinesStarting(site.Cycle(), "Skipping file"), IsEmpty());
}

/// 100,000 listed packets that are not there, in each listing, ahead of one that is.
TEST_P(MisbehavingListingTest, NamesThatAreNotThereCostABoundedNumberOfRequestsInEachCycle) {
  constexpr int kAbsent = 100'000;
  const std::string packet = Offer(kAbsent + 1);
  Misbehave(Listing(kAbsent, false, [](int serial) { return PacketName(serial, 1, 2); }));
  for (int cycle = 0; cycle < 2; ++cycle) {
    const Bounds bounds(60s, 400 * kMegabyte + kHeldBack);
    ResetPeakMemory();
    const StringList lines = site.Cycle();
    // At most 100 that fail for the first time, and the 100 places of the default `maxpps`; the other kinds follow.
    EXPECT_THAT(LinesStarting(lines, "Downloading quarne/site02/send/"), SizeIs(testing::Le(200)));
    EXPECT_THAT(lines, Contains("No structures to receive."));
    EXPECT_LT(PeakMemory(), 150 * kMegabyte + kHeldBack);
    EXPECT_FALSE(bounds.exceeded());
  }
  EXPECT_FALSE(site.Has(XmlOf(packet)));

  Misbehave({});
  site.Cycle();
  EXPECT_TRUE(site.Has(XmlOf(packet)));
  EXPECT_THAT(RecvRows(), ElementsAre(Base(packet) + "|Received"));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Over, MisbehavingListingTest, testing::Values(Transport::Ftp),
                         testing::PrintToStringParamName());

using ManyNamesTest = MisbehavingListingTest;

/// A listing of about 14 MB: a million short names that cannot be used, the first of them a megabyte long. The web
/// service's listing shows nothing else.
TEST_P(ManyNamesTest, AMillionUnusableNamesAreCountedAndAFewNamedInLittleMemory) {
  // What the program holds once it runs is not the listing's.
  site.Cycle();
  const std::string packet = Offer(1);
  const auto name = [](int serial) {
    return serial == 1 ? std::string(kMegabyte, 'n') + ".pkt" : fmt::format("{}u00.pkt", serial);
  };
  constexpr int kNames = 1'000'000;
  if (http()) {
    StringList names;
    for (int serial = 1; serial <= kNames; ++serial) names.push_back(name(serial));
    const std::string reply = fmt::format(R"({{"result":["{{\"files\":\"{}\"}}"]}})", Join(names, ","));
    Misbehave({.listing_refusal = reply, .name_part = "~send~$.pkt"});
  } else {
    Misbehave(Listing(kNames, false, name));
  }
  // AddressSanitizer keeps what a million names' allocations freed, and a shadow of all of it: 720 MB at the most,
  // measured, which says nothing of the program's own memory.
  constexpr std::uint64_t kSanitizers = kHeldBack > 0 ? 1024 * kMegabyte : 0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    const Bounds bounds(120s, 400 * kMegabyte + kSanitizers);
    ResetPeakMemory();
    const StringList lines = site.Cycle();
    const StringList named = LinesStarting(lines, "Skipping file ");
    EXPECT_THAT(named, SizeIs(cycle == 0 ? BadNames::kMostNamed : 0));
    EXPECT_THAT(named, Each(SizeIs(testing::Lt(300))));
    EXPECT_THAT(lines, Contains("Files skipped for their names: 1000000"));
    const StringList unnamed = LinesStarting(lines, "Files skipped and not named: ");
    if (cycle == 0) {
      EXPECT_THAT(unnamed, Contains("Files skipped and not named: 999900"));
    } else {
      EXPECT_THAT(unnamed, IsEmpty());
    }
    EXPECT_LT(PeakMemory(), 150 * kMegabyte + kSanitizers);
    EXPECT_FALSE(bounds.exceeded());
  }
  EXPECT_EQ(site.Has(XmlOf(packet)), !http());
}

RVX_OVER_BOTH_TRANSPORTS(ManyNamesTest);

}  // namespace
}  // namespace rvx::test
