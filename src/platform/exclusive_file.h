#pragma once

#include <chrono>
#include <cstdint>

#include "platform/files.h"

namespace rvx {

/// A file open for reading that nobody else had open. While it lives, no other ExclusiveFile can be had for it, and a
/// process that opens it for writing is made to wait (for the kernel's lease-break time at most).
///
/// Where the system cannot tell who has a file open (it is another user's, or on a network drive), a file counts as
/// in use until it has not changed for kSettleTime.
class ExclusiveFile {
 public:
  static constexpr std::chrono::seconds kSettleTime{5};

  /// Throws EOSError when the file cannot be opened, with the code EBUSY when it is in use.
  explicit ExclusiveFile(const fs::path& path);

  File& file() { return file_; }

  /// True when what was read may not be the last word: the file has changed, a writer is waiting for it, or its name
  /// now leads elsewhere. Ask before deleting a file that has been sent.
  bool Disturbed() const;

 private:
  File file_;
  bool leased_ = false;
  std::uint64_t size_ = 0;
  std::chrono::nanoseconds modified_{};
};

}  // namespace rvx
