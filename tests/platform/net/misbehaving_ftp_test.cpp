#include <gmock/gmock.h>

#include <thread>

#include "platform/net/download_ceiling.h"
#include "platform/net/ftp_client.h"
#include "support/errors.h"
#include "support/scripted_ftp_server.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;
using test::ErrorOf;
using test::Misbehaviour;
using test::Sending;
using test::Taking;
using testing::ElementsAre;
using testing::HasSubstr;
using Clock = std::chrono::steady_clock;

/// The message of a transfer that stopped, or went on too slowly to count.
auto Stalls() { return testing::AnyOf(HasSubstr("no progress for"), HasSubstr("bytes a second for")); }

constexpr std::string_view kFile = "site02/send/a.pkt";
constexpr const char* kPath = "quarne/site02/send/a.pkt";
constexpr const char* kPattern = "quarne/site02/send/*.pkt";

/// An FTP client against a scripted server, in passive or in active mode.
class MisbehavingFtpTest : public testing::TestWithParam<bool> {
 protected:
  FtpClient Client(std::chrono::milliseconds stall_timeout) const {
    FtpServerDetails details = server.details(GetParam());
    details.stall_timeout = stall_timeout;
    return FtpClient(details);
  }

  /// Fetches the file, and answers what arrived.
  std::string Fetch(FtpClient& client) const {
    {
      File target(folder / "fetched", File::Mode::Create);
      client.Get(kPath, target);
    }
    return ReadFile(folder / "fetched");
  }

  void Send(FtpClient& client, std::string_view bytes) const {
    WriteFile(folder / "sent", bytes);
    File source(folder / "sent", File::Mode::Read);
    client.Put(source, kPath);
  }

  test::ScriptedFtpServer server;
  test::TempFolder folder;
};

TEST_P(MisbehavingFtpTest, AnEndlessListingFailsSoonAndHoldsLittleMemory) {
  server.files().Write(kFile, "x");
  server.Misbehave({.sending = Sending::Endless, .only = {"NLST"}});
  FtpClient client = Client(2s);
  const test::Bounds bounds(20s, 300 * test::kMegabyte + test::kHeldBack);
  test::ResetPeakMemory();
  EXPECT_THAT(ErrorOf([&] { client.List(kPattern); }), HasSubstr("listing is longer than"));
  EXPECT_LT(test::PeakMemory(), 100 * test::kMegabyte + test::kHeldBack);
  EXPECT_FALSE(bounds.exceeded());

  server.Behave();
  EXPECT_THAT(client.List(kPattern), ElementsAre("a.pkt"));
}

TEST_P(MisbehavingFtpTest, ATrickleFailsLikeAStallButASlowLinkWorks) {
  const std::string bytes(3000, 'x');
  server.files().Write(kFile, bytes);
  server.Misbehave({.sending = Sending::Trickled, .interval = 100ms});
  for (const auto& operation : {std::function<void(FtpClient&)>([&](FtpClient& client) { client.List(kPattern); }),
                                std::function<void(FtpClient&)>([&](FtpClient& client) { Fetch(client); })}) {
    FtpClient client = Client(300ms);
    const test::Bounds bounds(10s, 300 * test::kMegabyte + test::kHeldBack);
    const Clock::time_point start = Clock::now();
    EXPECT_THAT(ErrorOf([&] { operation(client); }), HasSubstr("bytes a second"));
    EXPECT_LT(Clock::now() - start, 2s);
  }

  // About a kilobyte a second, over a few stall times.
  server.Misbehave({.sending = Sending::Trickled, .interval = 1ms, .only = {"RETR"}});
  FtpClient client = Client(1s);
  EXPECT_EQ(Fetch(client), bytes);
}

