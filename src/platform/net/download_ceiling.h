#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/net/net_error.h"

namespace rvx {

/// How much a download, or the decoded copy of one, may write into its file, so that a server that sends without end
/// or a packet that decodes to more than it is cannot fill the disk: never so much that less than the reserve stays
/// free on the file's file system, for the site's own work needs room too; and, when the server has not told the size
/// beforehand, no more than kLongestUnsized. A told size is held to by the transport, which reads no further.
///
/// The reserve is in proportion to the file system: the smaller of kMostKept and kKeptPercent of its size. The free
/// space is read anew as the file grows, since other downloads may fill the same disk meanwhile: after a sixteenth of
/// the room that the last reading found, and after kLongestUnmeasured at the latest. So downloads at once that keep
/// going stay within the reserve but for the pieces on their way, and one that has waited long since its last reading
/// can take no more than kLongestUnmeasured of it.
class DownloadCeiling {
 public:
  static constexpr std::uint64_t kMostKept = std::uint64_t{1} << 30;
  static constexpr std::uint64_t kKeptPercent = 5;
  static constexpr std::uint64_t kLongestUnsized = std::uint64_t{1} << 30;
  static constexpr std::uint64_t kLongestUnmeasured = std::uint64_t{16} << 20;

  /// Measures the file system of `target`, which must outlive it. `what` names the file in messages.
  explicit DownloadCeiling(const File& target, std::string what = "download");

  /// What the file system of a file of `size` bytes keeps free.
  static std::uint64_t ReserveOf(std::uint64_t size);

  /// The whole size of the file, as the server or the file's own header tells it. It counts against the room there is
  /// now, and again at each reading of the free space: throws NetError once the rest of it would not fit.
  void Tell(std::uint64_t size);
  /// Counts what is about to be written. Throws NetError when it would pass the ceiling.
  void Count(std::uint64_t bytes, bool size_told);

 private:
  void Measure();

  const File& target_;
  std::string what_;
  std::optional<std::uint64_t> told_;
  std::uint64_t reserve_ = 0;
  /// What the last reading of the free space left for this file.
  std::uint64_t room_ = 0;
  /// What may be written before the next reading.
  std::uint64_t budget_ = 0;
  std::uint64_t unmeasured_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace rvx
