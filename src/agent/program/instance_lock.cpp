#include "agent/program/instance_lock.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/error.h"
#include "platform/files.h"

namespace rvx {
namespace {

fs::path LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && access(runtime, W_OK) == 0) return runtime;

  // Anyone can make a folder of this name first, and could then keep the agent from ever starting alone.
  fs::path folder = fs::temp_directory_path() / fmt::format("rvx-{}", geteuid());
  mkdir(folder.c_str(), 0700);
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
      (status.st_mode & 077) != 0) {
    throw Exception(fmt::format("\"{}\" is not a private folder. Remove it, or set XDG_RUNTIME_DIR.", folder.string()));
  }
  return folder;
}

int OpenLockFile() {
  const fs::path file = LockFolder() / "RVX.lock";
  const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) throw EOSError(fmt::format("Cannot open file \"{}\"", file.string()), errno);
  return descriptor;
}

}  // namespace

InstanceLock::InstanceLock() : descriptor_(OpenLockFile()), is_first_(flock(descriptor_, LOCK_EX | LOCK_NB) == 0) {
  // Shared from here on, so that each of several multi-site copies counts for as long as it runs.
  flock(descriptor_, LOCK_SH);
}

InstanceLock::~InstanceLock() { close(descriptor_); }

}  // namespace rvx
