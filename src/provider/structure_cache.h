#pragma once

#include <filesystem>
#include <string_view>

#include "platform/xml.h"

namespace rvx {

class TGeneralFunctions;

/// Compressed copies of definitions in Structures/<application>/, which several processes may share. A copy is
/// trusted for as long as it exists. Every operation throws for a `file` name that would lead out of the folder.
class StructureCache {
 public:
  explicit StructureCache(const TGeneralFunctions& gf) : gf_(gf) {}

  std::filesystem::path Folder() const;
  /// Definitions are found in any case, so a copy whose name differs only in case is the same copy.
  std::filesystem::path PathOf(std::string_view file) const;

  /// No document when the copy is missing or damaged.
  XmlDocument Load(std::string_view file) const;
  /// Deletes the copy, in whatever case its name is written. Throws when one stays.
  void Remove(std::string_view file) const;
  /// Replaces the copy atomically, and creates a missing folder.
  void Store(std::string_view file, const XmlDocument& definition) const;
  void StoreCompressed(std::string_view file, std::string_view compressed) const;

 private:
  const TGeneralFunctions& gf_;
};

}  // namespace rvx
