#include "support/scripted_web_server.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "platform/strings.h"

namespace rvx::test {
namespace {

/// A request or a reply: its head up to the blank line, and its body.
struct Message {
  std::string head;
  std::string body;

  std::optional<std::size_t> Length() const {
    for (const std::string& line : SplitLines(head)) {
      if (StartsWithText(line, "Content-Length:")) return std::stoull(Trim(line.substr(15)));
    }
    return std::nullopt;
  }
};

/// Reads a head, and a body of the announced length, at full speed.
std::optional<Message> ReadMessage(const Pacer& pacer, int socket, bool with_body) {
  Message message;
  std::size_t end = 0;
  while ((end = message.head.find("\r\n\r\n")) == std::string::npos) {
    std::array<char, 4096> buffer;
    // One byte at a time, so that nothing of the body is taken before the cue says how.
    if (!pacer.WaitReadable(socket) || read(socket, buffer.data(), 1) != 1) return std::nullopt;
    message.head += buffer[0];
  }
  if (!with_body) return message;
  const auto body = pacer.Take(socket, {}, message.Length().value_or(0));
  if (!body) return std::nullopt;
  message.body = *body;
  return message;
}

/// Where the value of the inner object's first member starts: a reply that never ends goes on from there.
std::size_t StartOfValue(std::string_view body) {
  const std::size_t start = body.find(R"(:\")");
  return start == std::string_view::npos ? body.size() : start + 3;
}

}  // namespace

/// One request, passed on to the service or answered by the cue.
class ScriptedWebServer::Session {
 public:
  Session(WebServer& service, ScriptedPort& port, int client) : service_(service), port_(port), client_(client) {}

  void Serve() {
    std::optional<Message> request = ReadMessage(port_.pacer(), client_, false);
    if (!request) return;
    const StringList words = Split(SplitLines(request->head).at(0), " ");
    const StringList target = Split(words.at(1), "/");
    const std::string call = target.size() > 1 ? target[1] : "";
    const Misbehaviour how = port_.Current(call);
    const auto body = port_.pacer().Take(client_, how, request->Length().value_or(0));
    if (!body) return;
    request->body = *body;
    if (call == "DelFile" && how.keeps_deleted) return Answer({.head = "HTTP/1.1 200 Reply\r\n"}, how);
    if (call == "GetFiles" && !how.listing_refusal.empty() && Contains(words.at(1), how.name_part)) {
      return Answer({.head = "HTTP/1.1 200 Reply\r\n", .body = how.listing_refusal}, how);
    }
    if (call == "UploadFile" && !how.upload_answer.empty()) {
      return Answer({.head = "HTTP/1.1 200 Reply\r\n", .body = ResultReply(how.upload_answer).body}, how);
    }
    const std::optional<Message> reply = PassOn(*request);
    if (reply && how.taking != Taking::Unconfirmed) Answer(*reply, how);
  }

 private:
  std::optional<Message> PassOn(const Message& request) const {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::uint16_t port = std::stoi(Split(service_.url(), ":").at(2));
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    std::optional<Message> reply;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        SendAll(socket, request.head + request.body)) {
      reply = ReadMessage(port_.pacer(), socket, true);
    }
    close(socket);
    return reply;
  }

  void Answer(const Message& reply, const Misbehaviour& how) const {
    const bool endless = how.sending == Sending::Endless;
    if (endless && how.status != 0) return AnswerInChunks(how);
    const std::string status =
        how.status != 0 ? fmt::format("HTTP/1.1 {} Scripted", how.status) : SplitLines(reply.head).at(0);
    const std::string length = endless ? "" : fmt::format("Content-Length: {}\r\n", reply.body.size());
    if (!SendAll(client_, fmt::format("{}\r\n{}Connection: close\r\n\r\n", status, length))) return;
    port_.pacer().Send(client_, endless ? reply.body.substr(0, StartOfValue(reply.body)) : reply.body, how);
  }

  /// In chunks without end, over a connection that is kept: a client that follows a redirection reads such a body to
  /// its end before it goes on.
  void AnswerInChunks(const Misbehaviour& how) const {
    const std::string location = how.status / 100 == 3 ? "Location: /elsewhere\r\n" : "";
    const std::string head =
        fmt::format("HTTP/1.1 {} Scripted\r\n{}Transfer-Encoding: chunked\r\n\r\n", how.status, location);
    port_.pacer().Send(client_, head, how, fmt::format("{:x}\r\n{}\r\n", kFiller.size(), kFiller));
  }

  WebServer& service_;
  ScriptedPort& port_;
  int client_;
};

ScriptedWebServer::ScriptedWebServer() : port_([this](int client) { Session(service_, port_, client).Serve(); }) {}

std::string ScriptedWebServer::url() const { return fmt::format("http://127.0.0.1:{}/", port_.port()); }

}  // namespace rvx::test
