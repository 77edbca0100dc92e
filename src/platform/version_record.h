#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_text.h"

namespace rvx {

/// A language and a code page in which a version record has texts.
struct TTransRec {
  std::uint16_t Lang = 0;
  std::uint16_t CharSet = 0;
};
using TTransRecArray = std::vector<TTransRec>;

/// The version facts that the build puts into each of our programs, as INI text in the ELF section ".rvx.version".
class VersionRecord {
 public:
  /// Reads the file without running it. Throws when it has no record.
  explicit VersionRecord(const std::filesystem::path& program);

  /// Four numbers joined by dots.
  std::string FileVersion() const { return ini_.Read("File", "Version"); }
  TTransRecArray Translations() const;
  /// Such as "ProductVersion" or "Comments"; empty when missing.
  std::string Value(const TTransRec& translation, std::string_view name) const;

 private:
  IniText ini_;
};

}  // namespace rvx
