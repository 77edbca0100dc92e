#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/net_error.h"
#include "platform/net/upload_body.h"
#include "platform/strings.h"

namespace rvx {

class CurlSession;

struct HttpOptions {
  /// "Name: value" lines for every request.
  StringList headers;
  int max_redirects = 0;
  /// A request that makes no progress for this long fails. Zero or less waits for ever.
  std::chrono::milliseconds stall_timeout{30000};
  /// A reply that is longer fails, unless it is streamed.
  std::size_t longest_reply = std::size_t{16} << 20;
};

/// An HTTP client that keeps its cookies and its connection. HTTPS is TLS 1.2 with the certificate and the host name
/// verified, against the system's store or the file that SSL_CERT_FILE names. A redirect stays within HTTP(S).
/// Requests handle the program's events while they wait, answer the reply's body, and throw NetError unless the
/// final status is 2xx.
class HttpClient {
 public:
  using Sink = std::function<void(std::string_view)>;

  /// The body of a reply that is no success, a redirection's included, is dropped, and one that is longer fails at
  /// once: an error page is far shorter, while a server that sends one without end, fast enough, would hold the
  /// request up for ever.
  static constexpr std::size_t kLongestFailedReply = std::size_t{1} << 20;

  explicit HttpClient(const HttpOptions& options);
  ~HttpClient();

  std::string Get(const std::string& url);
  /// Hands the body of a 2xx reply to `sink` piece by piece, and keeps none of it. What `sink` throws ends the request.
  void Get(const std::string& url, const Sink& sink);
  /// The length of the body that the server told for the reply that is arriving, if it did.
  std::optional<std::uint64_t> ToldLength() const;
  /// A redirected request is posted again. It succeeds only when the server that answered was sent the whole body.
  std::string Post(const std::string& url, UploadBody& body);
  std::string Post(const std::string& url, std::string_view body);

  /// The next request connects anew.
  void Disconnect();

 private:
  std::string Perform(const std::string& url, UploadBody* body);
  /// A request that fails leaves its connection behind.
  void Perform(const std::string& url, UploadBody* body, const Sink& sink);
  long Status() const;
  /// Throws once the body of a reply that is no success grows past kLongestFailedReply.
  void CheckFailedReply() const;

  std::size_t longest_reply_;
  std::unique_ptr<CurlSession> session_;
};

}  // namespace rvx
