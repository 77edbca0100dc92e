#include "platform/version_record.h"

#include <fmt/core.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/numbers.h"

// Nothing refers to this; the build tells the linker to keep it. The translation is US English in UTF-8.
extern "C" [[gnu::section(".rvx.version"), gnu::used]] const char rvx_version_record[] =
    "[File]\nVersion=" RVX_VERSION "\n[0409fde9]\nProductVersion=" RVX_VERSION "\nComments=" RVX_DESCRIPTION "\n";

namespace rvx {
namespace {

constexpr std::size_t kLargestSection = 1024 * 1024;

[[noreturn]] void FailNoRecord(const File& file) {
  throw Exception(fmt::format("\"{}\" has no version record", file.path().string()));
}

std::string ReadAt(const File& file, std::uint64_t offset, std::uint64_t size) {
  if (size > kLargestSection) FailNoRecord(file);
  std::string bytes(size, '\0');
  if (pread(file.descriptor(), bytes.data(), size, static_cast<off_t>(offset)) != std::ssize(bytes)) FailNoRecord(file);
  return bytes;
}

template <typename Header>
Header ReadHeader(const File& file, std::uint64_t offset) {
  Header header{};
  std::memcpy(&header, ReadAt(file, offset, sizeof header).data(), sizeof header);
  return header;
}

std::string ReadRecord(const fs::path& program) {
  const File file(program, File::Mode::Read);
  const auto header = ReadHeader<ElfW(Ehdr)>(file, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) FailNoRecord(file);
  const auto section = [&](std::size_t index) {
    return ReadHeader<ElfW(Shdr)>(file, header.e_shoff + index * sizeof(ElfW(Shdr)));
  };
  const auto content = [&](const ElfW(Shdr) & of) { return ReadAt(file, of.sh_offset, of.sh_size); };

  const std::string names = content(section(header.e_shstrndx));
  for (std::size_t index = 0; index < header.e_shnum; ++index) {
    const auto candidate = section(index);
    if (candidate.sh_name < names.size() && std::strcmp(&names[candidate.sh_name], ".rvx.version") == 0) {
      return content(candidate);
    }
  }
  FailNoRecord(file);
}

}  // namespace

VersionRecord::VersionRecord(const fs::path& program) : ini_(ReadRecord(program)) {}

TTransRecArray VersionRecord::Translations() const {
  TTransRecArray translations;
  for (const std::string& section : ini_.Sections()) {
    if (const auto key = TryStrToInt64("0x" + section)) {
      translations.push_back({static_cast<std::uint16_t>(*key >> 16), static_cast<std::uint16_t>(*key)});
    }
  }
  return translations;
}

std::string VersionRecord::Value(const TTransRec& translation, std::string_view name) const {
  return ini_.Read(fmt::format("{:04x}{:04x}", translation.Lang, translation.CharSet), name);
}

}  // namespace rvx
