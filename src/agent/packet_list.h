#pragma once

// Lists of file names, in the orders in which they are moved.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/strings.h"

namespace rvx {

struct TPktRec {
  int PktPriority = 0;
  std::string PktDate;
  std::string PktName;
};

/// Negative when `a` goes first: the smaller priority, then the earlier date.
int ComparePktRec(const TPktRec& a, const TPktRec& b);

/// Packets in the order of ComparePktRec.
class PacketList {
 public:
  /// Told each name that a Load leaves out because its priority is no number.
  using OnBadName = std::function<void(const std::string& name, const std::string& reason)>;

  explicit PacketList(OnBadName on_bad_name) : on_bad_name_(std::move(on_bad_name)) {}

  /// Appends, without ordering. Throws EConvertError for a priority that is no number, and then leaves `name` as it is.
  void AddPktRec(std::string&& name);
  void ClearPktList() { PktList.clear(); }
  /// Replaces the list by the matching files of a folder.
  void LoadPktList(const fs::path& folder, std::string_view mask, bool IncludeEmpty);
  /// Adds the file names of a server's listing.
  void LoadPktListFromNames(StringList names);

  /// Empties the list.
  StringList TakeNames();

  std::vector<TPktRec> PktList;

 private:
  void AddInOrder(StringList names);

  OnBadName on_bad_name_;
};

/// Drops the folders that a server's listing may put before its names.
void StripFolders(StringList& names);
/// StripFolders, then sorts without regard to case.
void ResolveFileNames(StringList& names);

/// The matching files, oldest first. Times count in steps of two seconds, within which the folder's order holds.
StringList ListFilesByTime(const fs::path& folder, std::string_view mask, bool IncludeEmpty);

}  // namespace rvx
