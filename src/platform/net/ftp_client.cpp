#include "platform/net/ftp_client.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/net/curl_session.h"
#include "platform/net/download_ceiling.h"
#include "platform/net/url.h"

namespace rvx {

struct FtpClient::Request {
  /// The file to send or to fetch.
  std::string path;
  /// A command that is answered on the control connection.
  std::string command;
  /// A command that is answered with a listing.
  std::string listing;
  UploadBody* body = nullptr;
  CurlSession::Sink sink;
};

namespace {

/// A line break would end the command and start another.
const std::string& WithinOneCommand(const std::string& text) {
  if (std::ranges::any_of(text, [](unsigned char c) { return c < ' ' || c == 0x7F; })) {
    throw NetError("A name or a login for the FTP server holds a control character.");
  }
  return text;
}

std::string ServerUrl(const FtpServerDetails& details) {
  const bool is_ipv6 = Contains(details.host, ":") && !details.host.starts_with('[');
  return fmt::format("ftp://{}:{}/", is_ipv6 ? '[' + details.host + ']' : details.host, details.port);
}

bool IsRefusal(std::string_view reply) {
  return reply.size() >= 3 && (reply[0] == '4' || reply[0] == '5') && IsDigits(reply.substr(0, 3));
}

/// Servers that answer a listing without matches with 450 or 550 use the same codes for one that is not allowed.
bool MeansNoFiles(std::string_view reply) {
  return (reply.starts_with("450") || reply.starts_with("550")) && !ContainsText(reply, "denied");
}

std::string FailureText(const CurlSession& session, CURLcode result) {
  if (IsRefusal(session.last_header())) return session.last_header();
  std::string text = session.ErrorText(result);
  const bool hung_up =
      result == CURLE_GOT_NOTHING || (result == CURLE_RECV_ERROR && Contains(text, "response reading"));
  return hung_up ? "Connection closed gracefully." : text;
}

/// By the answer to SIZE or by the reply that opens the transfer.
std::optional<std::uint64_t> ToldSize(const CurlSession& session) {
  const auto size = session.Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
  return size >= 0 ? std::optional<std::uint64_t>(size) : std::nullopt;
}

/// Seconds, for libcurl's own wait for each reply, which would otherwise end the wait for the last one of an upload
/// after a minute. Our stall time-out comes first; 0 keeps libcurl's.
long AnswerTimeout(const FtpServerDetails& details, const UploadBody* body) {
  if (body == nullptr || details.stall_timeout.count() <= 0) return 0;
  const auto wait = CurlSession::LongestAnswerWait(details.stall_timeout, body->Size());
  return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(wait).count()) + 1;
}

}  // namespace

FtpClient::FtpClient(FtpServerDetails details) : details_(std::move(details)) {}

FtpClient::~FtpClient() = default;

void FtpClient::Connect() {
  Disconnect();
  Perform({});
}

void FtpClient::Disconnect() { session_.reset(); }

StringList FtpClient::List(const std::string& pattern) {
  bool shown = true;
  return List(pattern, shown);
}

StringList FtpClient::List(const std::string& pattern, bool& shown) {
  std::string listing;
  const auto keep = [&](std::string_view text) {
    if (listing.size() + text.size() > kLongestListing) {
      throw NetError(fmt::format("The listing is longer than {} MB.", kLongestListing >> 20));
    }
    listing += text;
  };
  // A pattern in the URL of a listing would be dropped, so the command is our own.
  Perform({.listing = "NLST " + pattern, .sink = keep});
  shown = !MeansNoFiles(session_->last_header());
  StringList names = SplitLines(listing);
  std::erase(names, "");
  return names;
}

void FtpClient::Put(File& source, const std::string& path) {
  FileBody body(source);
  Perform({.path = path, .body = &body});
}

void FtpClient::Get(const std::string& path, File& target) {
  DownloadCeiling ceiling(target);
  bool first = true;
  Perform({.path = path, .sink = [&](std::string_view bytes) {
             const std::optional<std::uint64_t> told = ToldSize(*session_);
             // A file that cannot fit fails before its first byte.
             if (std::exchange(first, false) && told) ceiling.Tell(*told);
             ceiling.Count(bytes.size(), told.has_value());
             target.Write(bytes);
           }});
}

void FtpClient::Delete(const std::string& path) { Perform({.command = "DELE " + path}); }

void FtpClient::Open() {
  auto session = std::make_unique<CurlSession>(details_.stall_timeout);
  session->Set(CURLOPT_USERNAME, WithinOneCommand(details_.user).c_str());
  session->Set(CURLOPT_PASSWORD, WithinOneCommand(details_.password).c_str());
  session->Set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  if (!details_.passive) session->Set(CURLOPT_FTPPORT, "-");
  session_ = std::move(session);
}

void FtpClient::Perform(const Request& request) {
  if (!session_) Open();
  const bool is_listing = !WithinOneCommand(request.listing).empty();
  session_->Set(CURLOPT_URL, (ServerUrl(details_) + UrlEncode(WithinOneCommand(request.path))).c_str());
  session_->Set(CURLOPT_CUSTOMREQUEST, is_listing ? request.listing.c_str() : nullptr);
  session_->SetList(CURLOPT_QUOTE,
                    request.command.empty() ? StringList() : StringList{WithinOneCommand(request.command)});
  session_->Set(CURLOPT_UPLOAD, request.body != nullptr ? 1L : 0L);
  session_->Set(CURLOPT_NOBODY, request.body == nullptr && !request.sink ? 1L : 0L);
  session_->Set(CURLOPT_INFILESIZE_LARGE, request.body != nullptr ? static_cast<curl_off_t>(request.body->Size()) : -1);
  session_->Set(CURLOPT_SERVER_RESPONSE_TIMEOUT, AnswerTimeout(details_, request.body));

  CURLcode result = CURLE_OK;
  try {
    result = session_->Perform(request.body, request.sink);
  } catch (const Exception&) {
    session_.reset();
    throw;
  }
  if (result == CURLE_OK || (is_listing && MeansNoFiles(session_->last_header()))) return;
  const std::string failure = FailureText(*session_, result);
  // After a refusal the server waits for the next command; after anything else it may never answer again.
  if (!IsRefusal(session_->last_header())) {
    session_->Abandon();
    session_.reset();
  }
  throw NetError(failure);
}

}  // namespace rvx
