#pragma once

#include <filesystem>

namespace rvx::test {

/// A new empty folder, removed with its owner.
class TempFolder {
 public:
  TempFolder();
  /// In `parent` rather than in the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& parent);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// A TempFolder that is the current directory for its lifetime.
class WorkingFolder : public TempFolder {
 public:
  WorkingFolder();
  ~WorkingFolder();

 private:
  std::filesystem::path previous_;
};

}  // namespace rvx::test
