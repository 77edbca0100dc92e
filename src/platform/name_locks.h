#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace rvx {

/// Locks on names, shared by all who use the same lock file, in this process or another. They end with their holder,
/// however it ends, and leave nothing behind but that one empty file.
class NameLocks {
 public:
  /// Released when it is destroyed, which must be before its NameLocks is.
  class Lock {
   public:
    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&&) = delete;
    ~Lock();

   private:
    friend class NameLocks;
    Lock(int descriptor, std::int64_t offset) : descriptor_(descriptor), offset_(offset) {}

    int descriptor_;
    std::int64_t offset_;
  };

  /// The file and its folder are created when first needed.
  explicit NameLocks(fs::path file) : path_(std::move(file)) {}

  const fs::path& path() const { return path_; }

  /// Nothing when another NameLocks holds the name. Never waits. Throws EOSError when the file cannot be used.
  std::optional<Lock> TryLock(std::string_view name);
  /// Waits until no other NameLocks holds the name. Throws EOSError when the file cannot be used.
  Lock WaitFor(std::string_view name);

 private:
  int Descriptor();

  fs::path path_;
  std::optional<File> file_;
};

}  // namespace rvx
