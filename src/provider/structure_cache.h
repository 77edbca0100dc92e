#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/leftovers.h"
#include "platform/xml.h"

namespace rvx {

class NameLocks;
class TGeneralFunctions;

/// Compressed copies of definitions in Structures/<application>/, which several processes may share. A copy is
/// trusted for as long as it exists, and it is found under its exact name only: two definitions whose names differ
/// only in case have copies of their own. A copy holds its own name, for a folder that folds case (vfat, a share)
/// keeps the two as one file. Every operation throws for a `file` name that would lead out of the folder.
class StructureCache {
 public:
  explicit StructureCache(const TGeneralFunctions& gf) : gf_(gf) {}

  /// The provider counts as a writer of the folder from the first time it names it.
  std::filesystem::path Folder() const;
  std::filesystem::path PathOf(std::string_view file) const;

  /// The copy of the definition `name`. None when it is missing or damaged, or when it names another: a folder that
  /// folds case serves the copy of `list` as `List`. A copy names itself by the attribute that Store gives it, or
  /// else, as the compressed definitions of a table do, by its root's `name`.
  XmlDocument Load(std::string_view file, std::string_view name) const;
  /// Deletes every copy of the definition `name` of `kind`, for any user or transaction, in whatever case its name
  /// is written, as the databases fold it: each may stand for rows of that definition. Throws when one stays.
  void RemoveAll(std::string_view name, std::string_view kind) const;
  /// Deletes the one copy.
  void Remove(std::string_view file) const;
  /// Replaces the copy atomically, and creates a missing folder.
  void Store(std::string_view file, const XmlDocument& definition) const;
  /// The same for a definition compressed as the copies are, whose root's `name` is that of its copy.
  void StoreCompressed(std::string_view file, std::string_view compressed) const;

  /// Runs `work` while no other provider, in this process or another, writes or removes a copy of the definition
  /// `name` of `kind`, in any case, through WithCopiesLocked. Waits for them.
  void WithCopiesLocked(std::string_view name, std::string_view kind, const std::function<void()>& work) const;

 private:
  const TGeneralFunctions& gf_;
  /// The lock file of the folder, kept open between reads.
  mutable std::shared_ptr<NameLocks> locks_;
  mutable FolderWriting writing_{{{std::string(kUnfinishedFiles)}, IsUnfinishedFile}};
};

}  // namespace rvx
