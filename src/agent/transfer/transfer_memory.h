#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/strings.h"

namespace rvx {

/// What the transfers keep from one cycle to the next while the program runs. A new start begins afresh. `folder`
/// tells one kind's files from another's, and any text may name it.
class TransferMemory {
 public:
  /// True the first time that the name is met among the files of `folder`.
  bool FirstSight(const std::string& folder, const std::string& name) {
    return bad_names_.emplace(folder, name).second;
  }

  /// Puts the files that failed in an earlier cycle behind the others, the one tried longest ago first, so that they
  /// hold up no other file and each has its turn again. Forgets the failures of files that are no longer among them.
  void PutFailuresLast(const std::string& folder, StringList& names);
  bool FailedBefore(const std::string& folder, const std::string& name) const;
  void Failed(const std::string& folder, const std::string& name) { failures_[folder][name] = ++clock_; }
  void Passed(const std::string& folder, const std::string& name);

 private:
  std::set<std::pair<std::string, std::string>> bad_names_;
  /// When each file failed last, in the order of `clock_`.
  std::map<std::string, std::map<std::string, std::uint64_t>> failures_;
  std::uint64_t clock_ = 0;
};

}  // namespace rvx
