#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace rvx {

/// What the transfers keep from one cycle to the next while the program runs. A new start begins afresh. `folder`
/// tells one kind's files from another's, and any text may name it. It keeps no more of a folder than its latest
/// listing shows.
class TransferMemory {
 public:
  /// True unless the latest finished run of `folder` met the name among the files that cannot be used: so a name is
  /// news while listings show it, and again once a run has gone by without it (see ForgetUnseenBadNames).
  bool FirstSight(const std::string& folder, const std::string& name);
  /// Once a run of `folder` has met all its names: forgets the unusable ones that it did not meet, since its listing no
  /// longer shows them.
  void ForgetUnseenBadNames(const std::string& folder);

  /// Puts the files that failed in an earlier cycle behind the others, so that they hold up no other file, except the
  /// one tried longest ago, which takes the last of the `room` places of the run: so each has its turn again however
  /// busy the queue. Where the run has room for one file only, that one goes to a file that failed in every other run,
  /// so that it does not hold up the others in turn. Forgets the failures of files that are no longer among them.
  void PutFailuresLast(const std::string& folder, StringList& names, std::size_t room);
  bool FailedBefore(const std::string& folder, const std::string& name) const;
  void Failed(const std::string& folder, const std::string& name) { folders_[folder].failures[name] = ++clock_; }
  void Passed(const std::string& folder, const std::string& name);

 private:
  struct Folder {
    /// The unusable names that the latest finished run met, by their hashes, sorted: a listing of millions of them
    /// costs a few bytes each. A name whose hash is another's is taken for it, and only goes unreported.
    std::vector<std::uint64_t> bad_names;
    /// Those that the run at work has met so far.
    std::vector<std::uint64_t> bad_names_met;
    /// When each file failed last, in the order of `clock_`.
    std::map<std::string, std::uint64_t> failures;
    /// The latest run gave a place to a file that had failed.
    bool gave_failure_a_place = false;
  };

  std::map<std::string, Folder> folders_;
  std::uint64_t clock_ = 0;
};

}  // namespace rvx
