#include "platform/net/curl_session.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/desktop.h"
#include "platform/net/net_error.h"

namespace rvx {
namespace {

constexpr std::chrono::milliseconds kPumpInterval{20};
/// When the program closes, a transfer that is about to end may still do so.
constexpr std::chrono::seconds kClosingGrace{1};
constexpr long kBufferSize = 256 * 1024;

CURL* NewEasyHandle() {
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* handle = started == CURLE_OK ? curl_easy_init() : nullptr;
  if (handle == nullptr) throw NetError("Cannot start the network library");
  return handle;
}

void CheckMulti(CURLMcode result) {
  if (result != CURLM_OK) throw NetError(curl_multi_strerror(result));
}

CurlSession& SessionOf(void* pointer) { return *static_cast<CurlSession*>(pointer); }

/// The next close sends a reset and drops what the kernel still holds to send, where a shutdown would send it and then
/// a clean end.
void ResetOnClose(curl_socket_t socket) {
  const linger at_once{.l_onoff = 1, .l_linger = 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
}

NetError NoProgress(std::chrono::milliseconds silence) {
  return NetError(fmt::format("The transfer made no progress for {} ms.", silence.count()));
}

}  // namespace

CurlSession::CurlSession(std::chrono::milliseconds stall_timeout)
    : stall_timeout_(stall_timeout), easy_(NewEasyHandle()) {
  Set(CURLOPT_ERRORBUFFER, error_.data());
  Set(CURLOPT_NOSIGNAL, 1L);
  Set(CURLOPT_PROXY, "");
  Set(CURLOPT_BUFFERSIZE, kBufferSize);
  InstallCallbacks();
}

CurlSession::~CurlSession() {
  Disconnect();
  EndTransfer();
}

void CurlSession::InstallCallbacks() {
  Set(CURLOPT_READFUNCTION, &OnRead);
  Set(CURLOPT_SEEKFUNCTION, &OnSeek);
  Set(CURLOPT_WRITEFUNCTION, &OnWrite);
  Set(CURLOPT_HEADERFUNCTION, &OnHeader);
  Set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
  Set(CURLOPT_NOPROGRESS, 0L);
  Set(CURLOPT_SOCKOPTFUNCTION, &OnSocketMade);
  Set(CURLOPT_CLOSESOCKETFUNCTION, &OnSocketClosed);
  for (CURLoption data : {CURLOPT_READDATA, CURLOPT_SEEKDATA, CURLOPT_WRITEDATA, CURLOPT_HEADERDATA,
                          CURLOPT_XFERINFODATA, CURLOPT_SOCKOPTDATA, CURLOPT_CLOSESOCKETDATA}) {
    Set(data, this);
  }
}

void CurlSession::Check(CURLcode result) {
  if (result != CURLE_OK) throw NetError(curl_easy_strerror(result));
}

void CurlSession::SetList(CURLoption option, const StringList& lines) {
  curl_slist* list = nullptr;
  for (const std::string& line : lines) list = curl_slist_append(list, line.c_str());
  lists_[option].reset(list);
  Set(option, list);
}

CURLcode CurlSession::Perform(UploadBody* body, const Sink& sink) {
  body_ = body;
  body_position_ = 0;
  sink_ = &sink;
  error_[0] = '\0';
  last_header_.clear();
  received_ = sent_ = 0;
  delivered_ = stretch_delivered_ = BytesDelivered();
  held_ = held_at_progress_ = 0;
  last_progress_ = stretch_start_ = held_at_ = Clock::now();
  Attend();

  if (!multi_) multi_.reset(curl_multi_init());
  // The last transfer was left in place, because only then can Disconnect ask for its socket.
  curl_multi_remove_handle(multi_.get(), easy_.get());
  CheckMulti(curl_multi_add_handle(multi_.get(), easy_.get()));
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  const bool done = Guarded([&] { result = Drive(); });
  if (done && result == CURLE_OK) {
    EndTransfer();
    return result;
  }
  CutTransfer();
  if (done) return result;
  Abandon();
  std::rethrow_exception(std::exchange(failure_, nullptr));
}

CURLcode CurlSession::Drive() {
  // libcurl 7.88 sometimes waits on no socket at all while it has work to do on a reused FTP connection. A wait that
  // starts at nothing and grows while nothing happens gets past that without spinning.
  const int longest_wait = kPumpInterval.count();
  for (int wait = 0, running = 1;;) {
    CheckMulti(curl_multi_perform(multi_.get(), &running));
    if (running == 0) break;
    Attend();
    if (watch_) watch_();
    int ready = 0;
    CheckMulti(curl_multi_poll(multi_.get(), nullptr, 0, wait, &ready));
    wait = ready > 0 ? 0 : std::clamp(wait * 2, 1, longest_wait);
  }
  int queued = 0;
  const CURLMsg* done = curl_multi_info_read(multi_.get(), &queued);
  return done != nullptr ? done->data.result : CURLE_FAILED_INIT;
}

void CurlSession::Attend() {
  const Clock::time_point now = Clock::now();
  if (stall_timeout_.count() > 0) CheckProgress(now);
  if (now - last_pump_ >= kPumpInterval) {
    CurrentEventPump().ProcessMessages();
    last_pump_ = Clock::now();
    // The time that an event handler took is not the server's delay.
    last_progress_ += last_pump_ - now;
    stretch_start_ += last_pump_ - now;
  }
  if (!CurrentEventPump().Terminated()) return;
  if (!closing_since_) closing_since_ = now;
  if (now - *closing_since_ > kClosingGrace) throw NetError("The transfer was stopped because the program is closing.");
}

std::chrono::milliseconds CurlSession::LongestAnswerWait(std::chrono::milliseconds stall_timeout, std::uint64_t size) {
  return stall_timeout + std::chrono::milliseconds(std::min(size, kMostHeld) * 1000 / kSlowestReader);
}

void CurlSession::CheckProgress(Clock::time_point now) {
  const std::int64_t delivered = BytesDelivered();
  const std::int64_t moved = delivered - std::exchange(delivered_, delivered);
  Hold(moved, now);
  if (moved != 0) {
    last_progress_ = now;
    held_at_progress_ = held_;
  }
  const auto silence = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_progress_);
  if (silence > stall_timeout_ && silence > SilenceAllowed()) throw NoProgress(silence);
  if (now - stretch_start_ <= stall_timeout_) return;
  // While something is held the pace has been well above the slowest that counts.
  if (held_ > 0) {
    stretch_start_ = now;
    stretch_delivered_ = delivered;
    return;
  }
  if (delivered == stretch_delivered_) {
    throw NoProgress(std::chrono::duration_cast<std::chrono::milliseconds>(now - stretch_start_));
  }
  if (delivered - stretch_delivered_ < kSlowestTransfer * stall_timeout_.count() / 1000) {
    throw NetError(fmt::format("The transfer moved fewer than {} bytes a second for {} ms.", kSlowestTransfer,
                               stall_timeout_.count()));
  }
  stretch_start_ = now;
  stretch_delivered_ = delivered;
}

std::int64_t CurlSession::BytesDelivered() const { return received_ + sent_ - Queued(SIOCOUTQ); }

std::int64_t CurlSession::Queued(unsigned long request) const {
  std::int64_t queued = 0;
  for (const std::set<curl_socket_t>* sockets : {&sockets_, &closed_, &accepted_}) {
    for (const curl_socket_t socket : *sockets) {
      int count = 0;
      if (ioctl(socket, request, &count) == 0) queued += count;
    }
  }
  return queued;
}

void CurlSession::Hold(std::int64_t moved, Clock::time_point now) {
  const double drained = std::chrono::duration<double>(now - held_at_).count() * kSlowestReader;
  // Bounded, or a fast start would excuse a trickle for days after it.
  held_ = std::clamp(held_ + static_cast<double>(std::max<std::int64_t>(moved, 0)) - drained, 0.0,
                     static_cast<double>(kMostHeld));
  held_at_ = now;
}

std::chrono::milliseconds CurlSession::SilenceAllowed() const {
  if (LinkIsDead()) return stall_timeout_;
  const double held = std::min(held_at_progress_, static_cast<double>(HeldThatCounts()));
  return stall_timeout_ + std::chrono::milliseconds(static_cast<std::int64_t>(held * 1000 / kSlowestReader));
}

std::uint64_t CurlSession::HeldThatCounts() const {
  if (Queued(SIOCOUTQNSD) > 0) return kMostUnread;
  const bool upload_taken = body_ != nullptr && body_position_ == body_->Size() && received_ == 0;
  return upload_taken ? kMostHeld : kLongestWrite;
}

bool CurlSession::LinkIsDead() const {
  for (const std::set<curl_socket_t>* sockets : {&sockets_, &closed_, &accepted_}) {
    for (const curl_socket_t socket : *sockets) {
      tcp_info info{};
      socklen_t size = sizeof info;
      if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) continue;
      // A live peer acknowledges what it got, and answers a probe even with its window closed.
      const bool owed = info.tcpi_unacked > 0 || info.tcpi_probes >= 2;
      if (owed && info.tcpi_last_ack_recv >= static_cast<std::uint32_t>(stall_timeout_.count())) return true;
    }
  }
  return false;
}

