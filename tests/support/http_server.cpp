#include "support/http_server.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <list>
#include <optional>
#include <thread>

#include "platform/error.h"
#include "platform/strings.h"
#include "support/tls_identity.h"

namespace rvx::test {
namespace {

/// One client, served by a thread of its own. Destroying it hangs up.
class Connection {
 public:
  Connection(int socket, int number, SSL_CTX* tls, const HttpServer::Handler& handler)
      : socket_(socket), number_(number), tls_(tls != nullptr ? SSL_new(tls) : nullptr, &SSL_free) {
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    thread_ = std::thread([this, &handler] { Serve(handler); });
  }

  ~Connection() {
    shutdown(socket_, SHUT_RDWR);
    thread_.join();
    close(socket_);
  }

  bool finished() const { return finished_; }

 private:
  void Serve(const HttpServer::Handler& handler) {
    if (!tls_ || (SSL_set_fd(tls_.get(), socket_) == 1 && SSL_accept(tls_.get()) == 1)) {
      while (const std::optional<HttpRequest> request = ReadRequest()) {
        if (!Deliver(handler(*request))) break;
      }
    }
    shutdown(socket_, SHUT_RDWR);
    finished_ = true;
  }

  std::optional<HttpRequest> ReadRequest() {
    std::size_t end = 0;
    while ((end = received_.find("\r\n\r\n")) == std::string::npos) {
      if (!Receive()) return std::nullopt;
    }
    const StringList lines = SplitLines(received_.substr(0, end));
    received_.erase(0, end + 4);
    const StringList words = Split(lines.at(0), " ");
    HttpRequest request{.method = words.at(0), .target = words.at(1), .connection = number_};
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t colon = lines[i].find(':');
      request.headers[LowerCase(lines[i].substr(0, colon))] = Trim(lines[i].substr(colon + 1));
    }
    const auto length = request.headers.find("content-length");
    while (length != request.headers.end() && received_.size() < std::stoull(length->second)) {
      if (!Receive()) return std::nullopt;
    }
    request.body.swap(received_);
    return request;
  }

  /// Answers whether the connection can take another request.
  bool Deliver(const HttpReply& reply) {
    std::string text = fmt::format("HTTP/1.1 {} Reply\r\nContent-Length: {}\r\n", reply.status, reply.body.size());
    for (const std::string& header : reply.headers) text += header + "\r\n";
    const bool whole = reply.delivery == HttpReply::Delivery::Whole;
    text.append("\r\n").append(reply.body, 0, whole ? reply.body.size() : reply.body.size() / 2);
    const bool sent = Send(text);
    if (reply.delivery == HttpReply::Delivery::Stalled) Receive();
    return sent && whole;
  }

  bool Receive() {
    std::array<char, 64 * 1024> buffer;
    const ssize_t count =
        tls_ ? SSL_read(tls_.get(), buffer.data(), buffer.size()) : read(socket_, buffer.data(), buffer.size());
    if (count > 0) received_.append(buffer.data(), count);
    return count > 0;
  }

  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
      const ssize_t count = tls_ ? SSL_write(tls_.get(), bytes.data(), size) : write(socket_, bytes.data(), size);
      if (count <= 0) return false;
      bytes.remove_prefix(count);
    }
    return true;
  }

  int socket_;
  int number_;
  std::unique_ptr<SSL, decltype(&SSL_free)> tls_;
  std::string received_;
  std::atomic<bool> finished_ = false;
  std::thread thread_;
};

}  // namespace

class HttpServer::Listener {
 public:
  Listener(Handler handler, Security security) : handler_(std::move(handler)) {
    if (security == Security::Tls) identity.emplace();
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(socket_, generic, size) != 0 || listen(socket_, 64) != 0 || getsockname(socket_, generic, &size) != 0) {
      throw EOSError("Cannot listen", errno);
    }
    port = ntohs(address.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }

  ~Listener() {
    shutdown(socket_, SHUT_RDWR);
    thread_.join();
    close(socket_);
  }

  std::optional<TlsIdentity> identity;
  int port = 0;

 private:
  void Accept() {
    // The connections' threads inherit this, so a client that hangs up raises no SIGPIPE.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::list<Connection> connections;
    for (int number = 1, client = 0; (client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++number) {
      connections.remove_if([](const Connection& connection) { return connection.finished(); });
      connections.emplace_back(client, number, identity ? identity->context() : nullptr, handler_);
    }
  }

  Handler handler_;
  int socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::thread thread_;
};

HttpServer::HttpServer(Handler handler, Security security)
    : listener_(std::make_unique<Listener>(std::move(handler), security)) {}

HttpServer::~HttpServer() = default;

int HttpServer::port() const { return listener_->port; }

std::string HttpServer::url() const {
  return fmt::format("{}:{}/", listener_->identity ? "https://localhost" : "http://127.0.0.1", port());
}

std::filesystem::path HttpServer::certificate() const { return listener_->identity.value().certificate(); }

}  // namespace rvx::test
