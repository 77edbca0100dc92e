#include <arpa/inet.h>
#include <fmt/chrono.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/core.h>
#include <array>
#include <cstdio>

#include "foundation/md5.h"
#include "platform/date_time.h"
#include "platform/numbers.h"
#include "support/misbehaviour.h"

#include "exchange_fixture.h"

namespace rvx::test {
namespace {

class DownloadTest : public ExchangeTest {
 protected:
  DownloadTest() { site.Restart({{"xtype", "receive"}}); }
  ~DownloadTest() override { ShiftWallClock({}); }

  /// Lets days go by on the clock, with another packet delivered on each, so that the memory holds something of each.
  void PassDays(int days) {
    for (int day = 0; day < days; ++day) {
      ShiftWallClock(std::chrono::days(++days_passed_));
      Offer(900 + days_passed_);
      site.Cycle();
    }
  }
  fs::path Memory() const { return site / "temp/inbox/packets/delivered"; }

  StringList Waiting() const { return remote().Names("site02/send"); }
  StringList PacketRows() {
    return site.database().Rows("select pktdate, fromsite, transid, recordid, status, pktid from recvpkts");
  }

  int days_passed_ = 0;
};

TEST_P(DownloadTest, EveryKindArrivesInBothSiteModes) {
  int serial = 0;
  for (const char* sitenos : {"", "1..1"}) {
    site.Restart({{"sitenos", sitenos}});
    const std::string id = std::to_string(++serial);
    const std::string packet = PacketName(serial, 1, 2), marker = PacketName(serial, 2, 3);
    const struct {
      std::string remote, local, name, decoded;
    } files[] = {
        {"site02/send/", "recvpkts/", packet, "xml/" + Base(packet) + ".xml"},
        {"site02/send/images/", "recvpkts/images/", id + "$-$png0102.pkt", "imgs/" + id + "0102.png"},
        {"site02/send/attachments/", "recvpkts/attachments/", "Größe & " + id + "$-$doc0102.pkt",
         "attach/Größe & " + id + "0102.doc"},
        {"site02/send/fileattachments/", "recvpkts/fileattachments/", "A$$T-" + id + "-it's$-$pdf0102.pkt",
         "attach/A$$T-" + id + "-it's0102.pdf"},
        {"lost/", "lost/", marker},
        {"patches/site02/", "recvpatches/", id + ".sql"},
        {"structs/site02/", "structs/", id + ".xml"},
        {"structs/site02/", "structs/", "c__s" + id + ".xml", "s" + id + ".xml"},
    };
    const auto bytes = [](const auto& file) { return file.decoded.empty() ? file.name : Compressed(file.name); };
    for (const auto& file : files) remote().Write(file.remote + file.name, bytes(file));

    const StringList lines = site.Cycle();

    for (const auto& file : files) {
      EXPECT_EQ(site.Read(file.local + file.name), bytes(file));
      EXPECT_EQ(site.Read(file.local + (file.decoded.empty() ? file.name : file.decoded)), file.name);
      EXPECT_FALSE(remote().Has(file.remote + file.name)) << file.name;
    }
    const std::string deleting = http() ? "Deleting file from Server" : "Deleting file from FTP";
    EXPECT_THAT(
        Transcript(lines),
        HasSubstr(fmt::format("Downloading quarne/site02/send/{0}\nDownloaded file {1}{0} size ={2}\n"
                              "Decoding file {0}\nDecoded into {1}xml/{3}.xml size =30\nUpdating status\n{4}\n",
                              packet, (site / "recvpkts/").string(), bytes(files[0]).size(), Base(packet), deleting)));
    EXPECT_THAT(LinesStarting(lines, "Deleting"), ElementsAre(deleting, http() ? "Deleting file from server" : deleting,
                                                              deleting, deleting, deleting, deleting, deleting));
    EXPECT_EQ(PacketRows().back(), Base(packet) + "|1|NA|0|Received|To be posted");
    EXPECT_EQ(site.database().Value("select transid, attachmentid, attachmentfile, fromsite, status "
                                    "from recvattachments where recordid = '" +
                                    id + "'"),
              "T|A|it's.pdf|1|Received from file server.");
    EXPECT_EQ(server.Reports("Downloaded").back(), Base(packet));
  }
  EXPECT_THAT(site.Leftovers(), IsEmpty());

  const StringList over_ftp = {"No data packets to receive.", "No images to receive.",
                               "No attachements to receive",  "No file attachments to receive.",
                               "No Lost packets to receive.", "No patches to receive.",
                               "No structures to receive."};
  EXPECT_EQ(LinesStarting(site.Cycle(), "No "), http() ? StringList(7, "No packets to receive") : over_ftp);
}

TEST_P(DownloadTest, TheLimitCountsOtherRangesButNotBadNamesMarkersOfOtherSitesOrPatches) {
  site.Restart({{"sitenos", "1..1"}, {"maxpps", "2"}});
  const std::string bad = "0000000000000000000000x102.pkt", foreign = PacketName(1, 3, 2);
  for (const std::string& name : {bad, foreign}) remote().Write("site02/send/" + name, Compressed("<a/>"));
  const std::string taken = Offer(2), left = Offer(3), marker = PacketName(9, 2, 1);
  for (const std::string& name : {bad, PacketName(1, 1, 3), PacketName(2, 3, 2), marker}) {
    remote().Write("lost/" + name, "");
  }
  for (const char* name : {"a.sql", "b.sql", "c.sql"}) remote().Write(std::string("patches/site02/") + name, "x");
  // As long as a packet's name with three-digit sites.
  const std::string ours = std::string(18, 'a') + "$-$png0102.pkt";
  for (const std::string& name : {ours, std::string("b$-$png0302.pkt")}) {
    remote().Write("site02/send/images/" + name, Compressed("x"));
  }

  EXPECT_THAT(LinesStarting(site.Cycle(), "Skipping file " + bad), SizeIs(2));
  EXPECT_THAT(Waiting(), ElementsAre(bad, foreign, left));
  EXPECT_THAT(site.Names("lost"), ElementsAre(marker));
  EXPECT_THAT(remote().Names("lost"), SizeIs(3));
  EXPECT_THAT(site.Names("recvpatches"), SizeIs(3));
  EXPECT_THAT(site.Names("recvpkts/images"), ElementsAre(ours));
}

TEST_P(DownloadTest, FilesThatCannotBeDeliveredTakeNoPlaceFromThoseBehindThemAndComeOnceWhole) {
  site.Restart({{"maxpps", "3"}});
  const std::string whole = Compressed("<whole/>"), cut = whole.substr(0, whole.size() / 2);
  StringList stuck;
  for (int serial = 1; serial <= 3; ++serial) {
    stuck.push_back("site02/send/" + PacketName(serial, 1, 2));
    stuck.push_back(fmt::format("site02/send/images/{}$-$png0102.pkt", serial));
  }
  for (const std::string& path : stuck) remote().Write(path, cut);
  const std::string packet = Offer(4, "<whole/>");
  remote().Write("site02/send/images/4$-$png0102.pkt", whole);

  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while decoding file "), SizeIs(6));
  EXPECT_EQ(site.Read(XmlOf(packet)), "<whole/>");
  EXPECT_EQ(site.Read("recvpkts/images/imgs/40102.png"), "<whole/>");
  for (const std::string& path : stuck) EXPECT_TRUE(remote().Has(path)) << path;

  for (const std::string& path : stuck) remote().Write(path, whole);
  site.Cycle();
  for (const std::string& path : stuck) EXPECT_FALSE(remote().Has(path)) << path;
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received", "Received", "Received", "Received"));
}

TEST_P(DownloadTest, AFileMadeWholeArrivesWithinAFewCyclesHoweverBusyTheQueue) {
  site.Restart({{"maxpps", "3"}});
  const std::string whole = Compressed("<made whole/>"), packet = PacketName(1, 1, 2);
  remote().Write("site02/send/" + packet, whole.substr(0, whole.size() / 2));
  int serial = 1;
  const auto inflow = [&] {
    for (int i = 0; i < 6; ++i) Offer(++serial);
  };
  inflow();
  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while decoding file " + packet), SizeIs(1));

  remote().Write("site02/send/" + packet, whole);
  for (int cycle = 0; cycle < 3 && !site.Has(XmlOf(packet)); ++cycle) {
    inflow();
    site.Cycle();
  }
  EXPECT_EQ(site.Read(XmlOf(packet)), "<made whole/>");
  EXPECT_FALSE(remote().Has("site02/send/" + packet));
}

TEST_P(DownloadTest, EachUnusableNameIsReportedOnceWhileTheProgramRunsAndCountedInEachCycle) {
  ExpectUnusableNamesToBeNamedOnce({"nomark0102.pkt", "other0102.pkt"},
                                   [&](const std::string& name) { remote().Write("site02/send/images/" + name, "x"); });
}

TEST_P(DownloadTest, AnUnusableNameOfMoreThanAHundredCharactersIsCutShort) {
  const std::string whole = std::string(96, 'a') + ".pkt", longer = "b\x01" + std::string(95, 'b') + ".pkt";
  for (const std::string& name : {whole, longer}) remote().Write("site02/send/images/" + name, "x");
  EXPECT_THAT(LinesStarting(site.Cycle(), "Skipping file "),
              ElementsAre("Skipping file " + whole +
                              " - The name lacks \"$-$\", followed by an extension and two site "
                              "numbers",
                          StartsWith("Skipping file b?" + std::string(95, 'b') + ".pk... - ")));
}

TEST_P(DownloadTest, PacketsComeByPriorityOverFtpAndAsListedOverHttp) {
  const std::string plain = Offer(1), urgent = PacketName(2, 1, 2, "001");
  remote().Write("site02/send/" + urgent, Compressed("<a/>"));
  site.Cycle();
  EXPECT_THAT(server.Reports("Downloaded"),
              ElementsAre(http() ? Base(plain) + "," + Base(urgent) : Base(urgent) + "," + Base(plain)));
}

TEST_P(DownloadTest, OnlyAWholeDecodeCounts) {
  std::string content;
  for (int i = 0; i < 20000; ++i) content += std::to_string(i);
  const std::string whole = Compressed(content), packet = PacketName(1, 1, 2);
  std::string flipped = whole;
  flipped.back() ^= 1;
  const std::pair<std::string, std::string> files[] = {
      {"site02/send/" + packet, XmlOf(packet)},
      {"site02/send/images/a$-$png0102.pkt", "recvpkts/images/imgs/a0102.png"},
      {"site02/send/fileattachments/T-1-a$-$pdf0102.pkt", "recvpkts/fileattachments/attach/T-1-a0102.pdf"},
      {"structs/site02/c__a.xml", "structs/a.xml"}};

  for (const std::string& damaged : {whole.substr(0, whole.size() / 2), flipped}) {
    for (const auto& [path, target] : files) remote().Write(path, damaged);
    EXPECT_THAT(LinesStarting(site.Cycle(), "Error while decoding file "), SizeIs(4));
    for (const auto& [path, target] : files) EXPECT_TRUE(remote().Has(path) && !site.Has(target)) << path;
    EXPECT_THAT(site.Names("structs"), IsEmpty());
    EXPECT_THAT(site.Names("empty"), IsEmpty());
    EXPECT_THAT(PacketRows(), IsEmpty());
    EXPECT_THAT(site.database().Rows("select * from recvattachments"), IsEmpty());
    EXPECT_THAT(site.Leftovers(), IsEmpty());
  }

  for (const auto& [path, target] : files) remote().Write(path, whole);
  site.Cycle();
  for (const auto& [path, target] : files) EXPECT_TRUE(!remote().Has(path) && site.Read(target) == content) << path;
}

TEST_P(DownloadTest, EmptyFilesAreTreatedByTheirKind) {
  const std::string packet = Offer(1, "");
  remote().Write("site02/send/attachments/a$-$txt0102.pkt", Compressed(""));
  const std::pair<std::string, std::string> structures[] = {
      {"a.xml", ""}, {"b.xml", "<b/>"}, {"c__c.xml", Compressed("")}, {"c__d.xml", ""}, {"e.xml", "<e/>"}};
  for (const auto& [name, bytes] : structures) remote().Write("structs/site02/" + name, bytes);

  site.Cycle();
  EXPECT_THAT(Waiting(), ElementsAre(packet));
  EXPECT_EQ(site.Read(XmlOf(packet)), "");
  EXPECT_THAT(PacketRows(), IsEmpty());
  EXPECT_THAT(server.Reports("Downloaded"), ElementsAre(Base(packet)));
  EXPECT_EQ(site.Read("recvpkts/attachments/attach/a0102.txt"), "");
  EXPECT_THAT(site.Names("structs"), ElementsAre("b.xml"));
  EXPECT_THAT(remote().Names("structs/site02"), ElementsAre("a.xml", "c__c.xml", "c__d.xml", "e.xml"));
}

TEST_P(DownloadTest, APacketOfSizeZeroIsAskedForAgainAndItsSecondComingUpdatesTheRow) {
  const std::string packet = PacketName(1, 1, 2);
  AgentSite sender(1, server.settings());
  site.Restart({{"xtype", "both"}});
  remote().Write("site02/send/" + packet, "");

  site.Cycle();
  EXPECT_THAT(PacketRows(), ElementsAre(Base(packet) + "|1|NULL|0|resend|NULL"));
  EXPECT_THAT(Waiting(), IsEmpty());
  EXPECT_THAT(site.Names("recvpkts"), IsEmpty());
  site.Cycle();
  sender.Cycle();
  EXPECT_THAT(sender.Names("lost"), ElementsAre(packet));
  EXPECT_THAT(remote().Names("lost"), IsEmpty());

  sender.Write("sendpkts/" + packet, Compressed("<again/>"));
  sender.Cycle();
  site.Cycle();
  EXPECT_EQ(site.Read(XmlOf(packet)), "<again/>");
  EXPECT_THAT(PacketRows(), ElementsAre(Base(packet) + "|1|NA|0|Received|To be posted"));
}

/// A packet comes again under the name of one whose server copy went, as when its sender never heard that the server
/// had it. The very same bytes are only deleted on the server for two weeks, across restarts, unless the row asks for
/// the packet anew; other bytes are a new packet. Only days that hold something count.
TEST_P(DownloadTest, APacketThatComesAgainIsDeliveredOnlyWhenItIsAnotherOrAskedFor) {
  const struct {
    const char* status;
    std::string_view again;
    int days_ago;
    bool delivered;
  } cases[] = {
      {"Posted", "<packet/>", 0, false}, {"Posted", "<packet/>", 14, false}, {"resend", "<packet/>", 0, true},
      {"Resend", "<packet/>", 0, true},  {"Posted", "<other/>", 0, true},    {"Posted", "<packet/>", 15, true},
  };
  int serial = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", test.status, test.again, test.days_ago));
    const std::string packet = Offer(++serial);
    site.Cycle();
    ASSERT_TRUE(site.Has(XmlOf(packet)));
    fs::remove(site / XmlOf(packet));
    const std::string row = fmt::format("select status from recvpkts where pktdate = '{}'", Base(packet));
    site.database().Run(fmt::format("update recvpkts set status = '{}'", test.status));
    PassDays(test.days_ago);
    site.Restart();

    Offer(serial, test.again);
    site.Cycle();
    EXPECT_EQ(site.Read(XmlOf(packet)), test.delivered ? test.again : "(missing)");
    EXPECT_EQ(site.database().Value(row), test.delivered ? "Received" : test.status);
    EXPECT_THAT(Waiting(), IsEmpty());
    EXPECT_THAT(site.Leftovers(), IsEmpty());
  }
}

/// A sender whose server keeps the packet but never confirms it sends it in cycle after cycle: each copy keeps it
/// known for 14 more days.
TEST_P(DownloadTest, APacketThatKeepsComingIsKnownForAsLongAsItDoes) {
  const std::string packet = Offer(1);
  site.Cycle();
  fs::remove(site / XmlOf(packet));
  site.database().Run("update recvpkts set status = 'Posted';");
  for (int copy = 0; copy < 2; ++copy) {
    PassDays(10);
    Offer(1);
    site.Cycle();
    EXPECT_FALSE(site.Has(XmlOf(packet)));
    EXPECT_EQ(site.database().Value(fmt::format("select status from recvpkts where pktdate = '{}'", Base(packet))),
              "Posted");
  }
}

/// A clock that is 15 days off for a run, ahead or behind, makes the memory forget neither the packets delivered
/// before nor those delivered during the run, once the clock is right again.
TEST_P(DownloadTest, AClockThatJumpsMakesTheMemoryForgetNothing) {
  for (const int jump : {15, -15}) {
    SCOPED_TRACE(jump);
    const int before = jump > 0 ? 1 : 3, during = before + 1;
    Offer(before);
    site.Cycle();
    ShiftWallClock(std::chrono::days(jump));
    Offer(during);
    site.Cycle();
    ShiftWallClock({});
    site.database().Run("update recvpkts set status = 'Posted';");
    for (const int serial : {before, during}) fs::remove(site / XmlOf(Offer(serial)));

    site.Cycle();
    for (const int serial : {before, during}) EXPECT_FALSE(site.Has(XmlOf(PacketName(serial, 1, 2)))) << serial;
    EXPECT_THAT(RecvStatuses(), Each("Posted"));
    EXPECT_THAT(Waiting(), IsEmpty());
  }
}

/// The memory costs a line a file, in a file a day, whatever the kind; what an earlier version kept in a folder a day,
/// a file a packet, is known too, and a line that a power cut left unfinished spoils no other.
TEST_P(DownloadTest, TheMemoryIsALineAFileInAFileADayAndKnowsTheEarlierForm) {
  StringList packets;
  for (int serial = 1; serial <= 20; ++serial) packets.push_back(Offer(serial));
  remote().Write("patches/site02/a.sql", "alter");
  site.Cycle();
  const std::string today = fmt::format("{:%Y%m%d}", std::chrono::floor<std::chrono::days>(WallClock()));
  const std::string shown_today =
      DateToStr(EncodeDate(StrToInt(today.substr(0, 4)), StrToInt(today.substr(4, 2)), StrToInt(today.substr(6))));
  EXPECT_THAT(site.Names("temp/inbox/packets/delivered"), ElementsAre(today + ".txt"));
  EXPECT_THAT(SplitLines(site.Read("temp/inbox/packets/delivered/" + today + ".txt")), SizeIs(20));
  EXPECT_THAT(site.Names("temp/inbox/patches/delivered"), ElementsAre(today + ".txt"));

  // A packet that the earlier form remembers since an earlier day, and an unfinished line.
  const std::string earlier = PacketName(21, 1, 2);
  TMD5 digest;
  digest.Update(Compressed("<packet/>"));
  ForceDirectories(Memory() / "20261101");
  WriteFile(Memory() / "20261101" / earlier, "fingerprint=" + digest.AsString() + "\n");
  AppendToFile(Memory() / (today + ".txt"), today + "\t0123");
  const std::string after = Offer(22);
  site.Cycle();
  fs::remove(site / XmlOf(after));
  site.Restart();

  for (const int serial : {21, 22}) Offer(serial);
  remote().Write("patches/site02/a.sql", "alter");
  const StringList lines = site.Cycle();
  EXPECT_THAT(lines, Contains(StartsWith(
                         fmt::format("Packet {} was delivered on {}, ", earlier, DateToStr(EncodeDate(2026, 11, 1))))));
  EXPECT_FALSE(site.Has(XmlOf(earlier)));
  EXPECT_FALSE(site.Has(XmlOf(after)));
  EXPECT_THAT(lines, Contains("File a.sql was delivered on " + shown_today + ", and this copy is only deleted."));
  EXPECT_THAT(Waiting(), IsEmpty());
}

/// A packet whose row went, as when the database was restored to an earlier day, is known when its very bytes come
/// again, and one line says so and what asks for it anew.
TEST_P(DownloadTest, APacketThatTheMemoryKnowsSaysWhenItCameAndHowToAskForItAgain) {
  const std::string packet = Offer(1);
  site.Cycle();
  fs::remove(site / XmlOf(packet));
  site.database().Run("delete from recvpkts;");

  Offer(1);
  const std::string said = Transcript(site.Cycle());
  EXPECT_THAT(said, HasSubstr(fmt::format("Downloaded file {}{} size =", (site / "recvpkts/").string(), packet)));
  EXPECT_THAT(said, HasSubstr(fmt::format("\nPacket {} was delivered on {}, and this copy is only deleted. To ask "
                                          "for it again, give it a row with the status resend.\nDeleting file from ",
                                          packet, DateToStr(Today()))));
  EXPECT_FALSE(site.Has(XmlOf(packet)));
  EXPECT_THAT(PacketRows(), IsEmpty());

  site.database().Run(fmt::format("insert into recvpkts (pktdate, status) values ('{}', 'resend');", Base(packet)));
  Offer(1);
  site.Cycle();
  EXPECT_TRUE(site.Has(XmlOf(packet)));
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received"));
}

int ConnectToLoopback(int port) {
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port)), .sin_addr = {}};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return client;
}