void CurlSession::ProbeWhenIdle(curl_socket_t socket) const {
  if (stall_timeout_.count() <= 0) return;
  const int on = 1;
  const int interval = std::max<int>(1, static_cast<int>(stall_timeout_.count() / 4000));
  setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &interval, sizeof interval);
  setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
}

std::string CurlSession::ErrorText(CURLcode result) const {
  return error_[0] != '\0' ? Trim(error_.data()) : curl_easy_strerror(result);
}

void CurlSession::Disconnect() {
  if (!multi_) return;
  // libcurl says goodbye to an FTP server and blocks until it answers. This makes it read the end at once.
  const auto socket = Info<curl_socket_t>(CURLINFO_ACTIVESOCKET);
  if (socket > 0) shutdown(socket, SHUT_RD);
  curl_multi_remove_handle(multi_.get(), easy_.get());
  multi_.reset();
}

void CurlSession::EndTransfer() {
  for (std::set<curl_socket_t>* sockets : {&closed_, &accepted_}) {
    for (const curl_socket_t socket : *sockets) close(socket);
    sockets->clear();
  }
}

void CurlSession::CutTransfer() {
  for (const std::set<curl_socket_t>* sockets : {&closed_, &accepted_}) {
    for (const curl_socket_t socket : *sockets) ResetOnClose(socket);
  }
  EndTransfer();
}

