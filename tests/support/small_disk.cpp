#include "support/small_disk.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace rvx::test {

SmallDisk::SmallDisk(std::uint64_t size) {
  const std::string options = fmt::format("size={},mode=0755", size);
  if (mount("rvx-small-disk", path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    throw EOSError("Cannot mount a small disk on " + path().string(), errno);
  }
}

SmallDisk::~SmallDisk() { umount2(path().c_str(), MNT_DETACH); }

std::uint64_t SmallDisk::Free() const {
  struct statvfs disk {};
  if (statvfs(path().c_str(), &disk) != 0) throw EOSError("Cannot measure " + path().string(), errno);
  return std::uint64_t{disk.f_bavail} * disk.f_frsize;
}

void SmallDisk::LeaveFree(std::uint64_t free) {
  const std::filesystem::path ballast = path() / "ballast";
  const int file = open(ballast.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) throw EOSError("Cannot open " + ballast.string(), errno);
  struct stat status {};
  fstat(file, &status);
  // What the disk would have free without the file.
  const std::uint64_t empty = Free() + static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t wanted = empty > free ? empty - free : 0;
  int error = ftruncate(file, 0) == 0 ? 0 : errno;
  if (error == 0 && wanted > 0) error = posix_fallocate(file, 0, static_cast<off_t>(wanted));
  close(file);
  if (error != 0) throw EOSError("Cannot fill " + path().string(), error);
}

}  // namespace rvx::test
