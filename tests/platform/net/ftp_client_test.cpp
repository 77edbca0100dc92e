#include "platform/net/ftp_client.h"

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "support/errors.h"
#include "support/ftp_server.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;
using test::ErrorOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

using Answers = std::map<std::string, std::string>;

/// Misbehaves in ways that vsftpd cannot: answers one client from a table by command. An empty answer is silence, and
/// it hangs up on a command that the table lacks.
class ScriptedServer {
 public:
  explicit ScriptedServer(Answers answers) {
    answers.insert({{"USER", "230 Welcome"}, {"PWD", "257 \"/\""}, {"EPRT", "200 Good"}, {"TYPE", "200 Good"}});
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    EXPECT_TRUE(bind(socket_, generic, size) == 0 && listen(socket_, 1) == 0 &&
                getsockname(socket_, generic, &size) == 0);
    details = {.host = "127.0.0.1", .user = "u", .port = ntohs(address.sin_port), .passive = false};
    thread_ = std::jthread([this, answers] { Serve(answers); });
  }

  FtpServerDetails details;

 private:
  void Serve(const Answers& answers) const {
    const int client = accept(socket_, nullptr, nullptr);
    close(socket_);
    dprintf(client, "220 Ready\r\n");
    for (char line[512]; read(client, line, sizeof line) >= 4;) {
      const auto answer = answers.find(Trim({line, 4}));
      if (answer == answers.end()) break;
      if (!answer->second.empty()) dprintf(client, "%s\r\n", answer->second.c_str());
    }
    close(client);
  }

  int socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::jthread thread_;
};

TEST(FtpClient, NoFilesIsAnEmptyListButARefusalIsNot) {
  for (const char* answer : {"450 No files found", "550 *.pkt: No such file or directory."}) {
    const ScriptedServer server(Answers{{"NLST", answer}});
    EXPECT_THAT(FtpClient(server.details).List("*.pkt"), IsEmpty());
  }
  const test::FtpServer server({"dirlist_enable=NO"});
  EXPECT_EQ(ErrorOf([&] { FtpClient(server.details()).List("quarne/*"); }), "550 Permission denied.");
}

TEST(FtpClient, SaysWhenTheServerHangsUp) {
  const ScriptedServer server(Answers{});
  EXPECT_EQ(ErrorOf([&] { FtpClient(server.details).Delete("a"); }), "Connection closed gracefully.");
}

TEST(FtpClient, ASilentServerHoldsUpNeitherAnOperationNorTheGoodbye) {
  ScriptedServer silent(Answers{{"DELE", ""}, {"QUIT", ""}});
  silent.details.stall_timeout = 200ms;
  EXPECT_EQ(ErrorOf([&] { FtpClient(silent.details).Delete("a"); }), "The transfer made no progress for 200 ms.");

  const ScriptedServer rude(Answers{{"QUIT", ""}});
  FtpClient client(rude.details);
  client.Connect();
  const auto start = std::chrono::steady_clock::now();
  client.Disconnect();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(FtpClient, ReportsAFailedConnectAndConnectsLater) {
  test::FtpServer server;
  FtpServerDetails stranger = server.details();
  stranger.user = "stranger";
  EXPECT_THAT(ErrorOf([&] { FtpClient(stranger).Connect(); }), StartsWith("530 "));

  FtpClient client(server.details());
  client.Connect();
  server.Stop();
  EXPECT_THROW(client.List("quarne/*"), NetError);
  EXPECT_THAT(ErrorOf([&] { client.Connect(); }), HasSubstr("Failed to connect"));
  server.Restart();
  client.Connect();
}

TEST(FtpClient, SendsPathsAsWrittenOverOneLogin) {
  const test::TempFolder folder;
  const test::FtpServer server({"xferlog_enable=YES", "vsftpd_log_file=" + (folder / "log").string()});
  WriteFile(folder / "a", "x");
  File file(folder / "a", File::Mode::Read);

  FtpClient client(server.details());
  client.Connect();
  client.Put(file, "quarne\\lost\\a.pkt");
  EXPECT_THAT(client.List("quarne\\lost\\*.pkt"), ElementsAre("quarne\\lost\\a.pkt"));
  EXPECT_THROW(client.List("*\r\nDELE quarne\\lost\\a.pkt"), NetError);
  EXPECT_THROW(client.Delete("b\r\nDELE quarne\\lost\\a.pkt"), NetError);
  client.Delete("quarne\\lost\\a.pkt");
  client.Put(file, "quarne/lost/b.pkt");
  EXPECT_EQ(Split(ReadFile(folder / "log"), "OK LOGIN").size(), 2u);
}

}  // namespace
}  // namespace rvx
