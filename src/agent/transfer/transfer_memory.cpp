#include "agent/transfer/transfer_memory.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace rvx {

bool TransferMemory::KnowsBadName(const std::string& folder, const std::string& name) const {
  const auto found = folders_.find(folder);
  return found != folders_.end() && found->second.bad_names.contains(name);
}

void TransferMemory::PutFailuresLast(const std::string& folder, StringList& names) {
  const auto found = folders_.find(folder);
  if (found == folders_.end()) return;
  std::map<std::string, std::uint64_t>& failed = found->second.failures;
  // A sorted copy of views costs less than a set, for a listing of hundreds of thousands of names.
  std::vector<std::string_view> listed(names.begin(), names.end());
  std::ranges::sort(listed);
  std::erase_if(failed, [&](const auto& entry) { return !std::ranges::binary_search(listed, entry.first); });
  const auto fresh = [&](const std::string& name) { return !failed.contains(name); };
  const auto behind = std::stable_partition(names.begin(), names.end(), fresh);
  std::stable_sort(behind, names.end(), [&](const auto& a, const auto& b) { return failed.at(a) < failed.at(b); });
}

bool TransferMemory::FailedBefore(const std::string& folder, const std::string& name) const {
  const auto found = folders_.find(folder);
  return found != folders_.end() && found->second.failures.contains(name);
}

void TransferMemory::Passed(const std::string& folder, const std::string& name) {
  const auto found = folders_.find(folder);
  if (found != folders_.end()) found->second.failures.erase(name);
}

}  // namespace rvx
