#include "platform/name_locks.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/error.h"

namespace rvx {
namespace {

/// The byte of the file that stands for a name, by FNV-1a: unlike std::hash it is the same in every build. Two names
/// that share a byte only wait for each other.
std::int64_t OffsetOf(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325;
  for (const unsigned char c : name) hash = (hash ^ c) * 0x100000001B3;
  return static_cast<std::int64_t>(hash >> 2);
}

bool SetLock(int descriptor, std::int64_t offset, short type, int command = F_OFD_SETLK) {
  struct flock range {
    .l_type = type, .l_whence = SEEK_SET, .l_start = offset, .l_len = 1
  };
  return fcntl(descriptor, command, &range) == 0;
}

}  // namespace

NameLocks::Lock::Lock(Lock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), offset_(other.offset_) {}

NameLocks::Lock::~Lock() {
  if (descriptor_ >= 0) SetLock(descriptor_, offset_, F_UNLCK);
}

int NameLocks::Descriptor() {
  if (!file_) {
    ForceDirectories(path_.parent_path());
    file_.emplace(path_, File::Mode::Append);
  }
  return file_->descriptor();
}

std::optional<NameLocks::Lock> NameLocks::TryLock(std::string_view name) {
  const int descriptor = Descriptor();
  const std::int64_t offset = OffsetOf(name);
  if (SetLock(descriptor, offset, F_WRLCK)) return Lock(descriptor, offset);
  if (errno == EAGAIN || errno == EACCES) return std::nullopt;
  throw EOSError("Cannot lock \"" + path_.string() + "\"", errno);
}

NameLocks::Lock NameLocks::WaitFor(std::string_view name) {
  const int descriptor = Descriptor();
  const std::int64_t offset = OffsetOf(name);
  while (!SetLock(descriptor, offset, F_WRLCK, F_OFD_SETLKW)) {
    if (errno != EINTR) throw EOSError("Cannot lock \"" + path_.string() + "\"", errno);
  }
  return Lock(descriptor, offset);
}

}  // namespace rvx
