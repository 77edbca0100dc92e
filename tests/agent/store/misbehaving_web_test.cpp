#include <fmt/core.h>
#include <gmock/gmock.h>

#include "agent/store/web_service.h"
#include "support/errors.h"
#include "support/scripted_web_server.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;
using test::ErrorOf;
using test::Sending;
using test::Taking;
using testing::ElementsAre;
using testing::HasSubstr;
using Clock = std::chrono::steady_clock;

auto Stalls() { return testing::AnyOf(HasSubstr("no progress for"), HasSubstr("bytes a second for")); }

/// The web service behind a scripted front.
class MisbehavingWebTest : public testing::Test {
 protected:
  WebService Service(std::chrono::milliseconds stall_timeout) {
    return WebService({.HttpURL = server.url(), .ServerLogin = "shop", .stall_timeout = stall_timeout},
                      [&](const std::string& line) { lines.push_back(line); });
  }

  StringList List(WebService& service) {
    StringList names;
    service.GetFilesFromHttpServer("quarne~site02~send~$.pkt", names);
    return names;
  }
  /// Answers what arrived.
  std::string Fetch(WebService& service) {
    service.DownloadFileFromHttpServer("quarne~site02~send~", "a.pkt", local.path(), nullptr);
    return ReadFile(local / "a.pkt");
  }
  bool Send(WebService& service, std::string_view bytes) {
    WriteFile(local / "up.pkt", bytes);
    return service.UploadFileToHttpServer(local.path(), "up.pkt", "quarne~site01~send~b.pkt");
  }

  /// The listing and the download, each against a reply that misbehaves as `how` says: it fails with `failure` within
  /// `time`, holds little memory and keeps nothing; once the server behaves, it works.
  void EveryCallFails(WebService& service, test::Misbehaviour how, std::string_view failure,
                      std::chrono::seconds time) {
    server.files().Write("site02/send/a.pkt", "whole");
    fs::remove(local / "a.pkt");
    const std::pair<std::string, std::function<void()>> calls[] = {
        {"GetFiles", [&] { List(service); }},
        {"DownloadFile", [&] { Fetch(service); }},
    };
    for (const auto& [call, operation] : calls) {
      SCOPED_TRACE(call);
      how.only = {call};
      server.Misbehave(how);
      const test::Bounds bounds(time, 400 * test::kMegabyte + test::kHeldBack);
      test::ResetPeakMemory();
      EXPECT_THAT(ErrorOf(operation), HasSubstr(failure));
      EXPECT_LT(test::PeakMemory(), 100 * test::kMegabyte + test::kHeldBack);
      EXPECT_FALSE(bounds.exceeded());
      EXPECT_FALSE(FileExists(local / "a.pkt"));
    }
    EXPECT_TRUE(server.files().Has("site02/send/a.pkt"));

    server.Behave();
    EXPECT_THAT(List(service), ElementsAre("a.pkt"));
    EXPECT_EQ(Fetch(service), "whole");
  }

  test::ScriptedWebServer server;
  test::TempFolder local;
  StringList lines;
};

TEST_F(MisbehavingWebTest, AnEndlessReplyFailsSoonKeepsNothingAndHoldsLittleMemory) {
  WebService service = Service(2s);
  // A download is cut off only at its ceiling, which takes some seconds to reach.
  EveryCallFails(service, {.sending = Sending::Endless}, "is longer than", 90s);
}

TEST_F(MisbehavingWebTest, AFailedReplyThatNeverEndsFailsAtOnce) {
  WebService service = Service(30s);
  for (const int status : {500, 302}) {
    SCOPED_TRACE(status);
    EveryCallFails(service, {.sending = Sending::Endless, .status = status}, fmt::format("HTTP status {}", status), 5s);
  }
}

TEST_F(MisbehavingWebTest, AnUploadThatIsAnsweredWithPlainTextFailsAndKeepsTheFile) {
  server.Misbehave({.upload_answer = "Error: could not save the file, disk full"});
  WebService service = Service(2s);
  EXPECT_FALSE(Send(service, "packet"));
  EXPECT_THAT(lines, ElementsAre(HasSubstr("disk full")));
  EXPECT_TRUE(FileExists(local / "up.pkt"));
}

TEST_F(MisbehavingWebTest, ATrickleFailsLikeAStallButASlowLinkWorks) {
  const std::string bytes(1500, 'x');
  server.files().Write("site02/send/a.pkt", bytes);
  server.Misbehave({.sending = Sending::Trickled, .interval = 100ms});
  WebService trickled = Service(300ms);
  const test::Bounds bounds(10s, 300 * test::kMegabyte + test::kHeldBack);
  const Clock::time_point start = Clock::now();
  EXPECT_THAT(ErrorOf([&] { Fetch(trickled); }), HasSubstr("bytes a second"));
  EXPECT_LT(Clock::now() - start, 2s);

  // About a kilobyte a second, over a few stall times.
  server.Misbehave({.sending = Sending::Trickled, .interval = 1ms});
  WebService slow = Service(1s);
  EXPECT_EQ(Fetch(slow), bytes);
}

TEST_F(MisbehavingWebTest, AServerThatTakesAnUploadSlowlyGetsItWholeAndOneThatStopsFailsSoon) {
  const std::string bytes(45'000, 'y');
  server.Misbehave({.taking = Taking::Slowly, .rate = 20'000});
  WebService service = Service(500ms);
  EXPECT_TRUE(Send(service, bytes)) << Join(lines, "\n");
  EXPECT_EQ(server.files().Read("site01/send/b.pkt"), bytes);

  // What the server's kernel took may still be read, so a short upload shows the stall soonest.
  server.Misbehave({.taking = Taking::Stalled});
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(Send(service, "z"));
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_THAT(lines.back(), Stalls());
}

}  // namespace
}  // namespace rvx
