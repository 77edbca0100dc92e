#include "platform/net/http_client.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>

#include "platform/net/curl_session.h"

namespace rvx {
namespace {

class TextBody : public UploadBody {
 public:
  explicit TextBody(std::string_view text) : text_(text) {}
  std::uint64_t Size() const override { return text_.size(); }
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = text_.copy(buffer.data(), buffer.size(), position_);
    position_ += count;
    return count;
  }
  void Rewind() override { position_ = 0; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

void SetTlsOptions(CurlSession& session) {
  session.Set(CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2} | long{CURL_SSLVERSION_MAX_TLSv1_2});
  session.Set(CURLOPT_SSL_VERIFYPEER, 1L);
  session.Set(CURLOPT_SSL_VERIFYHOST, 2L);
  const char* certificates = std::getenv("SSL_CERT_FILE");
  if (certificates != nullptr && *certificates != '\0') {
    session.Set(CURLOPT_CAINFO, certificates);
    session.Set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
}

void SetRedirectOptions(CurlSession& session, long max_redirects) {
  session.Set(CURLOPT_FOLLOWLOCATION, 1L);
  session.Set(CURLOPT_MAXREDIRS, max_redirects);
  session.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  session.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Otherwise a redirected POST becomes a GET, which succeeds without its body.
  session.Set(CURLOPT_POSTREDIR, long{CURL_REDIR_POST_ALL});
}

NetError FailedStatus(long status) { return NetError(fmt::format("The server answered with HTTP status {}.", status)); }

}  // namespace

HttpClient::HttpClient(const HttpOptions& options)
    : longest_reply_(options.longest_reply), session_(std::make_unique<CurlSession>(options.stall_timeout)) {
  StringList headers = options.headers;
  // Without this, a large POST first waits a second for a go-ahead that many servers never send.
  headers.push_back("Expect:");
  session_->SetList(CURLOPT_HTTPHEADER, headers);
  session_->Set(CURLOPT_COOKIEFILE, "");
  session_->Set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  SetTlsOptions(*session_);
  SetRedirectOptions(*session_, options.max_redirects);
  session_->Watch([this] { CheckFailedReply(); });
}

HttpClient::~HttpClient() = default;

std::string HttpClient::Get(const std::string& url) {
  session_->Set(CURLOPT_HTTPGET, 1L);
  return Perform(url, nullptr);
}

void HttpClient::Get(const std::string& url, const Sink& sink) {
  session_->Set(CURLOPT_HTTPGET, 1L);
  Perform(url, nullptr, sink);
}

std::string HttpClient::Post(const std::string& url, UploadBody& body) {
  session_->Set(CURLOPT_POST, 1L);
  session_->Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.Size()));
  std::string reply = Perform(url, &body);
  if (session_->body_position() != body.Size())
    throw NetError("The server answered before the whole request was sent.");
  return reply;
}

std::string HttpClient::Post(const std::string& url, std::string_view body) {
  TextBody text(body);
  return Post(url, text);
}

std::optional<std::uint64_t> HttpClient::ToldLength() const {
  const auto length = session_->Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
  return length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt;
}

void HttpClient::Disconnect() { session_->Disconnect(); }

std::string HttpClient::Perform(const std::string& url, UploadBody* body) {
  std::string reply;
  Perform(url, body, [&](std::string_view bytes) {
    const std::size_t length = std::max<std::size_t>(reply.size() + bytes.size(), ToldLength().value_or(0));
    if (length > longest_reply_) {
      throw NetError(fmt::format("The reply of the server is longer than {} MB.", longest_reply_ >> 20));
    }
    if (reply.empty()) reply.reserve(length);
    reply += bytes;
  });
  return reply;
}

void HttpClient::Perform(const std::string& url, UploadBody* body, const Sink& sink) {
  session_->Set(CURLOPT_URL, url.c_str());
  // The body of a redirection or of an error is not the reply.
  const CURLcode result = session_->Perform(body, [&](std::string_view bytes) {
    if (Status() / 100 == 2) sink(bytes);
  });
  if (result != CURLE_OK) {
    const std::string failure = session_->ErrorText(result);
    session_->Abandon();
    throw NetError(failure);
  }
  if (const long status = Status(); status / 100 != 2) {
    throw FailedStatus(status);
  }
}

void HttpClient::CheckFailedReply() const {
  // libcurl reads the body of a redirection that it follows to its end, and hands it to nobody.
  const long status = Status();
  const auto received = session_->Info<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T);
  if (status != 0 && status / 100 != 2 && received > static_cast<curl_off_t>(kLongestFailedReply)) {
    throw FailedStatus(status);
  }
}

long HttpClient::Status() const { return session_->Info<long>(CURLINFO_RESPONSE_CODE); }

}  // namespace rvx