/// Reads the control connection until a reply of that code, and answers it.
std::string AwaitReply(int control, std::string_view code) {
  std::string replies;
  std::array<char, 512> buffer;
  while (!rvx::Contains(replies, "\n" + std::string(code) + " ") && !replies.starts_with(std::string(code) + " ")) {
    const ssize_t count = read(control, buffer.data(), buffer.size());
    if (count <= 0) break;
    replies.append(buffer.data(), static_cast<std::size_t>(count));
  }
  return replies;
}

/// Uploads to vsftpd a file whose data connection ends as soon as it opens, as a sender's retry that is cut then:
/// vsftpd empties the file at STOR.
void BreakOffUpload(int port, const std::string& path) {
  const int control = ConnectToLoopback(port);
  ASSERT_TRUE(SendAll(control, "USER anonymous\r\nPASS secret\r\nTYPE I\r\nPASV\r\n"));
  const std::string passive = AwaitReply(control, "227");
  int h1 = 0, h2 = 0, h3 = 0, h4 = 0, p1 = 0, p2 = 0;
  ASSERT_EQ(
      std::sscanf(passive.substr(passive.rfind('(')).c_str(), "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2), 6);
  ASSERT_TRUE(SendAll(control, "STOR quarne/" + path + "\r\n"));
  close(ConnectToLoopback(p1 * 256 + p2));
  AwaitReply(control, "226");
  close(control);
}

/// A sender whose retry breaks off leaves 0 bytes under the name, since the server empties a file as its upload begins.
/// Such a copy of a packet whose whole bytes are known is deleted and asks for nothing, and the whole copy that follows
/// is known; only a row that asks for the packet anew has it take the road of an empty packet.
TEST_P(DownloadTest, AnEmptyCopyOfADeliveredPacketIsABrokenRetry) {
  const struct {
    std::optional<std::string> status;
    bool asked;
  } cases[] = {{"Posted", false}, {"Received", false}, {std::nullopt, false}, {"resend", true}};
  int serial = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.status.value_or("no row"));
    const std::string packet = Offer(++serial);
    site.Cycle();
    fs::remove(site / XmlOf(packet));
    const std::string where = fmt::format(" where pktdate = '{}'", Base(packet));
    site.database().Run(test.status ? fmt::format("update recvpkts set status = '{}'{};", *test.status, where)
                                    : "delete from recvpkts" + where + ";");
    const std::string status = test.status.value_or("");

    if (http()) {
      remote().Write("site02/send/" + packet, "");
    } else {
      BreakOffUpload(server.ftp().port(), "site02/send/" + packet);
    }
    ASSERT_THAT(Waiting(), ElementsAre(packet));
    ASSERT_EQ(remote().Read("site02/send/" + packet), "");
    site.Cycle();
    EXPECT_THAT(Waiting(), IsEmpty());
    EXPECT_EQ(site.Has("empty/" + packet), test.asked);
    EXPECT_EQ(site.database().Value("select status from recvpkts" + where), test.asked ? "resend" : status);

    Offer(serial);
    site.Cycle();
    EXPECT_EQ(site.Has(XmlOf(packet)), test.asked);
    EXPECT_EQ(site.database().Value("select status from recvpkts" + where), test.asked ? "Received" : status);
    EXPECT_THAT(Waiting(), IsEmpty());
    EXPECT_THAT(site.Leftovers(), IsEmpty());
  }
}

