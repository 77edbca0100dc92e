#pragma once

// Files that a writer leaves in a shared folder when it is killed while it writes, such as unfinished replacements and
// scratch files. Each writer registers while it may write there, with the leftovers that it finds at that moment. A
// leftover goes once every live writer found it so: it was begun before any of them, so its own writer is gone. No
// clock decides, for a clock can jump.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/strings.h"

namespace rvx {

/// The files that a writer of a folder leaves there when it is killed: those whose names match one of `masks` and,
/// where it is given, `is_own`, for masks that a file of someone else's could match as well.
struct LeftoverNames {
  StringList masks;
  std::function<bool(std::string_view name)> is_own = {};
};

/// A registration as a writer of a folder, in this process or another, which ends with its owner however that ends.
/// The registrations of `folder` are kept beside it, in the folder of its name followed by ".writers".
class FolderWriter {
 public:
  /// Registers, then removes the leftovers. Throws EOSError when the registration cannot be made.
  FolderWriter(fs::path folder, const LeftoverNames& names);
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;
  ~FolderWriter();

  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
  fs::path mark_;
  std::optional<File> file_;
};

/// Registers its owner as a writer of the folder that it names last (see FolderWriter). Never throws: a folder where no
/// registration can be made is written without one.
class FolderWriting {
 public:
  explicit FolderWriting(LeftoverNames names) : names_(std::move(names)) {}

  void Enter(const fs::path& folder);

 private:
  LeftoverNames names_;
  std::optional<fs::path> folder_;
  std::unique_ptr<FolderWriter> writer_;
};

/// Deletes the leftovers of `folder` that every live writer of the folder found when it
/// registered, and forgets the writers that are gone. Never throws: what it cannot tell, it leaves, and that is all
/// of them where no writer has registered yet or the file system takes no locks.
void RemoveLeftovers(const fs::path& folder, const LeftoverNames& names);

}  // namespace rvx