void CurlSession::Abandon() {
  // A peer that sees a clean end takes what it got for a whole upload, so an FTP data connection is never shut for
  // writing; the main one is, and an HTTP body cut there falls short of its announced length. Without a way to read,
  // libcurl's goodbye fails at once.
  abandoning_ = true;
  const auto control = Info<curl_socket_t>(CURLINFO_ACTIVESOCKET);
  for (const curl_socket_t socket : sockets_) {
    ResetOnClose(socket);
    shutdown(socket, socket == control ? SHUT_RDWR : SHUT_RD);
  }
  CutTransfer();
  if (multi_) {
    curl_multi_remove_handle(multi_.get(), easy_.get());
    multi_.reset();
  }
  abandoning_ = false;
}

template <typename Step>
bool CurlSession::Guarded(Step step) noexcept {
  try {
    if (!failure_) step();
  } catch (...) {
    if (!failure_) failure_ = std::current_exception();
  }
  return !failure_;
}

std::size_t CurlSession::OnRead(char* buffer, std::size_t, std::size_t size, void* session) {
  CurlSession& self = SessionOf(session);
  std::size_t count = 0;
  if (self.body_ != nullptr && !self.Guarded([&] { count = self.body_->Read({buffer, size}); })) {
    return CURL_READFUNC_ABORT;
  }
  self.body_position_ += count;
  return count;
}

int CurlSession::OnSeek(void* session, curl_off_t offset, int origin) {
  CurlSession& self = SessionOf(session);
  if (self.body_ == nullptr || offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_FAIL;
  self.body_position_ = 0;
  return self.Guarded([&] { self.body_->Rewind(); }) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

std::size_t CurlSession::OnWrite(char* bytes, std::size_t, std::size_t size, void* session) {
  CurlSession& self = SessionOf(session);
  if (!*self.sink_) return size;
  return self.Guarded([&] { (*self.sink_)({bytes, size}); }) ? size : CURL_WRITEFUNC_ERROR;
}

std::size_t CurlSession::OnHeader(char* line, std::size_t, std::size_t size, void* session) {
  CurlSession& self = SessionOf(session);
  self.last_progress_ = Clock::now();
  self.Guarded([&] { self.last_header_ = TrimView({line, size}); });
  return size;
}

int CurlSession::OnProgress(void* session, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  CurlSession& self = SessionOf(session);
  self.received_ = received;
  self.sent_ = sent;
  // libcurl has closed its copy of an accepted data connection once the body is sent, and the server waits for the end.
  if (self.body_ != nullptr && static_cast<std::uint64_t>(sent) == self.body_->Size()) {
    for (const curl_socket_t socket : self.accepted_) shutdown(socket, SHUT_WR);
  }
  // This is all that we hear from libcurl while it blocks for the closing reply of an FTP transfer.
  return self.Guarded([&] { self.Attend(); }) ? 0 : 1;
}

int CurlSession::OnSocketMade(void* session, curl_socket_t socket, curlsocktype purpose) {
  CurlSession& self = SessionOf(session);
  self.ProbeWhenIdle(socket);
  if (purpose != CURLSOCKTYPE_ACCEPT) {
    self.sockets_.insert(socket);
  } else if (const int copy = fcntl(socket, F_DUPFD_CLOEXEC, 0); copy >= 0) {
    self.accepted_.insert(copy);
  }
  return CURL_SOCKOPT_OK;
}

int CurlSession::OnSocketClosed(void* session, curl_socket_t socket) {
  CurlSession& self = SessionOf(session);
  self.sockets_.erase(socket);
  if (self.abandoning_) return close(socket);
  // The peer sees the end as after a close.
  shutdown(socket, SHUT_WR);
  self.closed_.insert(socket);
  return 0;
}

}  // namespace rvx