/// The same holds for the other kinds that have bytes: a patch is not delivered empty and then again whole, and an
/// image's empty copy does not wait on the server as if it were cut.
TEST_P(DownloadTest, AnEmptyCopyOfAnotherDeliveredFileIsABrokenRetryToo) {
  const struct {
    std::string remote, bytes, delivered;
  } files[] = {{"patches/site02/a.sql", "alter", "recvpatches/a.sql"},
               {"site02/send/images/logo$-$png0102.pkt", Compressed("png"), "recvpkts/images/imgs/logo0102.png"}};
  for (const auto& file : files) remote().Write(file.remote, file.bytes);
  site.Cycle();
  for (const auto& file : files) EXPECT_TRUE(fs::remove(site / file.delivered)) << file.delivered;
  for (const std::string& bytes : {std::string(), std::string("whole")}) {
    for (const auto& file : files) remote().Write(file.remote, bytes.empty() ? "" : file.bytes);
    const StringList lines = site.Cycle();
    EXPECT_THAT(LinesStarting(lines, "File "), SizeIs(2));
    for (const auto& file : files) {
      EXPECT_FALSE(remote().Has(file.remote)) << file.remote;
      EXPECT_FALSE(site.Has(file.delivered)) << file.delivered;
    }
  }
}

TEST_P(DownloadTest, AFailedListingOrTransferLeavesTheFileAndGoesOn) {
  const std::string refused = Offer(1), good = Offer(2);
  server.Refuse(Request::List);
  StringList lines = site.Cycle();
  EXPECT_THAT(LinesStarting(lines, http() ? "Error while listing from Server" : "Error while listing from FTP"),
              SizeIs(7));
  EXPECT_THAT(lines, Contains(http() ? "No packets to receive" : "Path : quarne/site02/send/").Times(1));

  server.Refuse(Request::Get, Base(refused));
  lines = site.Cycle();
  EXPECT_THAT(lines, Contains(StartsWith("Error while downloading file " + refused + (http() ? "" : ". \n\r"))));
  EXPECT_THAT(lines, Contains("Error while downloading. System will try to download in the next cycle."));
  EXPECT_THAT(Waiting(), ElementsAre(refused));
  EXPECT_THAT(site.Names("recvpkts"), ElementsAre(good));
}

