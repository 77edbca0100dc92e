#include "support/scripted_ftp_server.h"

#include <arpa/inet.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <fstream>

#include "platform/files.h"
#include "platform/strings.h"

namespace rvx::test {
namespace {

constexpr std::string_view kRoot = "quarne/";
constexpr std::chrono::seconds kDataConnectTimeout{10};

/// "|1|127.0.0.1|4711|" or "127,0,0,1,18,103".
std::optional<sockaddr_in> ActiveAddress(const std::string& verb, const std::string& argument) {
  std::string host;
  int port = 0;
  if (verb == "EPRT") {
    const StringList parts = Split(argument, argument.substr(0, 1));
    if (parts.size() < 4) return std::nullopt;
    host = parts[2];
    port = std::stoi(parts[3]);
  } else {
    const StringList parts = Split(argument, ",");
    if (parts.size() != 6) return std::nullopt;
    host = Join({parts.begin(), parts.begin() + 4}, ".");
    port = std::stoi(parts[4]) * 256 + std::stoi(parts[5]);
  }
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return std::nullopt;
  return address;
}

}  // namespace

ScriptedServer::ScriptedServer(Answers answers) : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  answers.insert({{"USER", "230 Welcome"}, {"PWD", "257 \"/\""}, {"EPRT", "200 Good"}, {"TYPE", "200 Good"}});
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  EXPECT_TRUE(bind(socket_, generic, size) == 0 && listen(socket_, 1) == 0 &&
              getsockname(socket_, generic, &size) == 0);
  details = {.host = "127.0.0.1", .user = "u", .port = ntohs(address.sin_port), .passive = false};
  thread_ = std::jthread([this, answers] { Serve(answers); });
}

