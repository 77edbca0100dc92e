#include <fmt/core.h>

#include <array>
#include <thread>

#include "agent/store/web_service.h"
#include "exchange_fixture.h"
#include "platform/net/ftp_client.h"
#include "support/errors.h"
#include "support/misbehaviour.h"
#include "support/random_bytes.h"
#include "support/scripted_ftp_server.h"
#include "support/scripted_web_server.h"
#include "support/small_disk.h"

namespace rvx::test {
namespace {

using namespace std::chrono_literals;

/// A disk of 200 MB keeps 5% of itself free.
constexpr std::uint64_t kDisk = 200 * kMegabyte;
constexpr std::uint64_t kReserve = 10 * kMegabyte;

/// Site 2 on a disk of its own, against a real server of each transport in turn.
class SmallDiskTest : public testing::TestWithParam<Transport> {
 protected:
  bool http() const { return server.http(); }
  const StoreFolder& remote() const { return server.files(); }

  SmallDisk disk{kDisk};
  CentralServer server{GetParam()};
  AgentSite site{2, server.settings(), disk.path()};
};

TEST_P(SmallDiskTest, EveryKindArrivesOnADiskOfAFewHundredMegabytes) {
  const std::string packet = PacketName(1, 1, 2), marker = PacketName(2, 2, 3);
  const struct {
    std::string remote, local;
    bool compressed;
  } files[] = {
      {"site02/send/" + packet, XmlOf(packet), true},
      {"site02/send/images/1$-$png0102.pkt", "recvpkts/images/imgs/10102.png", true},
      {"site02/send/attachments/2$-$doc0102.pkt", "recvpkts/attachments/attach/20102.doc", true},
      {"site02/send/fileattachments/3$-$pdf0102.pkt", "recvpkts/fileattachments/attach/30102.pdf", true},
      {"lost/" + marker, "lost/" + marker, false},
      {"patches/site02/a.sql", "recvpatches/a.sql", false},
      {"structs/site02/a.xml", "structs/a.xml", false},
      {"structs/site02/c__s.xml", "structs/s.xml", true},
  };
  for (const auto& file : files) remote().Write(file.remote, file.compressed ? Compressed("content") : "content");
  const StringList lines = site.Cycle();
  EXPECT_THAT(lines, Not(Contains(HasSubstr("free on the disk"))));
  for (const auto& file : files) {
    EXPECT_EQ(site.Read(file.local), "content") << file.remote;
    EXPECT_FALSE(remote().Has(file.remote)) << file.remote;
  }
  EXPECT_THAT(site.database().Rows("select status from recvpkts"), ElementsAre("Received"));
}

/// Over FTP the server tells the size beforehand; over HTTP it tells only the length of its reply, so the file is
/// counted as it is decoded.
TEST_P(SmallDiskTest, APacketThatCannotFitFailsAndOneThatFitsArrives) {
  const std::string large = PacketName(1, 1, 2), small = PacketName(2, 1, 2);
  remote().Write("site02/send/" + large, Compressed(RandomBytes(16 * kMegabyte)));
  remote().Write("site02/send/" + small, Compressed("<small/>"));
  disk.LeaveFree(kReserve + 12 * kMegabyte);
  const StringList lines = site.Cycle();
  if (http()) {
    EXPECT_THAT(lines, Contains("The download would leave less than 10 MB free on the disk."));
  } else {
    EXPECT_THAT(lines, Contains(testing::ContainsRegex(
                           "The download needs 16 MB, and the disk has room for 1[0-2] MB beside the "
                           "10 MB kept free\\.")));
  }
  EXPECT_TRUE(remote().Has("site02/send/" + large));
  EXPECT_FALSE(site.Has(XmlOf(large)));
  EXPECT_EQ(site.Read(XmlOf(small)), "<small/>");
  EXPECT_FALSE(remote().Has("site02/send/" + small));
  EXPECT_GE(disk.Free(), kReserve);
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

/// Stands in for another program that fills the disk once a decoded copy has begun to grow, and keeps the least free
/// space that it has seen.
class FillingPump : public RecordingDialogs {
 public:
  explicit FillingPump(SmallDisk& disk) : disk_(disk), free_at_start_(disk.Free()) {}

  void ProcessMessages() override {
    // The packet itself is far smaller.
    if (!filled_ && disk_.Free() + 8 * kMegabyte < free_at_start_) {
      filled_ = true;
      disk_.LeaveFree(kReserve + 20 * kMegabyte);
    }
    least_free = std::min(least_free, disk_.Free());
  }

  std::uint64_t least_free = UINT64_MAX;

 private:
  SmallDisk& disk_;
  std::uint64_t free_at_start_;
  bool filled_ = false;
};

TEST_P(SmallDiskTest, APacketThatDecodesToMoreThanTheRoomFailsLikeACutOneAndKeepsNothing) {
  // Each a few hundred kilobytes.
  const std::string announced = PacketName(1, 1, 2), fits = PacketName(2, 1, 2), filled = PacketName(3, 1, 2);
  remote().Write("site02/send/" + announced, Compressed(std::string(250 * kMegabyte, '\0')));
  remote().Write("site02/send/" + fits, Compressed(std::string(120 * kMegabyte, '\0')));
  EXPECT_THAT(site.Cycle(), Contains(MatchesRegex("The decoded file needs 250 MB, and the disk has room for "
                                                  "1[0-9][0-9] MB beside the 10 MB kept free\\.")));
  EXPECT_TRUE(remote().Has("site02/send/" + announced));
  EXPECT_FALSE(site.Has(XmlOf(announced)));
  EXPECT_EQ(fs::file_size(site / XmlOf(fits)), 120 * kMegabyte);
  EXPECT_FALSE(remote().Has("site02/send/" + fits));
  // The posting component takes it.
  fs::remove(site / XmlOf(fits));

  // Another program fills the disk while the next one is being decoded.
  fs::remove(remote() / ("site02/send/" + announced));
  remote().Write("site02/send/" + filled, Compressed(std::string(100 * kMegabyte, '\0')));
  FillingPump pump(disk);
  EXPECT_THAT(site.Cycle(), Contains(HasSubstr("The decoded file needs ")));
  EXPECT_GE(pump.least_free, kReserve);
  EXPECT_TRUE(remote().Has("site02/send/" + filled));
  EXPECT_FALSE(site.Has(XmlOf(filled)));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

/// Two copies of the agent share the disk, and each fetches a file that never ends, at the same time.
TEST_P(SmallDiskTest, TwoEndlessDownloadsAtOnceLeaveTheReserveFree) {
  ScriptedFtpServer ftp;
  ScriptedWebServer web;
  const Misbehaviour endless{
      .sending = Sending::Endless, .announces_size = false, .answers_size = false, .only = {"RETR", "DownloadFile"}};
  for (const StoreFolder* files : {&ftp.files(), &web.files()}) files->Write("site02/send/a.pkt", "whole");
  ftp.Misbehave(endless);
  web.Misbehave(endless);
  const auto fetch = [&](const fs::path& path) {
    File target(path, File::Mode::Create);
    if (!http()) return FtpClient(ftp.details()).Get("quarne/site02/send/a.pkt", target);
    WebService service({.HttpURL = web.url(), .ServerLogin = "shop"}, [](const std::string&) {});
    service.DownloadFile("quarne~site02~send~a.pkt", target);
  };
  std::array<std::string, 2> failures;
  {
    std::array<std::jthread, 2> copies;
    for (std::size_t copy = 0; copy < copies.size(); ++copy) {
      copies[copy] =
          std::jthread([&, copy] { failures[copy] = ErrorOf([&] { fetch(disk / fmt::format("{}", copy)); }); });
    }
  }
  for (const std::string& failure : failures)
    EXPECT_EQ(failure, "The download would leave less than 10 MB free on the disk.");
  // But for the pieces on their way when one of them last read the room.
  EXPECT_GE(disk.Free(), kReserve - kMegabyte);
  EXPECT_GT(fs::file_size(disk / "0") + fs::file_size(disk / "1"), kDisk / 2);
}

RVX_OVER_BOTH_TRANSPORTS(SmallDiskTest);

}  // namespace
}  // namespace rvx::test