TEST_P(DownloadTest, AFailedDeletionEndsTheBatchExceptForPatches) {
  const std::string first = Offer(1), second = Offer(2);
  for (const char* name : {"a.sql", "b.sql"}) remote().Write(std::string("patches/site02/") + name, "x");
  server.Refuse(Request::Delete);
  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while deleting"),
              ElementsAre(http() ? "Error while deleting from Server" : "Error while deleting from FTP"));
  EXPECT_THAT(server.Reports("Downloaded"), ElementsAre(Base(first)));
  EXPECT_THAT(site.Names("recvpatches"), SizeIs(2));
}

TEST_P(DownloadTest, ANameWhoseTargetWouldLeaveItsFolderIsSkipped) {
  for (const char* path : {"structs/site02/c__..", "structs/site02/c__.", "site02/send/images/nomark0102.pkt"}) {
    remote().Write(path, Compressed("x"));
  }
  const StringList lines = site.Cycle();
  EXPECT_THAT(LinesStarting(lines, "Skipping file "), SizeIs(3));
  EXPECT_THAT(LinesStarting(lines, "Downloading"), IsEmpty());
}

RVX_OVER_BOTH_TRANSPORTS(DownloadTest);

using WebDownloadTest = DownloadTest;

TEST_P(WebDownloadTest, AHostileListingWritesNothing) {
  server.web().Answer("GetFiles", MemberReply("files", "../../evil0102.pkt,..,a\\b0102.pkt,a\nb0102.pkt,a~b0102.pkt"),
                      "send~$");
  EXPECT_THAT(LinesStarting(site.Cycle(), "Skipping file "), SizeIs(5));
  EXPECT_THAT(server.web().Calls("DownloadFile"), IsEmpty());
}

