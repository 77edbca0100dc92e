#include "platform/net/download_ceiling.h"

#include <fmt/core.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace rvx {
namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
/// A download writes at most this share of the room that it read before it reads again.
constexpr std::uint64_t kReadings = 16;

/// Whole megabytes, or kilobytes below one megabyte, so that a small disk's figures do not read as none.
std::string SizeText(std::uint64_t bytes) {
  if (bytes >= kMegabyte) return fmt::format("{} MB", bytes / kMegabyte);
  return fmt::format("{} KB", (bytes + 1023) / 1024);
}

}  // namespace

DownloadCeiling::DownloadCeiling(const File& target, std::string what) : target_(target), what_(std::move(what)) {
  Measure();
}

std::uint64_t DownloadCeiling::ReserveOf(std::uint64_t size) {
  // In two parts, which cannot overflow.
  return std::min(kMostKept, size / 100 * kKeptPercent + size % 100 * kKeptPercent / 100);
}

void DownloadCeiling::Tell(std::uint64_t size) {
  told_ = size;
  Measure();
}

void DownloadCeiling::Count(std::uint64_t bytes, bool size_told) {
  if (!size_told && written_ + bytes > kLongestUnsized) {
    throw NetError(fmt::format("The {} is longer than {}, and the server did not tell its size.", what_,
                               SizeText(kLongestUnsized)));
  }
  if (unmeasured_ + bytes > budget_) Measure();
  if (unmeasured_ + bytes > room_) {
    throw NetError(fmt::format("The {} would leave less than {} free on the disk.", what_, SizeText(reserve_)));
  }
  unmeasured_ += bytes;
  written_ += bytes;
}

void DownloadCeiling::Measure() {
  struct statvfs disk {};
  if (fstatvfs(target_.descriptor(), &disk) != 0) {
    throw EOSError("measure the free space for " + target_.path().string(), errno);
  }
  reserve_ = ReserveOf(std::uint64_t{disk.f_blocks} * disk.f_frsize);
  const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
  room_ = free > reserve_ ? free - reserve_ : 0;
  // Other downloads may be writing into the same room, so the rest of it is read ever more often.
  budget_ = std::min(kLongestUnmeasured, room_ / kReadings);
  unmeasured_ = 0;
  if (told_ && *told_ > written_ && *told_ - written_ > room_) {
    throw NetError(fmt::format("The {} needs {}, and the disk has room for {} beside the {} kept free.", what_,
                               SizeText(*told_ - written_), SizeText(room_), SizeText(reserve_)));
  }
}

}  // namespace rvx
