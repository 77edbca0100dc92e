#include "support/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/error.h"

namespace rvx::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path()) {}

TempFolder::TempFolder(const fs::path& parent) {
  std::string pattern = parent / "rvx-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw EOSError("Cannot create " + pattern, errno);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

WorkingFolder::WorkingFolder() : previous_(fs::current_path()) { fs::current_path(path()); }

WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace rvx::test