TEST_P(WebDownloadTest, AReplyWithoutAFileIsAFailureExceptForALostMarker) {
  const std::string packet = Offer(1), marker = PacketName(1, 2, 1);
  site.Write("recvpkts/" + packet, Compressed("<older/>"));
  remote().Write("lost/" + marker, "");
  remote().Write("patches/site02/a.sql", "x");
  remote().Write("structs/site02/a.xml", "x");
  server.web().Answer("DownloadFile", HttpReply());

  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while downloading file "), SizeIs(3));
  EXPECT_FALSE(site.Has(XmlOf(packet)));
  EXPECT_THAT(site.Names("lost"), ElementsAre(marker));
  ASSERT_THAT(server.web().Calls("DelFile"), SizeIs(1));
  EXPECT_FALSE(remote().Has("lost/" + marker));
}

TEST_P(WebDownloadTest, ATransferThatIsCutOrStallsIsMadeUpFor) {
  const std::string packet = Offer(1);
  site.Restart({{"rvxtimeout", "1000"}});
  for (const auto delivery : {HttpReply::Delivery::Cut, HttpReply::Delivery::Stalled}) {
    HttpReply reply = MemberReply("file", std::string(4000, 'A'));
    reply.delivery = delivery;
    server.web().Answer("DownloadFile", reply);
    EXPECT_THAT(site.Cycle(), Contains(StartsWith("Error while")));
    EXPECT_THAT(Waiting(), ElementsAre(packet));
    EXPECT_THAT(site.Names("recvpkts"), IsEmpty());
  }
  server.RefuseNothing();
  site.Restart({{"rvxtimeout", ""}});
  site.Cycle();
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received"));
}

