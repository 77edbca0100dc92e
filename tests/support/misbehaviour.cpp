#include "support/misbehaviour.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count, whose header this compiler does not ship.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace rvx::test {
namespace {

using std::chrono::milliseconds;

/// How often a slow reader takes its share.
constexpr milliseconds kSlowStep{50};
/// The kernel makes more of these, but the small one still keeps a sender's bytes in the sender's kernel.
constexpr int kSmallReceiveBuffer = 2048;
constexpr int kLargeReceiveBuffer = 4 << 20;

}  // namespace

Pacer::Pacer() : stop_(eventfd(0, EFD_CLOEXEC)) {}

Pacer::~Pacer() { close(stop_); }

void Pacer::Stop() { eventfd_write(stop_, 1); }

bool Pacer::stopped() const {
  pollfd stop{.fd = stop_, .events = POLLIN};
  return poll(&stop, 1, 0) > 0;
}

bool Pacer::Wait(int socket, short events, milliseconds timeout) const {
  std::array<pollfd, 2> fds{{{.fd = stop_, .events = POLLIN}, {.fd = socket, .events = events}}};
  const int count = poll(fds.data(), socket >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
  return count > 0 && fds[0].revents == 0 && fds[1].revents != 0;
}

bool Pacer::WaitReadable(int socket, milliseconds timeout) const { return Wait(socket, POLLIN, timeout); }

bool Pacer::Send(int socket, std::string_view bytes, const Misbehaviour& how, std::string_view filler) const {
  const std::string_view half = bytes.substr(0, bytes.size() / 2);
  switch (how.sending) {
    case Sending::Whole:
      return SendAll(socket, bytes);
    case Sending::Cut:
      return SendAll(socket, half);
    case Sending::Unconfirmed:
      SendAll(socket, bytes);
      return false;
    case Sending::Stalled:
      SendAll(socket, half);
      // Whatever the client still sends is read, so that only its hanging up ends this.
      for (std::array<char, 4096> buffer; WaitReadable(socket) && read(socket, buffer.data(), buffer.size()) > 0;) {
      }
      return false;
    case Sending::Trickled:
      for (const char byte : bytes) {
        if (!SendAll(socket, {&byte, 1})) return false;
        Wait(-1, 0, how.interval);
        if (stopped()) return false;
      }
      return true;
    case Sending::Endless: {
      std::string more;
      while (more.size() < 64 * 1024) more += filler;
      for (bool sent = SendAll(socket, bytes); sent && !stopped();) sent = SendAll(socket, more);
      return false;
    }
  }
  return false;
}

std::optional<std::string> Pacer::Take(int socket, const Misbehaviour& how, std::optional<std::size_t> length) const {
  std::string taken;
  const std::size_t wanted = length.value_or(SIZE_MAX);
  const bool paced = how.taking == Taking::Slowly || how.taking == Taking::Limited;
  const std::size_t step =
      paced ? std::max<std::size_t>(1, how.rate * kSlowStep.count() / 1000) : std::size_t{64} * 1024;
  const std::size_t stall_at = how.taking == Taking::Stalled ? length.value_or(0) / 2 : SIZE_MAX;
  std::string buffer(step, '\0');
  if (how.taking == Taking::Paused) Wait(-1, 0, how.interval);
  while (taken.size() < wanted) {
    if (taken.size() >= stall_at) {
      Wait(-1, 0, milliseconds(-1));
      return std::nullopt;
    }
    if (!WaitReadable(socket)) return std::nullopt;
    const ssize_t count = read(socket, buffer.data(), std::min(step, std::min(wanted, stall_at) - taken.size()));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    taken.append(buffer.data(), count);
    if (paced) Wait(-1, 0, kSlowStep);
  }
  if (length && taken.size() != *length) return std::nullopt;
  return taken;
}

ScriptedPort::ScriptedPort(std::function<void(int client)> serve, const std::string& address)
    : serve_(std::move(serve)) {
  std::tie(listener_, port_) = ListenOn(address);
  thread_ = std::thread([this] { Accept(); });
}

ScriptedPort::~ScriptedPort() {
  pacer_.Stop();
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  {
    const std::scoped_lock lock(mutex_);
    for (const int socket : sockets_) shutdown(socket, SHUT_RDWR);
  }
  for (std::thread& session : sessions_) session.join();
  close(listener_);
}

void ScriptedPort::Accept() {
  // The sessions' threads inherit this, so a client that hangs up raises no SIGPIPE.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  while (pacer_.WaitReadable(listener_)) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    sessions_.emplace_back([this, client = Track(client)] {
      serve_(client);
      Untrack(client);
      close(client);
    });
  }
}

void ScriptedPort::Misbehave(const Misbehaviour& how) {
  const std::scoped_lock lock(mutex_);
  how_ = how;
  // Connections take their buffer from here.
  const int size = how.small_buffer() ? kSmallReceiveBuffer : kLargeReceiveBuffer;
  setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

Misbehaviour ScriptedPort::Current(const std::string& request) {
  const std::scoped_lock lock(mutex_);
  ++counts_[request];
  Misbehaviour how = how_;
  if (!how.Applies(request)) {
    how.sending = Sending::Whole;
    how.taking = Taking::Whole;
    how.status = 0;
  }
  return how;
}

int ScriptedPort::Count(const std::string& request) const {
  const std::scoped_lock lock(mutex_);
  const auto count = counts_.find(request);
  return count != counts_.end() ? count->second : 0;
}

int ScriptedPort::Track(int socket) {
  const std::scoped_lock lock(mutex_);
  sockets_.insert(socket);
  return socket;
}

void ScriptedPort::Untrack(int socket) {
  const std::scoped_lock lock(mutex_);
  sockets_.erase(socket);
}

std::pair<int, int> ListenOn(const std::string& host, bool small_receive_buffer) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (small_receive_buffer) SetSmallReceiveBuffer(socket);
  sockaddr_in address{.sin_family = AF_INET};
  EXPECT_EQ(inet_pton(AF_INET, host.c_str(), &address.sin_addr), 1) << host;
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  EXPECT_TRUE(bind(socket, generic, size) == 0 && listen(socket, 64) == 0 && getsockname(socket, generic, &size) == 0);
  return {socket, ntohs(address.sin_port)};
}

bool SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    bytes.remove_prefix(count);
  }
  return true;
}

void SetSmallReceiveBuffer(int socket) {
  const int size = kSmallReceiveBuffer;
  setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

Bounds::Bounds(std::chrono::milliseconds time, std::uint64_t memory)
    : end_(std::chrono::steady_clock::now() + time), memory_(memory) {}

void Bounds::ProcessMessages() {
  if (std::chrono::steady_clock::now() > end_ || PeakMemory() > memory_) terminated = true;
  if (disk_folder_.empty()) return;
  std::uint64_t held = 0;
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(disk_folder_, error);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (entry->is_regular_file(error)) held += entry->file_size(error);
  }
  peak_disk_ = std::max(peak_disk_, held);
  if (held > disk_) terminated = true;
}

void Bounds::WatchDisk(std::filesystem::path folder, std::uint64_t most) {
  disk_folder_ = std::move(folder);
  disk_ = most;
}

namespace {

std::uint64_t held_at_reset = 0;

std::uint64_t StatusFigure(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name)) return std::stoull(line.substr(name.size())) * 1024;
  }
  return 0;
}

}  // namespace

std::uint64_t PeakMemory() {
  const std::uint64_t peak = StatusFigure("VmHWM:");
  return peak > held_at_reset ? peak - held_at_reset : 0;
}

void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
  held_at_reset = StatusFigure("VmRSS:");
}

std::uint64_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace rvx::test
