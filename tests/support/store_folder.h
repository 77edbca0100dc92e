#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace rvx::test {

/// The folder that a test server serves, seen from the server's side. Paths are below its root folder "quarne" and
/// use "/": "site01/send/a.pkt". It starts with the common folders and those of the sites 1 to 3.
class StoreFolder {
 public:
  StoreFolder();

  /// Makes the folders of one more site.
  void AddSite(int site_no) const;

  std::filesystem::path operator/(std::string_view path) const;
  /// The file appears whole.
  void Write(std::string_view path, std::string_view bytes) const;
  std::string Read(std::string_view path) const;
  bool Has(std::string_view path) const;
  /// The files of a folder, sorted.
  std::vector<std::string> Names(std::string_view folder) const;

  /// The folder that holds "quarne".
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  TempFolder home_;
};

}  // namespace rvx::test
