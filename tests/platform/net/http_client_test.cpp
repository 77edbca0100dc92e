#include "platform/net/http_client.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "support/errors.h"
#include "support/http_server.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;
using test::ErrorOf;
using test::HttpReply;
using test::HttpRequest;
using test::HttpServer;
using testing::HasSubstr;

HttpReply Echo(const HttpRequest& request) { return {.body = request.method + ' ' + request.body}; }
HttpReply Stall(const HttpRequest&) { return {.body = "half", .delivery = HttpReply::Delivery::Stalled}; }

TEST(HttpClient, VerifiesTheCertificateAndTheHostName) {
  const HttpServer server(Echo, test::Security::Tls);
  EXPECT_THAT(ErrorOf([&] { HttpClient({}).Get(server.url()); }), HasSubstr("certificate"));

  setenv("SSL_CERT_FILE", server.certificate().c_str(), 1);
  HttpClient trusting({});
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(trusting.Get(server.url()), "GET ");
  EXPECT_THAT(ErrorOf([&] { trusting.Get(ReplaceAll(server.url(), "localhost", "127.0.0.1")); }),
              HasSubstr("host name"));
}

TEST(HttpClient, ARedirectedPostTakesItsBodyAlong) {
  const HttpServer target(Echo);
  const HttpServer front([&](const HttpRequest& request) {
    return HttpReply{
        .body = "moved", .status = std::stoi(request.target.substr(1)), .headers = {"Location: " + target.url()}};
  });
  const test::TempFolder folder;
  const std::string bytes(200'000, 'x');
  WriteFile(folder / "body", bytes);
  File file(folder / "body", File::Mode::Read);

  HttpClient client({.max_redirects = 1});
  for (const char* status : {"301", "302", "303", "307", "308"}) {
    FileBody body(file);
    EXPECT_TRUE(client.Post(front.url() + status, body) == "POST " + bytes) << status;
  }
  EXPECT_EQ(client.Get(front.url() + "302"), "GET ");
}

TEST(HttpClient, ARedirectThatLeadsNowhereFails) {
  const std::pair<std::string, std::string> cases[] = {
      {"Location: file:///etc/hostname", "\"file\" not supported"},
      {"Location: ftp://127.0.0.1/", "\"ftp\" not supported"},
      {"Location: /again", "Maximum (3) redirects"},
      {"Server: without a location", "status 302"},
  };
  for (const auto& [header, message] : cases) {
    const HttpReply reply{.status = 302, .headers = {header}};
    const HttpServer server([&](const HttpRequest&) { return reply; });
    EXPECT_THAT(ErrorOf([&] { HttpClient({.max_redirects = 3}).Post(server.url(), "x"); }), HasSubstr(message));
  }
}

TEST(HttpClient, KeepsCookiesAcrossConnections) {
  const HttpServer server([](HttpRequest request) {
    return HttpReply{.body = request.headers["cookie"] + std::to_string(request.connection),
                     .headers = {"Set-Cookie: a=b"}};
  });
  HttpClient client({});
  EXPECT_EQ(client.Get(server.url()), "1");
  client.Disconnect();
  EXPECT_EQ(client.Get(server.url()), "a=b2");
}

TEST(HttpClient, AFileThatChangesWhileItIsSentFails) {
  const HttpServer server(Echo);
  const test::TempFolder folder;
  for (const char* changed : {"", "grown by its writer"}) {
    WriteFile(folder / "body", "first");
    File file(folder / "body", File::Mode::Read);
    FileBody body(file);
    WriteFile(folder / "body", changed);
    EXPECT_THAT(ErrorOf([&] { HttpClient({}).Post(server.url(), body); }), HasSubstr("changed while"));
  }
}

TEST(HttpClient, AStalledTransferFails) {
  const HttpServer server(Stall);
  EXPECT_THAT(test::SilenceTold(ErrorOf([&] { HttpClient({.stall_timeout = 100ms}).Get(server.url()); })),
              testing::Optional(testing::Ge(100ms)));
}

TEST(HttpClient, HandlesEventsWhileItWaitsAndStopsWhenTheProgramCloses) {
  struct ClosingUser : test::RecordingDialogs {
    void ProcessMessages() override { terminated = ++events >= 5; }
    int events = 0;
  } user;
  const HttpServer server(Stall);
  EXPECT_THAT(ErrorOf([&] { HttpClient({.stall_timeout = 0ms}).Get(server.url()); }), HasSubstr("program is closing"));
}

}  // namespace
}  // namespace rvx
