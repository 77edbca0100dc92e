#include "agent/transfer/transfer_memory.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace rvx {

bool TransferMemory::FirstSight(const std::string& folder, const std::string& name) {
  Folder& memory = folders_[folder];
  const std::uint64_t key = std::hash<std::string>{}(name);
  memory.bad_names_met.push_back(key);
  return !std::ranges::binary_search(memory.bad_names, key);
}

void TransferMemory::ForgetUnseenBadNames(const std::string& folder) {
  Folder& memory = folders_[folder];
  std::vector<std::uint64_t>& met = memory.bad_names_met;
  std::ranges::sort(met);
  met.erase(std::ranges::unique(met).begin(), met.end());
  met.shrink_to_fit();
  memory.bad_names = std::exchange(met, {});
}

void TransferMemory::PutFailuresLast(const std::string& folder, StringList& names, std::size_t room) {
  Folder& memory = folders_[folder];
  const bool gave_failure_a_place = std::exchange(memory.gave_failure_a_place, false);
  std::map<std::string, std::uint64_t>& failed = memory.failures;
  if (failed.empty()) return;
  // A sorted copy of views costs less than a set, for a listing of hundreds of thousands of names.
  std::vector<std::string_view> listed(names.begin(), names.end());
  std::ranges::sort(listed);
  std::erase_if(failed, [&](const auto& entry) { return !std::ranges::binary_search(listed, entry.first); });
  const auto fresh = [&](const std::string& name) { return !failed.contains(name); };
  const auto behind = std::stable_partition(names.begin(), names.end(), fresh);
  std::stable_sort(behind, names.end(), [&](const auto& a, const auto& b) { return failed.at(a) < failed.at(b); });
  if (behind == names.end() || room == 0 || (room == 1 && gave_failure_a_place)) return;
  // The last place rather than the first: a file that ends its batch, as one may that breaks the link, then ends it
  // after the others.
  const auto fresh_count = static_cast<std::size_t>(behind - names.begin());
  const auto place = names.begin() + static_cast<std::ptrdiff_t>(std::min(room - 1, fresh_count));
  std::rotate(place, behind, behind + 1);
  memory.gave_failure_a_place = true;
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
