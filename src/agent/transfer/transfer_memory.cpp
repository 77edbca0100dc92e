#include "agent/transfer/transfer_memory.h"

#include <algorithm>
#include <string_view>

namespace rvx {

void TransferMemory::PutFailuresLast(const std::string& folder, StringList& names) {
  const auto found = failures_.find(folder);
  if (found == failures_.end()) return;
  std::map<std::string, std::uint64_t>& failed = found->second;
  const std::set<std::string_view> listed(names.begin(), names.end());
  std::erase_if(failed, [&](const auto& entry) { return !listed.contains(entry.first); });
  const auto fresh = [&](const std::string& name) { return !failed.contains(name); };
  const auto behind = std::ranges::stable_partition(names, fresh).begin();
  std::stable_sort(behind, names.end(), [&](const auto& a, const auto& b) { return failed.at(a) < failed.at(b); });
  if (failed.empty()) failures_.erase(found);
}

bool TransferMemory::FailedBefore(const std::string& folder, const std::string& name) const {
  const auto found = failures_.find(folder);
  return found != failures_.end() && found->second.contains(name);
}

void TransferMemory::Passed(const std::string& folder, const std::string& name) {
  const auto found = failures_.find(folder);
  if (found != failures_.end()) found->second.erase(name);
}

}  // namespace rvx
