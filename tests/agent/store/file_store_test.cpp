// What every file store promises, checked against each real one.

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "agent/store/ftp_store.h"
#include "agent/store/http_store.h"
#include "support/child_process.h"
#include "support/errors.h"
#include "support/ftp_server.h"
#include "support/random_bytes.h"
#include "support/web_server.h"

namespace rvx {
namespace {

using test::RandomBytes;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

enum class Kind { PassiveFtp, ActiveFtp, Http, Https };

class AnyStore : public testing::TestWithParam<Kind> {
 protected:
  AnyStore() {
    if (GetParam() == Kind::PassiveFtp || GetParam() == Kind::ActiveFtp) {
      FtpServerDetails details = ftp_server_.emplace().details();
      details.passive = GetParam() == Kind::PassiveFtp;
      // The server takes only the mode under test.
      ftp_server_->Restart({details.passive ? "port_enable=NO" : "pasv_enable=NO"});
      store_ = std::make_unique<FtpStore>(client_.emplace(details), "/");
      return;
    }
    web_server_.emplace(GetParam() == Kind::Https ? test::Security::Tls : test::Security::Plain);
    if (GetParam() == Kind::Https) setenv("SSL_CERT_FILE", web_server_->certificate().c_str(), 1);
    store_ = std::make_unique<HttpStore>(service_.emplace(WebServiceSettings{.HttpURL = web_server_->url()}, nullptr));
  }

  ~AnyStore() override { unsetenv("SSL_CERT_FILE"); }

  const test::StoreFolder& server() const { return ftp_server_ ? ftp_server_->files() : web_server_->files(); }

  void Put(const std::string& name, const std::string& bytes) {
    WriteFile(local_ / "out", bytes);
    File source(local_ / "out", File::Mode::Read);
    store_->Put(source, {folder_, name});
  }

  std::string Get(const std::string& name) {
    File target(local_ / "in", File::Mode::Create);
    store_->Get({folder_, name}, target);
    return ReadFile(local_ / "in");
  }

  StringList List(std::string_view mask) {
    StringList names = store_->List(folder_, mask);
    for (std::string& name : names) name = fs::path(name).filename();
    return names;
  }

  const RemoteFolder folder_{{"site01", "send"}};
  test::TempFolder local_;
  std::optional<test::FtpServer> ftp_server_;
  std::optional<test::WebServer> web_server_;
  std::optional<FtpClient> client_;
  std::optional<WebService> service_;
  std::unique_ptr<FileStore> store_;
};

TEST_P(AnyStore, CarriesEveryByteAndReplacesAnOlderFile) {
  for (std::size_t size : {1'000'001, 2 * 48 * 1024, 4096, 1, 0}) {
    const std::string bytes = RandomBytes(size);
    Put("a.pkt", bytes);
    EXPECT_TRUE(server().Read("site01/send/a.pkt") == bytes) << size;
    EXPECT_TRUE(Get("a.pkt") == bytes) << size;
  }
}

TEST_P(AnyStore, KeepsTheCharactersOfAName) {
  for (const std::string name :
       {"a b&c.pkt", "7$$T-R-r$-$pdf0102.pkt", "Größe 表.pkt", "50%25 #1?+.pkt", "a,\"b\".pkt", "o'n;type=a.pkt"}) {
    Put(name, "x\n");
    EXPECT_THAT(server().Names("site01/send"), UnorderedElementsAre(name));
    EXPECT_THAT(List("*.pkt"), UnorderedElementsAre(name));
    EXPECT_EQ(Get(name), "x\n");
    store_->Delete({folder_, name});
    EXPECT_THAT(server().Names("site01/send"), IsEmpty());
  }
}

TEST_P(AnyStore, ListsByMask) {
  EXPECT_THAT(List("*.pkt"), IsEmpty());
  for (const std::string name : {"a.pkt", "b.pkt", "c.sql", "images/d.pkt"}) server().Write("site01/send/" + name, "x");
  EXPECT_THAT(List("*.pkt"), UnorderedElementsAre("a.pkt", "b.pkt"));
  EXPECT_THAT(List("*.*"), UnorderedElementsAre("a.pkt", "b.pkt", "c.sql"));
  EXPECT_THAT(store_->List({{"nowhere"}}, "*.pkt"), IsEmpty());
}

TEST_P(AnyStore, ReportsWhatTheServerRefusesAndGoesOn) {
  EXPECT_THROW(Get("missing.pkt"), Exception);
  EXPECT_THROW(store_->Delete({folder_, "missing.pkt"}), Exception);
  Put("a.pkt", "x");
  File source(local_ / "out", File::Mode::Read);
  EXPECT_THROW(store_->Put(source, {{{"nowhere"}}, "a.pkt"}), Exception);
  store_->Put(source, {folder_, "b.pkt"});
  EXPECT_EQ(Get("b.pkt"), "x");
}

TEST_P(AnyStore, FailsADownloadThatCannotBeWritten) {
  server().Write("site01/send/a.pkt", "x");
  File full("/dev/full", File::Mode::Create);
  EXPECT_THROW(store_->Get({folder_, "a.pkt"}, full), EOSError);
  EXPECT_EQ(Get("a.pkt"), "x");
}

TEST_P(AnyStore, NoNameLeavesItsFolderOrAddsACommand) {
  server().Write("site01/keep.pkt", "kept");
  for (const std::string name :
       {"", "..", "../keep.pkt", "..\\keep.pkt", "x\r\nDELE quarne/site01/keep.pkt", "x\nNOOP"}) {
    EXPECT_THROW(Put(name, "x"), StoreError) << name;
    EXPECT_THROW(Get(name), StoreError) << name;
    EXPECT_THROW(store_->Delete({folder_, name}), StoreError) << name;
  }
  for (const std::string name : {"..~keep.pkt", "..%2Fkeep.pkt", "x%0D%0ADELE quarne%2Fsite01%2Fkeep.pkt"}) {
    test::ErrorOf([&] { Put(name, "x"); });
    test::ErrorOf([&] { store_->Delete({folder_, name}); });
  }
  EXPECT_EQ(server().Read("site01/keep.pkt"), "kept");
}

std::string KindName(const testing::TestParamInfo<Kind>& kind) {
  return std::array{"PassiveFtp", "ActiveFtp", "Http", "Https"}[kind.index];
}

INSTANTIATE_TEST_SUITE_P(, AnyStore, testing::Values(Kind::PassiveFtp, Kind::ActiveFtp, Kind::Http, Kind::Https),
                         KindName);

/// Another program that took the free port first must not pass for the server that was to listen there.
TEST(TestServer, CountsAsStartedOnlyOnASocketOfItsOwn) {
  const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  ASSERT_TRUE(bind(taken, generic, size) == 0 && listen(taken, 1) == 0 && getsockname(taken, generic, &size) == 0);
  test::ChildProcess bystander({.arguments = {"sleep", "60"}});
  EXPECT_FALSE(bystander.ListensOn(ntohs(address.sin_port)));
  close(taken);

  const test::FtpServer server;
  FtpClient client(server.details());
  EXPECT_NO_THROW(client.Connect());
}

}  // namespace
}  // namespace rvx
