#include <fmt/core.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/net/ftp_client.h"
#include "platform/net/http_client.h"
#include "support/child_process.h"
#include "support/errors.h"
#include "support/ftp_server.h"
#include "support/misbehaviour.h"
#include "support/network_link.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// The default `rvxtimeout`.
constexpr std::chrono::milliseconds kStallTimeout = 30s;
/// How much longer a peer may be silent once more has moved fast than it may still hold: a server that sends 64 KB
/// at a time at 1 KB/s pauses so long, and the kernel of one that reads at 1 KB/s may keep its window closed to our
/// waiting bytes until its program has read 256 KB.
constexpr auto kWritersPause = 64s;
constexpr auto kReadersPause = 256s;
/// Large enough to be in the middle of it when the peer goes.
constexpr std::size_t kFileSize = 50 * test::kMegabyte;
/// Bytes a second of the paced servers: a transfer at full flow, well past what counts as held.
constexpr int kRate = 1 << 20;
constexpr std::size_t kStep = 64 * 1024;

/// A web server that answers a GET with kFileSize bytes and takes the body of a POST, both at kRate, until it freezes.
class PacedWebServer {
 public:
  explicit PacedWebServer(const std::string& address)
      : port_([this](int client) { Serve(client); }, address), address_(address) {}

  std::string url() const { return fmt::format("http://{}:{}/file", address_, port_.port()); }
  /// Bytes of bodies sent or taken so far.
  std::size_t moved() const { return moved_; }
  /// From now on it neither sends nor reads, and closes nothing.
  void Freeze() { frozen_ = true; }