void ScriptedServer::Serve(const Answers& answers) const {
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

/// One control connection, with its data connections, on a thread of its own.
class ScriptedFtpServer::Session {
 public:
  Session(const StoreFolder& files, ScriptedPort& port, int control) : files_(files), port_(port), control_(control) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (passive_ >= 0) close(passive_);
  }

  void Serve() {
    Reply("220 Ready");
    for (std::optional<std::string> line; (line = ReadLine());) {
      const std::size_t blank = line->find(' ');
      const std::string verb = UpperCase(line->substr(0, blank));
      const std::string argument = blank == std::string::npos ? "" : line->substr(blank + 1);
      Misbehaviour how = port_.Current(verb);
      if (!Contains(argument, how.name_part)) {
        how.sending = Sending::Whole;
        how.taking = Taking::Whole;
      }
      if (verb == "QUIT") {
        Reply("221 Goodbye.");
        return;
      }
      if (!Do(verb, argument, how)) return;
    }
  }

 private:
  /// Answers false when the session is over.
  bool Do(const std::string& verb, const std::string& argument, const Misbehaviour& how) {
    if (verb == "USER" || verb == "PASS") return Reply("230 Welcome.");
    if (verb == "PWD") return Reply("257 \"/\"");
    if (verb == "TYPE") return Reply("200 Switching to Binary mode.");
    if (verb == "REST") return Reply("350 Restart position accepted (0).");
    if (verb == "EPSV" || verb == "PASV") return OpenPassive(verb, how);
    if (verb == "EPRT" || verb == "PORT") {
      active_ = ActiveAddress(verb, argument);
      return Reply(active_ ? "200 Good." : "501 Bad address.");
    }
    if (verb == "SIZE") return Size(argument, how);
    if (verb == "DELE") return Delete(argument, how);
    if (verb == "NLST") return List(argument, how);
    if (verb == "RETR") return Retrieve(argument, how);
    if (verb == "STOR") return Store(argument, how);
    return Reply("500 Unknown command.");
  }

  bool OpenPassive(const std::string& verb, const Misbehaviour& how) {
    if (passive_ >= 0) close(passive_);
    int port = 0;
    std::tie(passive_, port) = ListenOnLoopback(how.small_buffer());
    active_.reset();
    if (verb == "EPSV") return Reply(fmt::format("229 Entering Extended Passive Mode (|||{}|)", port));
    return Reply(fmt::format("227 Entering Passive Mode (127,0,0,1,{},{}).", port / 256, port % 256));
  }

  /// The path below the store's folder, or nothing for one outside it.
  std::optional<std::string> Local(const std::string& path) const {
    if (!path.starts_with(kRoot) || Contains(path, "..")) return std::nullopt;
    return path.substr(kRoot.size());
  }

  bool Size(const std::string& path, const Misbehaviour& how) {
    const auto local = Local(path);
    if (!how.answers_size) return Reply("500 Unknown command.");
    if (!local || !files_.Has(*local)) return Reply("550 Could not get file size.");
    return Reply(fmt::format("213 {}", how.told_size.value_or(fs::file_size(files_ / *local))));
  }

  bool Delete(const std::string& path, const Misbehaviour& how) {
    const auto local = Local(path);
    if (!local || !files_.Has(*local)) return Reply("550 Delete operation failed.");
    if (!how.keeps_deleted) fs::remove(files_ / *local);
    return Reply("250 Delete operation successful.");
  }

  bool List(const std::string& pattern, const Misbehaviour& how) {
    const auto local = Local(pattern);
    const fs::path folder = local ? files_ / fs::path(*local).parent_path().string() : fs::path();
    if (!local || !fs::is_directory(folder)) return Reply("550 Failed to open directory.");
    if (!how.listing_refusal.empty()) return Reply(how.listing_refusal);
    const std::string below = fs::path(*local).parent_path().string();
    std::string names;
    for (const std::string& name : files_.Names(below)) {
      if (MatchesMask(name, fs::path(*local).filename().string())) names += name + "\r\n";
    }
    if (how.phantoms) {
      for (const std::string& name : how.phantoms(below)) names += name + "\r\n";
    }
    return SendData("150 Here comes the directory listing.", names, how, std::string(kFiller) + ".pkt\r\n");
  }

  bool Retrieve(const std::string& path, const Misbehaviour& how) {
    const auto local = Local(path);
    if (!local || !files_.Has(*local)) return Reply("550 Failed to open file.");
    const std::string bytes = files_.Read(*local);
    const std::string size = how.announces_size ? fmt::format(" ({} bytes)", how.told_size.value_or(bytes.size())) : "";
    return SendData(fmt::format("150 Opening BINARY mode data connection for {}{}.", path, size), bytes, how, kFiller);
  }

  bool SendData(const std::string& opening, std::string_view bytes, const Misbehaviour& how, std::string_view filler) {
    const int data = OpenData(how);
    if (data < 0) return Reply("425 Failed to establish connection.");
    Reply(opening);
    const bool whole = port_.pacer().Send(data, bytes, how, filler);
    EndData(data);
    return whole ? Reply("226 Transfer complete.") : FallSilent();
  }

  bool Store(const std::string& path, const Misbehaviour& how) {
    const auto local = Local(path);
    if (!local || !fs::is_directory((files_ / *local).parent_path())) {
      return Reply("553 Could not create file.");
    }
    const int data = OpenData(how);
    if (data < 0) return Reply("425 Failed to establish connection.");
    Reply("150 Ok to send data.");
    const std::optional<std::string> bytes = port_.pacer().Take(data, how, std::nullopt);
    EndData(data);
    if (!bytes) return how.taking == Taking::Whole ? Reply("426 Failure reading network stream.") : FallSilent();
    files_.Write(*local, *bytes);
    return how.taking == Taking::Unconfirmed ? FallSilent() : Reply("226 Transfer complete.");
  }

  /// A server that is stuck in a transfer answers nothing more on its connection. Answers false.
  bool FallSilent() {
    while (ReadLine()) {
    }
    return false;
  }

  /// The data connection, or -1.
  int OpenData(const Misbehaviour& how) {
    if (active_) {
      const int data = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (how.small_buffer()) SetSmallReceiveBuffer(data);
      const bool connected = connect(data, reinterpret_cast<const sockaddr*>(&*active_), sizeof *active_) == 0;
      active_.reset();
      if (connected) return port_.Track(data);
      close(data);
      return -1;
    }
    if (passive_ < 0) return -1;
    const bool ready = port_.pacer().WaitReadable(passive_, kDataConnectTimeout);
    const int data = ready ? accept4(passive_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    close(std::exchange(passive_, -1));
    return data >= 0 ? port_.Track(data) : -1;
  }

  void EndData(int data) {
    port_.Untrack(data);
    close(data);
  }

  /// Answers whether the client is still there.
  bool Reply(const std::string& line) { return SendAll(control_, line + "\r\n"); }

  std::optional<std::string> ReadLine() {
    std::size_t end = 0;
    while ((end = received_.find("\r\n")) == std::string::npos) {
      std::array<char, 4096> buffer;
      if (!port_.pacer().WaitReadable(control_)) return std::nullopt;
      const ssize_t count = read(control_, buffer.data(), buffer.size());
      if (count <= 0) return std::nullopt;
      received_.append(buffer.data(), count);
    }
    std::string line = received_.substr(0, end);
    received_.erase(0, end + 2);
    return line;
  }

  const StoreFolder& files_;
  ScriptedPort& port_;
  int control_;
  int passive_ = -1;
  std::optional<sockaddr_in> active_;
  std::string received_;
};

ScriptedFtpServer::ScriptedFtpServer() : port_([this](int control) { Session(files_, port_, control).Serve(); }) {}

FtpServerDetails ScriptedFtpServer::details(bool passive) const {
  return {.host = "127.0.0.1", .user = "u", .password = "p", .port = port_.port(), .passive = passive};
}

std::string ScriptedFtpServer::setting() const { return fmt::format("127.0.0.1,u,p,{}", port_.port()); }

}  // namespace rvx::test
