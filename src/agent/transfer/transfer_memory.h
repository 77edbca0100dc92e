#pragma once

#include <set>
#include <string>
#include <utility>

namespace rvx {

/// What the transfers keep from one cycle to the next while the program runs. A new start begins afresh.
class TransferMemory {
 public:
  /// True the first time that the name is met among the files of `folder`, which any text may name.
  bool FirstSight(const std::string& folder, const std::string& name) {
    return bad_names_.emplace(folder, name).second;
  }

 private:
  std::set<std::pair<std::string, std::string>> bad_names_;
};

}  // namespace rvx
