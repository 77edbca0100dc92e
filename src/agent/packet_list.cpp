#include "agent/packet_list.h"

#include <algorithm>

#include "agent/packet_names.h"
#include "foundation/file_helpers.h"
#include "platform/error.h"

namespace rvx {
namespace {

std::vector<FolderEntry> ListFiles(const fs::path& folder, std::string_view mask, bool include_empty) {
  std::vector<FolderEntry> files = ListFolder(folder, mask);
  std::erase_if(files, [&](const FolderEntry& file) { return file.is_folder || (file.size == 0 && !include_empty); });
  return files;
}

template <typename Item>
StringList MoveNames(std::vector<Item> items, std::string Item::*name) {
  StringList names;
  names.reserve(items.size());
  for (Item& item : items) names.push_back(std::move(item.*name));
  return names;
}

}  // namespace

int ComparePktRec(const TPktRec& a, const TPktRec& b) {
  if (a.PktPriority != b.PktPriority) return a.PktPriority < b.PktPriority ? -1 : 1;
  return a.PktDate.compare(b.PktDate);
}

void PacketList::AddPktRec(std::string&& name) {
  TPktRec record{.PktPriority = PacketPriority(name), .PktDate = std::string(PacketDate(name))};
  record.PktName = std::move(name);
  PktList.push_back(std::move(record));
}

void PacketList::LoadPktList(const fs::path& folder, std::string_view mask, bool IncludeEmpty) {
  ClearPktList();
  AddInOrder(MoveNames(ListFiles(folder, mask, IncludeEmpty), &FolderEntry::name));
}

void PacketList::LoadPktListFromNames(StringList names) {
  StripFolders(names);
  AddInOrder(std::move(names));
}

StringList PacketList::TakeNames() { return MoveNames(std::move(PktList), &TPktRec::PktName); }

void PacketList::AddInOrder(StringList names) {
  PktList.reserve(PktList.size() + names.size());
  for (std::string& name : names) {
    try {
      AddPktRec(std::move(name));
    } catch (const EConvertError& error) {
      on_bad_name_(name, error.what());
    }
  }
  std::ranges::sort(PktList, [](const TPktRec& a, const TPktRec& b) { return ComparePktRec(a, b) < 0; });
}

void StripFolders(StringList& names) {
  std::string folder;
  for (std::string& name : names) name = ReadFileName(name, folder);
}

void ResolveFileNames(StringList& names) {
  StripFolders(names);
  const auto lower = [](char c) { return static_cast<unsigned char>(LowerCase(c)); };
  std::ranges::sort(names, [&](const std::string& a, const std::string& b) {
    return std::ranges::lexicographical_compare(a, b, {}, lower, lower);
  });
}

StringList ListFilesByTime(const fs::path& folder, std::string_view mask, bool IncludeEmpty) {
  using Step = std::chrono::duration<std::int64_t, std::ratio<2>>;
  std::vector<FolderEntry> files = ListFiles(folder, mask, IncludeEmpty);
  std::ranges::stable_sort(files, {}, [](const FolderEntry& file) { return std::chrono::floor<Step>(file.modified); });
  return MoveNames(std::move(files), &FolderEntry::name);
}

}  // namespace rvx
