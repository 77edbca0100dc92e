#include "platform/net/download_ceiling.h"

#include <fmt/core.h>
#include <sys/statvfs.h>

#include <cerrno>

namespace rvx {

DownloadCeiling::DownloadCeiling(const File& target) {
  struct statvfs disk {};
  if (fstatvfs(target.descriptor(), &disk) != 0)
    throw EOSError("measure the free space for " + target.path().string(), errno);
  const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
  room_ = free > kRoomKept ? free - kRoomKept : 0;
}

void DownloadCeiling::Count(std::uint64_t bytes, bool size_told) {
  written_ += bytes;
  if (!size_told && written_ > kLongestUnsized) {
    throw NetError(
        fmt::format("The download is longer than {} MB, and the server did not tell its size.", kLongestUnsized >> 20));
  }
  if (written_ > room_) {
    throw NetError(fmt::format("The download would leave less than {} MB free on the disk.", kRoomKept >> 20));
  }
}

}  // namespace rvx
