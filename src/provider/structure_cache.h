#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/xml.h"

namespace rvx {

class TGeneralFunctions;

/// Compressed copies of definitions in Structures/<application>/, which several processes may share. A copy is
/// trusted for as long as it exists, and it is found under its exact name only: two definitions whose names differ
/// only in case have copies of their own. A copy holds its own name, for a folder that folds case (vfat, a share)
/// keeps the two as one file. Every operation throws for a `file` name that would lead out of the folder.
class StructureCache {
 public:
  explicit StructureCache(const TGeneralFunctions& gf) : gf_(gf) {}

  std::filesystem::path Folder() const;
  std::filesystem::path PathOf(std::string_view file) const;

  /// No document when the copy is missing or damaged, or when it is another's under a name that the folder folds.
  XmlDocument Load(std::string_view file) const;
  /// Deletes every copy of the definition `name` of `kind`, for any user or transaction, in whatever case its name
  /// is written, as the databases fold it: each may stand for rows of that definition. Throws when one stays.
  void RemoveAll(std::string_view name, std::string_view kind) const;
  /// Deletes the one copy.
  void Remove(std::string_view file) const;
  /// Replaces the copy atomically, and creates a missing folder.
  void Store(std::string_view file, const XmlDocument& definition) const;

  /// Runs `work` while no other provider, in this process or another, writes or removes a copy of the definition
  /// `name` of `kind`, in any case, through WithCopiesLocked. Waits for them.
  void WithCopiesLocked(std::string_view name, std::string_view kind, const std::function<void()>& work) const;

 private:
  const TGeneralFunctions& gf_;
};

}  // namespace rvx
