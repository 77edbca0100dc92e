#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "platform/net/ftp_client.h"

namespace rvx::test {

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

}  // namespace rvx::test
