#include "platform/net/ftp_client.h"

#include <gmock/gmock.h>

#include "support/errors.h"
#include "support/ftp_server.h"
#include "support/scripted_ftp_server.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;
using test::Answers;
using test::ErrorOf;
using test::ScriptedServer;
using testing::ElementsAre;
using testing::Ge;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;
using testing::StartsWith;

TEST(FtpClient, NoFilesIsAnEmptyListButARefusalIsNot) {
  for (const char* answer : {"450 No files found", "550 *.pkt: No such file or directory."}) {
    const ScriptedServer server(Answers{{"NLST", answer}});
    bool shown = true;
    EXPECT_THAT(FtpClient(server.details).List("*.pkt", shown), IsEmpty());
    // Such words may also mean that the server would not show the folder.
    EXPECT_FALSE(shown);
  }
  const test::FtpServer server({"dirlist_enable=NO"});
  EXPECT_EQ(ErrorOf([&] { FtpClient(server.details()).List("quarne/*"); }), "550 Permission denied.");

  const test::FtpServer open;
  bool shown = false;
  EXPECT_THAT(FtpClient(open.details()).List("quarne/*.pkt", shown), IsEmpty());
  EXPECT_TRUE(shown);
}

TEST(FtpClient, SaysWhenTheServerHangsUp) {
  const ScriptedServer server(Answers{});
  EXPECT_EQ(ErrorOf([&] { FtpClient(server.details).Delete("a"); }), "Connection closed gracefully.");
}

TEST(FtpClient, ASilentServerHoldsUpNeitherAnOperationNorTheGoodbye) {
  ScriptedServer silent(Answers{{"DELE", ""}, {"QUIT", ""}});
  silent.details.stall_timeout = 200ms;
  EXPECT_THAT(test::SilenceTold(ErrorOf([&] { FtpClient(silent.details).Delete("a"); })), Optional(Ge(200ms)));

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
