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
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/upload_body.h"
#include "platform/strings.h"

namespace rvx {

/// One libcurl transfer at a time over a connection that is kept between them. Options stay until they are set again.
///
/// A transfer progresses by the bytes that it receives and by those that the peer acknowledges: bytes that the kernel
/// merely holds to send are none. It fails when it makes no progress for the stall time-out, or progresses slower than
/// kSlowestTransfer over a stretch of it.
///
/// Acknowledged is not read, and sent is not spread out: a peer's kernel may take the end of an upload at once while
/// its program reads it at its own pace, and a server that limits its rate moves a buffer at once and then waits. So
/// what moved faster than kSlowestReader, up to kMostHeld, is held, and the silence that the stall time-out allows is
/// longer by the time to move what is held at that pace; while something is held, the pace is not checked. All that
/// is held counts only for the end of an upload that the peer's kernel has taken whole. While our bytes wait unsent,
/// the peer's program is not reading, and at most kMostUnread counts; otherwise the peer is a writer, and at most
/// kLongestWrite counts. And a link on which the peer owes an answer and has acknowledged nothing for the stall
/// time-out is dead, whatever is held: idle connections send keepalive probes, so that a silent peer owes one too. A
/// transfer that is given up is cut with a reset, so that the peer never takes it for whole.
class CurlSession {
 public:
  using Sink = std::function<void(std::string_view)>;

  /// Bytes a second. A slow real link is well above it, and a server that trickles bytes to keep a transfer alive is
  /// below it.
  static constexpr int kSlowestTransfer = 100;
  /// Bytes a second: the slowest peer that moves its bytes in bursts, or reads late what its kernel took, and is waited
  /// for.
  static constexpr int kSlowestReader = 1024;
  /// The most that counts as held.
  static constexpr std::uint64_t kMostHeld = 1024 * 1024;
  /// The most that a peer's kernel is waited for to hand its program while our bytes wait behind its closed window. A
  /// kernel opens the window again only once its program has read a good part of what it holds: vsftpd reading at
  /// 1 KB/s kept it closed for up to 234 s after its kernel had taken about 260 KB.
  static constexpr std::uint64_t kMostUnread = 256 * 1024;
  /// The most that a peer sends at once between its pauses, as vsftpd does when it limits its rate.
  static constexpr std::uint64_t kLongestWrite = 64 * 1024;

  /// The longest silence after the last byte of an upload of `size` bytes was acknowledged.
  static std::chrono::milliseconds LongestAnswerWait(std::chrono::milliseconds stall_timeout, std::uint64_t size);

  explicit CurlSession(std::chrono::milliseconds stall_timeout);
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;
  ~CurlSession();

  template <typename Value>
  void Set(CURLoption option, Value value) {
    Check(curl_easy_setopt(easy_.get(), option, value));
  }
  void SetList(CURLoption option, const StringList& lines);
  /// Runs `check` again and again while a transfer is under way. What it throws ends the transfer.
  void Watch(std::function<void()> check) { watch_ = std::move(check); }

  template <typename Value>
  Value Info(CURLINFO info) const {
    Value value{};
    curl_easy_getinfo(easy_.get(), info, &value);
    return value;
  }

  /// Runs a transfer, handling the program's events meanwhile, and answers libcurl's result. Throws NetError when it
  /// stalls or the program is closing, and passes on what `body` or `sink` throw. Either may be absent. After it
  /// throws, the connection is gone.
  CURLcode Perform(UploadBody* body, const Sink& sink);

  /// About the last transfer.
  std::string ErrorText(CURLcode result) const;
  const std::string& last_header() const { return last_header_; }
  /// How much of the body was read since it was last rewound.
  std::uint64_t body_position() const { return body_position_; }

  void Disconnect();
  /// Drops the connection without a goodbye, for one that may be stuck.
  void Abandon();

 private:
  using Clock = std::chrono::steady_clock;
  template <typename Handle, auto Free>
  using Owned = std::unique_ptr<Handle, std::integral_constant<decltype(Free), Free>>;

  static void Check(CURLcode result);
  void InstallCallbacks();
  CURLcode Drive();
  void Attend();
  void CheckProgress(Clock::time_point now);
  /// Bytes received, and sent bytes that the peer has acknowledged.
  std::int64_t BytesDelivered() const;
  /// What the kernel holds to send on all the connections, by an ioctl: all of it, or what it has not sent yet.
  std::int64_t Queued(unsigned long request) const;
  /// Adds what `moved` to what is held, and lets out what kSlowestReader took since the last time.
  void Hold(std::int64_t moved, Clock::time_point now);
  /// How long the transfer may be silent after its last progress.
  std::chrono::milliseconds SilenceAllowed() const;
  /// The most of what is held that lengthens the silence now.
  std::uint64_t HeldThatCounts() const;
  /// One of the connections has a peer that owes an answer, to data or to a probe, and has acknowledged nothing for
  /// the stall time-out.
  bool LinkIsDead() const;
  /// Keepalive probes while `socket` is idle, often enough that a dead peer owes answers to two of them within the
  /// stall time-out.
  void ProbeWhenIdle(curl_socket_t socket) const;
  /// Closes what Perform kept of a failed transfer's sockets, with a reset.
  void CutTransfer();
  /// Closes what Perform kept of the transfer's sockets.
  void EndTransfer();
  /// Exceptions must not pass through libcurl, so a failure of `step` is kept for Perform. Answers true without one.
  template <typename Step>
  bool Guarded(Step step) noexcept;

  static std::size_t OnRead(char* buffer, std::size_t, std::size_t size, void* session);
  static int OnSeek(void* session, curl_off_t offset, int origin);
  static std::size_t OnWrite(char* bytes, std::size_t, std::size_t size, void* session);
  static std::size_t OnHeader(char* line, std::size_t, std::size_t size, void* session);
  static int OnProgress(void* session, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);
  static int OnSocketMade(void* session, curl_socket_t socket, curlsocktype purpose);
  static int OnSocketClosed(void* session, curl_socket_t socket);

  std::chrono::milliseconds stall_timeout_;
  std::array<char, CURL_ERROR_SIZE> error_{};
  std::string last_header_;
  UploadBody* body_ = nullptr;
  std::uint64_t body_position_ = 0;
  const Sink* sink_ = nullptr;
  std::function<void()> watch_;
  std::exception_ptr failure_;

  curl_off_t received_ = 0;
  curl_off_t sent_ = 0;
  std::int64_t delivered_ = 0;
  Clock::time_point last_progress_;
  /// The stretch over which the pace is measured, and what was delivered when it began.
  Clock::time_point stretch_start_;
  std::int64_t stretch_delivered_ = 0;
  /// Bytes that moved faster than kSlowestReader, as it stood at `held_at_`.
  double held_ = 0;
  Clock::time_point held_at_;
  /// As it stood at the last progress.
  double held_at_progress_ = 0;
  bool abandoning_ = false;
  /// The connections' sockets. What the kernel still holds to send after libcurl closes a socket counts too, so
  /// `closed_` keep them, shut for writing, until the transfer ends; and those that libcurl accepted, which it closes
  /// without telling, are copies of its own.
  std::set<curl_socket_t> sockets_;
  std::set<curl_socket_t> closed_;
  std::set<curl_socket_t> accepted_;
  Clock::time_point last_pump_;
  std::optional<Clock::time_point> closing_since_;

  std::map<CURLoption, Owned<curl_slist, &curl_slist_free_all>> lists_;
  Owned<CURL, &curl_easy_cleanup> easy_;
  /// Holds the connection.
  Owned<CURLM, &curl_multi_cleanup> multi_;
};

}  // namespace rvx
