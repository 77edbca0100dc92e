#pragma once

#include <cstdint>
#include <filesystem>

#include "support/temp_folder.h"

namespace rvx::test {

/// A file system of its own size, a tmpfs mounted on a new folder for its lifetime, whose free space is real. Needs
/// root, as the tests have.
class SmallDisk {
 public:
  explicit SmallDisk(std::uint64_t size);
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk();

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return folder_ / name; }

  std::uint64_t Free() const;
  /// Fills the disk with a file of its own until `free` bytes are left, or empties that file so far.
  void LeaveFree(std::uint64_t free);

 private:
  TempFolder folder_;
};

}  // namespace rvx::test
