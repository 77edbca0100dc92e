#pragma once

namespace rvx {

/// Shows the user's other copies of the program that this one runs, until it is destroyed or the process dies.
/// It is a lock on RVX.lock in $XDG_RUNTIME_DIR, or else in a private folder among the temporary files.
class InstanceLock {
 public:
  /// Throws when there is no safe place for the lock.
  InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  /// Whether no other copy was running when this one started.
  bool is_first() const { return is_first_; }

 private:
  int descriptor_;
  bool is_first_;
};

}  // namespace rvx
