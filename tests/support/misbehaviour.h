#pragma once

// What the scripted servers do wrong, and the pacing of their sockets.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/recording_dialogs.h"

namespace rvx::test {

/// How a scripted server sends what it answers: a listing, a file, a web reply.
enum class Sending {
  Whole,
  /// Half of it, then nothing until the client hangs up.
  Stalled,
  /// One byte every `Misbehaviour::interval`.
  Trickled,
  /// It never ends.
  Endless,
  /// Half of it, then the end as if it were whole.
  Cut,
  /// All of it, but over FTP not the reply that confirms it.
  Unconfirmed,
};

/// How a scripted server takes an upload.
enum class Taking {
  Whole,
  /// Half of it, then it reads no more.
  Stalled,
  /// `Misbehaviour::rate` bytes a second, through a small receive buffer, as over a slow link.
  Slowly,
  /// All of it, and it keeps it, but the reply that confirms it is lost.
  Unconfirmed,
  /// `Misbehaviour::rate` bytes a second, while the kernel takes at once what its buffer holds, as a server that limits
  /// its own rate.
  Limited,
  /// Nothing for `Misbehaviour::interval`, through a small receive buffer, then all of it.
  Paused,
};

struct Misbehaviour {
  Sending sending = Sending::Whole;
  Taking taking = Taking::Whole;
  std::chrono::milliseconds interval{100};
  /// Bytes a second.
  int rate = 1024;
  /// A deletion is confirmed and not done.
  bool keeps_deleted = false;
  /// FTP: the reply that opens a download names the size.
  bool announces_size = true;
  /// FTP: SIZE is answered.
  bool answers_size = true;
  /// FTP: the size that SIZE and the reply that opens a download tell, in place of the file's.
  std::optional<std::uint64_t> told_size;
  /// A listing is answered so, whatever the folder holds, when not empty: over FTP with this reply, over HTTP with
  /// this body.
  std::string listing_refusal;
  /// HTTP: the text that an upload is answered with, in the service's envelope. Empty: what the service answers.
  std::string upload_answer;
  /// HTTP: the status that a reply has in place of the service's; 0 keeps the service's.
  int status = 0;
  /// FTP: names that a listing shows besides the files, asked for anew by each listing with its folder below
  /// "quarne" ("site02/send"). They are no files: each RETR or SIZE of one is answered 550.
  std::function<std::vector<std::string>(const std::string& folder)> phantoms;
  /// FTP: only the data of the commands whose argument holds this misbehaves; all when empty. HTTP: only the listings
  /// whose request path holds this are refused.
  std::string name_part;
  /// The FTP commands ("NLST", "RETR", "STOR") or web calls ("GetFiles", "DownloadFile", "UploadFile") whose data
  /// or status misbehaves; all when empty.
  std::set<std::string> only;

  bool Applies(const std::string& request) const { return only.empty() || only.contains(request); }
  /// The client's kernel, not the server's, holds what the server has not taken.
  bool small_buffer() const { return taking == Taking::Slowly || taking == Taking::Paused; }
};

/// Repeated in place of the end of a reply that never ends.
inline constexpr std::string_view kFiller = "QUFB";

/// The waits of a scripted server's sessions, which all end when it stops.
class Pacer {
 public:
  Pacer();
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;
  ~Pacer();

  /// Ends every wait, now and later.
  void Stop();
  bool stopped() const;

  /// Waits until `socket` can be read, or the client has hung up. False when stopped or after `timeout`.
  bool WaitReadable(int socket, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1)) const;
  /// Sends as `how` says; an endless reply repeats `filler` after `bytes`. Answers whether the client got all of it
  /// and may be told so.
  bool Send(int socket, std::string_view bytes, const Misbehaviour& how, std::string_view filler = kFiller) const;
  /// Reads `length` bytes, or until the client ends its side when no length is given, as `how` says. Nothing when the
  /// client hung up first or the server stopped reading.
  std::optional<std::string> Take(int socket, const Misbehaviour& how, std::optional<std::size_t> length) const;

 private:
  bool Wait(int socket, short events, std::chrono::milliseconds timeout) const;

  int stop_;
};

/// A loopback port whose clients are served each on a thread of its own, under a cue that may change at any time.
/// Destroying it hangs up on every client.
class ScriptedPort {
 public:
  /// `serve` gets each client's socket, which is closed after it. The port is on `address`.
  explicit ScriptedPort(std::function<void(int client)> serve, const std::string& address = "127.0.0.1");
  ScriptedPort(const ScriptedPort&) = delete;
  ScriptedPort& operator=(const ScriptedPort&) = delete;
  ~ScriptedPort();

  int port() const { return port_; }
  const Pacer& pacer() const { return pacer_; }

  void Misbehave(const Misbehaviour& how);
  /// The cue for a request, which is counted. The data of a request that the cue does not name is whole.
  Misbehaviour Current(const std::string& request);
  int Count(const std::string& request) const;

  /// Shuts `socket` down with the port, unless Untrack came first.
  int Track(int socket);
  void Untrack(int socket);

 private:
  void Accept();

  std::function<void(int)> serve_;
  Pacer pacer_;
  mutable std::mutex mutex_;
  Misbehaviour how_;
  std::map<std::string, int> counts_;
  std::set<int> sockets_;
  int listener_;
  int port_;
  std::list<std::thread> sessions_;
  std::thread thread_;
};

/// A socket that listens on a free port of `address`, and its port.
std::pair<int, int> ListenOn(const std::string& address, bool small_receive_buffer = false);
inline std::pair<int, int> ListenOnLoopback(bool small_receive_buffer = false) {
  return ListenOn("127.0.0.1", small_receive_buffer);
}
/// Sends all of `bytes`; false when the client hung up.
bool SendAll(int socket, std::string_view bytes);
/// Gives the sockets that are made after it a receive buffer that a slow reader empties at its pace.
void SetSmallReceiveBuffer(int socket);

/// Stands in for the main loop, and closes the program once a test has run longer or held more memory than it allows,
/// so that a test of a transfer that would never end does end.
class Bounds : public RecordingDialogs {
 public:
  Bounds(std::chrono::milliseconds time, std::uint64_t memory);
  void ProcessMessages() override;
  /// The program was closed.
  bool exceeded() const { return terminated; }

  /// Also closes the program once the files under `folder` hold more than `most` bytes.
  void WatchDisk(std::filesystem::path folder, std::uint64_t most);
  /// The most that they held, as far as it was seen.
  std::uint64_t peak_disk() const { return peak_disk_; }

 private:
  std::chrono::steady_clock::time_point end_;
  std::uint64_t memory_;
  std::filesystem::path disk_folder_;
  std::uint64_t disk_ = 0;
  std::uint64_t peak_disk_ = 0;
};

inline constexpr std::uint64_t kMegabyte = 1024 * 1024;

/// What AddressSanitizer holds back of freed memory, so as to catch a late use of it. A bound on memory allows for it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::uint64_t kHeldBack = 256 * kMegabyte;
#else
inline constexpr std::uint64_t kHeldBack = 0;
#endif

/// The most memory that this process has held since the last ResetPeakMemory, beyond what it held then: a sanitizer's
/// own memory is not the program's.
std::uint64_t PeakMemory();
void ResetPeakMemory();
/// What the program's allocations hold now, without what the allocator or a sanitizer keeps back: what a test that
/// looks for memory kept from one cycle to the next compares.
std::uint64_t HeapInUse();

}  // namespace rvx::test
