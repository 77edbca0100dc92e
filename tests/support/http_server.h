#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rvx::test {

struct HttpRequest {
  std::string method;
  /// As it was sent, still percent-encoded.
  std::string target;
  /// By lower-case name.
  std::map<std::string, std::string> headers;
  std::string body;
  /// Counts the server's connections from 1.
  int connection = 0;
};

struct HttpReply {
  enum class Delivery {
    Whole,
    /// The connection closes after half of the body.
    Cut,
    /// Half of the body is sent, then nothing until the client gives up.
    Stalled,
  };

  std::string body;
  int status = 200;
  /// "Name: value" lines.
  std::vector<std::string> headers;
  Delivery delivery = Delivery::Whole;
};

enum class Security { Plain, Tls };

/// An HTTP/1.1 server on a free loopback port, with a thread for each connection.
class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  /// `handler` runs on the server's threads.
  explicit HttpServer(Handler handler, Security security = Security::Plain);
  ~HttpServer();

  int port() const;
  /// "http://127.0.0.1:port/", or "https://localhost:port/".
  std::string url() const;
  /// With TLS, the self-signed certificate for "localhost", as a file for SSL_CERT_FILE.
  std::filesystem::path certificate() const;

 private:
  class Listener;
  std::unique_ptr<Listener> listener_;
};

}  // namespace rvx::test
