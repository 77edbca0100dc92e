#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/net/net_error.h"

namespace rvx {

/// How much a download may write into its file, so that a server that sends without end cannot fill the disk: never so
/// much that less than kRoomKept stays free on the file's file system, for the site's own work needs room too; and,
/// when the server has not told the size beforehand, no more than kLongestUnsized. One that has told it is held to it
/// by the transport, which reads no further.
class DownloadCeiling {
 public:
  static constexpr std::uint64_t kRoomKept = std::uint64_t{1} << 30;
  static constexpr std::uint64_t kLongestUnsized = std::uint64_t{1} << 30;

  /// Measures the free space of `target`'s file system now.
  explicit DownloadCeiling(const File& target);

  /// Counts what is about to be written. Throws NetError when it would pass the ceiling.
  void Count(std::uint64_t bytes, bool size_told);

 private:
  std::uint64_t room_;
  std::uint64_t written_ = 0;
};

}  // namespace rvx