TEST_P(WebDownloadTest, ListedNamesThatAreNotThereTakeNoPlaceFromThoseBehindThem) {
  site.Restart({{"maxpps", "3"}});
  const std::string packet = Offer(4);
  server.web().Answer(
      "GetFiles",
      MemberReply("files", Join({PacketName(1, 1, 2), PacketName(2, 1, 2), PacketName(3, 1, 2), packet}, ",")),
      "site02~send~$");
  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while downloading file "), SizeIs(3));
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received"));
  EXPECT_THAT(Waiting(), IsEmpty());
}

TEST_P(WebDownloadTest, AFileThatFailedTakesOnePlaceInTheNextCyclesAndLeavesTheOthersToTheRest) {
  site.Restart({{"maxpps", "3"}});
  const std::string absent = PacketName(1, 1, 2);
  server.web().Answer("GetFiles", MemberReply("files", absent), "site02~send~$");
  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while downloading file "), SizeIs(1));

  StringList listed = {absent};
  for (int serial = 2; serial <= 5; ++serial) listed.push_back(Offer(serial));
  for (const std::size_t received : {2, 4}) {
    server.web().Answer("GetFiles", MemberReply("files", Join(listed, ",")), "site02~send~$");
    EXPECT_THAT(LinesStarting(site.Cycle(), "Error while downloading file "), SizeIs(1));
    EXPECT_THAT(RecvStatuses(), SizeIs(received));
    listed.erase(listed.begin() + 1, listed.begin() + 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Over, WebDownloadTest, testing::Values(Transport::Http), testing::PrintToStringParamName());

}  // namespace
}  // namespace rvx::test
