#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <csignal>

#include "platform/error.h"

namespace rvx {
namespace {

[[noreturn]] void Refuse(const fs::path& path, int code) {
  throw EOSError("Cannot open file \"" + path.string() + "\"", code);
}

/// Opening a pipe would wait for its writer, and a device has no end.
const fs::path& RequireRegularFile(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) Refuse(path, errno);
  if (!S_ISREG(status.st_mode)) Refuse(path, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  return path;
}

std::chrono::nanoseconds ModifiedTime(const struct stat& status) {
  return std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
}

/// These answer "try again" to a lease whenever their server has not delegated the file, even if nobody has it open.
bool IsOnNetworkDrive(int descriptor) {
  struct statfs system {};
  if (fstatfs(descriptor, &system) != 0) return false;
  const auto type = static_cast<std::uint32_t>(system.f_type);
  return type == NFS_SUPER_MAGIC || type == CIFS_SUPER_MAGIC || type == SMB2_SUPER_MAGIC;
}

enum class Lease { Held, OpenElsewhere, Unavailable };

Lease TakeLease(int descriptor) {
  // The kernel signals a holder whose lease is wanted. The default, SIGIO, would end the process; SIGURG is ignored.
  if (fcntl(descriptor, F_SETSIG, SIGURG) != 0) return Lease::Unavailable;
  if (fcntl(descriptor, F_SETLEASE, F_WRLCK) != 0) {
    return errno == EAGAIN && !IsOnNetworkDrive(descriptor) ? Lease::OpenElsewhere : Lease::Unavailable;
  }
  // Only a write lease proves that nobody has the file open. From here on, readers need not wait.
  return fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0 ? Lease::Held : Lease::OpenElsewhere;
}

/// A time far in the future comes from a wrong clock, and must not hold the file back until that day.
bool HasSettled(std::chrono::nanoseconds modified) {
  return std::chrono::abs(std::chrono::system_clock::now().time_since_epoch() - modified) >= ExclusiveFile::kSettleTime;
}

}  // namespace

ExclusiveFile::ExclusiveFile(const fs::path& path) : file_(RequireRegularFile(path), File::Mode::Read) {
  const int descriptor = file_.descriptor();
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) Refuse(path, EBUSY);
  const Lease lease = TakeLease(descriptor);
  leased_ = lease == Lease::Held;

  struct stat status {};
  if (fstat(descriptor, &status) != 0) Refuse(path, errno);
  // Whoever held the lock before us may have finished with the file and deleted it.
  if (status.st_nlink == 0) Refuse(path, ENOENT);
  size_ = status.st_size;
  modified_ = ModifiedTime(status);
  if (lease == Lease::OpenElsewhere || (!leased_ && !HasSettled(modified_))) Refuse(path, EBUSY);
}

bool ExclusiveFile::Disturbed() const {
  if (leased_ && fcntl(file_.descriptor(), F_GETLEASE) != F_RDLCK) return true;
  struct stat opened {};
  struct stat named {};
  if (fstat(file_.descriptor(), &opened) != 0 || stat(file_.path().c_str(), &named) != 0) return true;
  return named.st_dev != opened.st_dev || named.st_ino != opened.st_ino ||
         static_cast<std::uint64_t>(opened.st_size) != size_ || ModifiedTime(opened) != modified_;
}

}  // namespace rvx