 private:
  void Serve(int client) {
    const test::Pacer& pacer = port_.pacer();
    std::string head;
    for (char byte = 0; !head.ends_with("\r\n\r\n"); head += byte) {
      if (!pacer.WaitReadable(client) || read(client, &byte, 1) != 1) return;
    }
    if (!head.starts_with("POST")) {
      if (!test::SendAll(client, fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", kFileSize))) return;
      const std::string step(kStep, 'g');
      for (std::size_t sent = 0; sent < kFileSize && Pace(); sent += kStep) {
        if (!test::SendAll(client, step)) return;
        moved_ += kStep;
      }
      return;
    }
    const std::size_t at = head.find("Content-Length: ");
    const std::size_t length = at != std::string::npos ? std::stoull(head.substr(at + 16)) : 0;
    std::string buffer(kStep, '\0');
    for (std::size_t taken = 0; taken < length && Pace();) {
      const ssize_t count = read(client, buffer.data(), std::min(kStep, length - taken));
      if (count <= 0) return;
      taken += count;
      moved_ += count;
    }
    test::SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  }

  /// Waits for the next step, for ever once frozen. False when the server stops.
  bool Pace() const {
    const test::Pacer& pacer = port_.pacer();
    pacer.WaitReadable(-1, std::chrono::milliseconds(1000 * kStep / kRate));
    if (frozen_) pacer.WaitReadable(-1);
    return !pacer.stopped();
  }

  std::atomic<std::size_t> moved_ = 0;
  std::atomic<bool> frozen_ = false;
  test::ScriptedPort port_;
  std::string address_;
};

/// Does `step` on a thread of its own once `ready` holds.
class Midway {
 public:
  Midway(std::function<bool()> ready, std::function<void()> step)
      : thread_([this, ready, step] {
          reached_ = test::WaitUntil(ready, 20s);
          step();
          at_ = Clock::now();
        }) {}

  bool reached() const { return reached_; }
  Clock::time_point at() const { return at_; }

 private:
  std::atomic<bool> reached_ = false;
  std::atomic<Clock::time_point> at_ = Clock::time_point::max();
  std::jthread thread_;
};

enum class Road { Ftp, Http };
enum class Way { Up, Down };
using Case = std::tuple<Road, Way>;

/// A transfer of kFileSize bytes, with the default stall time-out, whose peer goes silent in the middle of it.
class SilentPeerTest : public testing::TestWithParam<Case> {
 protected:
  SilentPeerTest() {
    if (upload()) WriteFile(folder / "file", bytes);
  }

  bool http() const { return std::get<Road>(GetParam()) == Road::Http; }
  bool upload() const { return std::get<Way>(GetParam()) == Way::Up; }
  std::chrono::seconds pause() const { return upload() ? kReadersPause : kWritersPause; }

  /// An FTP server on `address` that vsftpd's own rate limit keeps at kRate, or a paced web server.
  void ServeOn(const std::string& address) {
    if (http()) {
      web.emplace(address);
      return;
    }
    const std::string rate = std::to_string(kRate);
    ftp.emplace(
        std::vector<std::string>{"listen_address=" + address, "local_max_rate=" + rate, "anon_max_rate=" + rate});
    ftp_details = ftp->details();
    ftp_details.host = address;
    if (!upload()) ftp->files().Write("file", bytes);
  }

  void Move() const {
    if (http()) {
      HttpClient client({});
      if (!upload()) return client.Get(web->url(), [](std::string_view) {});
      File source(folder / "file", File::Mode::Read);
      FileBody body(source);
      client.Post(web->url(), body);
      return;
    }
    FtpClient client(ftp_details);
    if (upload()) {
      File source(folder / "file", File::Mode::Read);
      return client.Put(source, "quarne/upload");
    }
    File target(folder / "fetched", File::Mode::Create);
    client.Get("quarne/file", target);
  }

  bool InFullFlow() const { return Moved() >= 2 * test::kMegabyte; }
  void Freeze() { http() ? web->Freeze() : ftp->Freeze(); }

  /// What has arrived at the other end so far.
  std::uintmax_t Moved() const {
    std::error_code error;
    if (http()) return web->moved();
    const std::uintmax_t size =
        upload() ? fs::file_size(ftp->files() / "upload", error) : fs::file_size(folder / "fetched", error);
    return error ? 0 : size;
  }

  /// The silence that the failure of the transfer tells of.
  std::chrono::milliseconds FailsForSilence() const {
    // Before, such a transfer went on for up to 18 minutes.
    const test::Bounds bounds(kStallTimeout + pause() + 60s, 1024 * test::kMegabyte + test::kHeldBack);
    const std::string error = test::ErrorOf([&] { Move(); });
    const std::optional<std::chrono::milliseconds> silence = test::SilenceTold(error);
    EXPECT_TRUE(silence) << error;
    return silence.value_or(std::chrono::milliseconds(0));
  }

  const std::string bytes = std::string(kFileSize, 'p');
  test::TempFolder folder;
  std::optional<test::FtpServer> ftp;
  FtpServerDetails ftp_details;
  std::optional<PacedWebServer> web;
};

/// The server's side of the link goes down, and nothing more comes through, not even a reset.
TEST_P(SilentPeerTest, ADeadLinkFailsOnceThePeerHasAcknowledgedNothingForTheStallTimeout) {
  test::NetworkLink link;
  ServeOn(link.near_address());
  const Midway cut([&] { return InFullFlow(); }, [&] { link.Cut(); });
  const test::NetworkLink::Far far(link);
  const std::chrono::milliseconds silence = FailsForSilence();
  EXPECT_TRUE(cut.reached());
  EXPECT_GE(silence, kStallTimeout);
  EXPECT_LT(Clock::now() - cut.at(), kStallTimeout + 5s);
}

/// The server hangs: it stops reading or sending, and closes nothing, while its kernel still answers.
TEST_P(SilentPeerTest, APeerThatStopsWithoutClosingIsWaitedForOnlyAsLongAsASlowOne) {
  ServeOn("127.0.0.1");
  const Midway freeze([&] { return InFullFlow(); }, [&] { Freeze(); });
  const std::chrono::milliseconds silence = FailsForSilence();
  EXPECT_TRUE(freeze.reached());
  // Far more moved fast than counts.
  EXPECT_GE(silence, kStallTimeout + pause());
  EXPECT_LT(Clock::now() - freeze.at(), kStallTimeout + pause() + 10s);
}

/// vsftpd keeps to its rate limit of 1 KB/s by sending 64 KB at once and then sleeping for a minute, longer than the
/// stall time-out, once its first 128 KB have gone: the download is waited for. The other way, see SlowFtpServerTest
/// of the agent.
TEST(RateLimitedServer, IsWaitedForBetweenItsWritesOfADownload) {
  const test::FtpServer server({"local_max_rate=1024", "anon_max_rate=1024"});
  const std::string bytes(3 * kStep + 4096, 'r');
  server.files().Write("file", bytes);
  const test::TempFolder folder;
  {
    File target(folder / "fetched", File::Mode::Create);
    FtpClient(server.details()).Get("quarne/file", target);
  }
  EXPECT_TRUE(ReadFile(folder / "fetched") == bytes);
}

INSTANTIATE_TEST_SUITE_P(Over, SilentPeerTest,
                         testing::Combine(testing::Values(Road::Ftp, Road::Http), testing::Values(Way::Up, Way::Down)),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<Road>(info.param) == Road::Ftp ? "Ftp" : "Http") +
                                  (std::get<Way>(info.param) == Way::Up ? "Up" : "Down");
                         });

}  // namespace
}  // namespace rvx
