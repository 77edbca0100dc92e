#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/leftovers.h"
#include "platform/xml.h"

namespace rvx {

class TGeneralFunctions;

/// Compressed copies of definitions in Structures/<application>/, which several processes may share. A copy is
/// trusted for as long as it exists, and it is found under its exact name only: two definitions whose names differ
/// only in case have copies of their own. Every operation throws for a `file` name that would lead out of the folder.
class StructureCache {
 public:
  explicit StructureCache(const TGeneralFunctions& gf) : gf_(gf) {}

  /// The provider counts as a writer of the folder from the first time it names it.
  std::filesystem::path Folder() const;
  std::filesystem::path PathOf(std::string_view file) const;

  /// No document when the copy is missing or damaged.
  XmlDocument Load(std::string_view file) const;
  /// Deletes every copy of the definition `name` of `kind`, for any user or transaction, in whatever case its name
  /// is written: each may stand for rows of that definition. Throws when one stays.
  void RemoveAll(std::string_view name, std::string_view kind) const;
  /// Deletes the one copy.
  void Remove(std::string_view file) const;
  /// Replaces the copy atomically, and creates a missing folder.
  void Store(std::string_view file, const XmlDocument& definition) const;
  void StoreCompressed(std::string_view file, std::string_view compressed) const;

  /// Runs `work` while no other provider, in this process or another, writes or removes a copy of the definition
  /// `name` of `kind` through WithCopiesLocked. Waits for them.
  void WithCopiesLocked(std::string_view name, std::string_view kind, const std::function<void()>& work) const;

 private:
  const TGeneralFunctions& gf_;
  mutable FolderWriting writing_{{{std::string(kUnfinishedFiles)}, IsUnfinishedFile}};
};

}  // namespace rvx
