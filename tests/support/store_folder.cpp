#include "support/store_folder.h"

#include <fmt/core.h>

#include <algorithm>
#include <fstream>

#include "platform/files.h"

namespace rvx::test {

StoreFolder::StoreFolder() {
  for (const char* folder : {"pings", "lost", "fail", "failedpktstrace"}) ForceDirectories(*this / folder);
  for (int site_no : {1, 2, 3}) AddSite(site_no);
}

void StoreFolder::AddSite(int site_no) const {
  const std::string site = fmt::format("site{:02}", site_no);
  for (const char* kind : {"images", "attachments", "fileattachments"}) ForceDirectories(*this / site / "send" / kind);
  for (const char* kind : {"patches", "structs"}) ForceDirectories(*this / kind / site / "Log");
}

fs::path StoreFolder::operator/(std::string_view path) const { return home_ / "quarne" / path; }

void StoreFolder::Write(std::string_view path, std::string_view bytes) const {
  const fs::path unfinished = home_ / fmt::format("unfinished-{}", std::hash<std::string_view>()(path));
  // Not through the file layer, whose step hook is meant for the code under test.
  std::ofstream(unfinished, std::ios::binary) << bytes;
  fs::rename(unfinished, *this / path);
}

std::string StoreFolder::Read(std::string_view path) const { return ReadFile(*this / path); }

bool StoreFolder::Has(std::string_view path) const { return FileExists(*this / path); }

std::vector<std::string> StoreFolder::Names(std::string_view folder) const {
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(*this / folder)) {
    if (!entry.is_folder) names.push_back(entry.name);
  }
  std::ranges::sort(names);
  return names;
}

}  // namespace rvx::test