TEST_P(MisbehavingFtpTest, AServerThatTakesAnUploadSlowlyGetsItWholeAndOneThatStopsFailsSoon) {
  const std::string bytes(60'000, 'y');
  server.Misbehave({.taking = Taking::Slowly, .rate = 20'000});
  FtpClient client = Client(500ms);
  Send(client, bytes);
  EXPECT_EQ(server.files().Read(kFile), bytes);

  server.Misbehave({.taking = Taking::Stalled});
  const Clock::time_point start = Clock::now();
  EXPECT_THAT(ErrorOf([&] { Send(client, "z"); }), Stalls());
  // While libcurl waits for the last reply it looks in once a second.
  EXPECT_LT(Clock::now() - start, 3s);

  // The server's kernel takes all of it and its program reads none: it is given the time to read it at the slowest
  // pace that counts, and no more.
  const std::string taken(4096, 't');
  const Clock::time_point taken_at = Clock::now();
  EXPECT_THAT(ErrorOf([&] { Send(client, taken); }), Stalls());
  EXPECT_GT(Clock::now() - taken_at, 3s);
  // 4 KB at 1 KB/s after the stall time-out, and libcurl looks in once a second while it waits for the last reply.
  EXPECT_LT(Clock::now() - taken_at, 7s);
}

TEST_P(MisbehavingFtpTest, AnUploadThatIsGivenUpIsCutWithAResetAndNeverEndsCleanly) {
  // The client gives up while its kernel still holds most of the file, which the server would take once it reads again.
  // While libcurl waits for the last reply it looks in once a second, so the stall time-out is longer than that.
  server.Misbehave({.taking = Taking::Paused, .interval = 5s});
  FtpClient client = Client(1500ms);
  EXPECT_THAT(ErrorOf([&] { Send(client, std::string(300'000, 'c')); }), Stalls());
  std::this_thread::sleep_for(5s);
  EXPECT_FALSE(server.files().Has(kFile));
}

TEST_P(MisbehavingFtpTest, AFileCutShortIsRefusedWhenTheServerKnowsItsSize) {
  const std::string bytes(5000, 'p');
  server.files().Write(kFile, bytes);
  FtpClient client = Client(2s);
  for (const bool announces_size : {false, true}) {
    server.Misbehave({.sending = Sending::Cut, .announces_size = announces_size});
    EXPECT_THROW(Fetch(client), NetError);
  }

  // With nothing to compare it with, it cannot be told from a whole one.
  server.Misbehave({.sending = Sending::Cut, .announces_size = false, .answers_size = false});
  EXPECT_EQ(Fetch(client), bytes.substr(0, 2500));
  server.Misbehave({.announces_size = false});
  EXPECT_EQ(Fetch(client), bytes);
}

TEST_P(MisbehavingFtpTest, AFileOfUnknownSizeThatNeverEndsStopsAtTheCeiling) {
  server.files().Write(kFile, "whole");
  server.Misbehave({.sending = Sending::Endless, .announces_size = false, .answers_size = false, .only = {"RETR"}});
  FtpClient client = Client(30s);
  test::Bounds bounds(60s, 300 * test::kMegabyte + test::kHeldBack);
  bounds.WatchDisk(folder.path(), DownloadCeiling::kLongestUnsized + 16 * test::kMegabyte);
  test::ResetPeakMemory();
  EXPECT_THAT(ErrorOf([&] { Fetch(client); }), HasSubstr("did not tell its size"));
  EXPECT_LT(test::PeakMemory(), 100 * test::kMegabyte + test::kHeldBack);
  EXPECT_FALSE(bounds.exceeded());
  EXPECT_GE(bounds.peak_disk(), DownloadCeiling::kLongestUnsized / 2);

  server.Behave();
  EXPECT_EQ(Fetch(client), "whole");
}

/// A told size lets the file past the cap on those whose size is not told, but not past the room on the disk.
TEST_P(MisbehavingFtpTest, AFileWhoseToldSizeCannotFitFailsBeforeItsFirstByte) {
  server.files().Write(kFile, "whole");
  server.Misbehave({.sending = Sending::Endless, .told_size = 1'000'000'000'000, .only = {"RETR"}});
  const test::SmallDisk disk(100 * test::kMegabyte);
  FtpClient client = Client(30s);
  File target(disk / "fetched", File::Mode::Create);
  EXPECT_THAT(ErrorOf([&] { client.Get(kPath, target); }),
              HasSubstr("The download needs 953674 MB, and the disk has room for"));
  EXPECT_EQ(target.Size(), 0);

  server.Behave();
  EXPECT_EQ(Fetch(client), "whole");
}

TEST_P(MisbehavingFtpTest, AFailedTransferLeavesItsConnectionBehindAtOnce) {
  server.files().Write(kFile, "whole");
  const Misbehaviour stuck[] = {
      {.sending = Sending::Unconfirmed, .only = {"RETR"}},
      {.sending = Sending::Stalled, .only = {"RETR"}},
      {.taking = Taking::Stalled, .only = {"STOR"}},
  };
  for (const Misbehaviour& how : stuck) {
    FtpClient client = Client(300ms);
    client.Connect();
    const int logins = server.Count("USER");
    server.Misbehave(how);
    EXPECT_THAT(ErrorOf([&] { how.only.contains("STOR") ? Send(client, "part") : (void)Fetch(client); }), Stalls());
    server.Behave();
    EXPECT_EQ(Fetch(client), "whole");
    EXPECT_EQ(server.Count("USER"), logins + 1);

    server.Misbehave(how);
    EXPECT_THROW(how.only.contains("STOR") ? Send(client, "part") : (void)Fetch(client), NetError);
    const Clock::time_point start = Clock::now();
    client.Disconnect();
    EXPECT_LT(Clock::now() - start, 1s);
  }
}

INSTANTIATE_TEST_SUITE_P(Mode, MisbehavingFtpTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

}  // namespace
}  // namespace rvx
