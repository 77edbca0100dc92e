#pragma once

// Shared by the FTP and the HTTP client. Nothing outside this folder includes it.

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/upload_body.h"
#include "platform/strings.h"

namespace rvx {

/// One libcurl transfer at a time over a connection that is kept between them. Options stay until they are set again.
class CurlSession {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit CurlSession(std::chrono::milliseconds stall_timeout);
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;
  ~CurlSession();

  template <typename Value>
  void Set(CURLoption option, Value value) {
    Check(curl_easy_setopt(easy_.get(), option, value));
  }
  void SetList(CURLoption option, const StringList& lines);

  template <typename Value>
  Value Info(CURLINFO info) const {
    Value value{};
    curl_easy_getinfo(easy_.get(), info, &value);
    return value;
  }

  /// Runs a transfer, handling the program's events meanwhile, and answers libcurl's result. Throws NetError when it
  /// stalls or the program is closing, and passes on what `body` or `sink` throw. Either may be absent.
  CURLcode Perform(UploadBody* body, const Sink& sink);

  /// About the last transfer.
  std::string ErrorText(CURLcode result) const;
  const std::string& last_header() const { return last_header_; }
  /// How much of the body was read since it was last rewound.
  std::uint64_t body_position() const { return body_position_; }

  void Disconnect();

 private:
  using Clock = std::chrono::steady_clock;
  template <typename Handle, auto Free>
  using Owned = std::unique_ptr<Handle, std::integral_constant<decltype(Free), Free>>;

  static void Check(CURLcode result);
  void InstallCallbacks();
  CURLcode Drive();
  void Attend();
  /// Exceptions must not pass through libcurl, so a failure of `step` is kept for Perform. Answers true without one.
  template <typename Step>
  bool Guarded(Step step) noexcept;

  static std::size_t OnRead(char* buffer, std::size_t, std::size_t size, void* session);
  static int OnSeek(void* session, curl_off_t offset, int origin);
  static std::size_t OnWrite(char* bytes, std::size_t, std::size_t size, void* session);
  static std::size_t OnHeader(char* line, std::size_t, std::size_t size, void* session);
  static int OnProgress(void* session, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);

  std::chrono::milliseconds stall_timeout_;
  std::array<char, CURL_ERROR_SIZE> error_{};
  std::string last_header_;
  UploadBody* body_ = nullptr;
  std::uint64_t body_position_ = 0;
  const Sink* sink_ = nullptr;
  std::exception_ptr failure_;

  curl_off_t bytes_moved_ = 0;
  Clock::time_point last_progress_;
  Clock::time_point last_pump_;
  std::optional<Clock::time_point> closing_since_;

  std::map<CURLoption, Owned<curl_slist, &curl_slist_free_all>> lists_;
  Owned<CURL, &curl_easy_cleanup> easy_;
  /// Holds the connection.
  Owned<CURLM, &curl_multi_cleanup> multi_;
};

}  // namespace rvx
