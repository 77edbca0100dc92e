#include "foundation/file_helpers.h"

#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "foundation/compression.h"
#include "platform/error.h"
#include "platform/exclusive_file.h"
#include "platform/process.h"

namespace rvx {
namespace {

constexpr std::string_view kCompressedPrefix = "c__";

/// A pattern without wildcards that is a file's exact name means that file, not its twins in another case.
std::vector<FolderEntry> EntriesMatching(const fs::path& pattern) {
  const std::string mask = pattern.filename();
  if (mask.find_first_of("*?") == std::string::npos && FileExists(pattern)) return {DescribeFile(pattern)};
  return ListFolder(pattern.parent_path(), mask);
}

}  // namespace

std::string ReadFileName(std::string_view path, std::string& folder) {
  if (path.find_first_of("\\/") == std::string_view::npos) return std::string(path);
  const std::size_t separator = path.substr(0, path.size() - 1).find_last_of("\\/");
  if (separator == std::string_view::npos) return {};
  // `path` may be a view of `folder`.
  std::string name(path.substr(separator + 1));
  folder = path.substr(0, separator + 1);
  return name;
}

void DeleteFilesFromFolder(const fs::path& pattern, OpenFolder::Link link) {
  try {
    const fs::path own = WithoutStepsBack(pattern);
    // Through the folder itself: one that is swapped for a link meanwhile cannot lead elsewhere.
    const OpenFolder folder(own.parent_path(), link);
    const std::string mask = own.filename();
    std::vector<FolderEntry> entries = folder.List(mask);
    const auto is_exact = [&](const FolderEntry& entry) { return entry.name == mask; };
    if (mask.find_first_of("*?") == std::string::npos && std::ranges::any_of(entries, is_exact)) {
      std::erase_if(entries, [&](const FolderEntry& entry) { return !is_exact(entry); });
    }
    for (const FolderEntry& entry : entries) {
      if (!entry.is_folder || entry.is_link) folder.TryDeleteFile(entry.name);
    }
  } catch (const EOSError&) {
    // Nothing can be deleted from a folder that cannot be opened as itself or listed.
  }
}

bool IsDirectoryEmpty(const fs::path& folder) {
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (!SameText(entry.name, "thumbs.db")) return false;
    TryDeleteFile(folder / entry.name);
  }
  return true;
}

void DeleteDirectories(const fs::path& folder) {
  try {
    fs::path current = folder.has_filename() ? folder : folder.parent_path();
    while (DirectoryExists(current) && IsDirectoryEmpty(current) && rmdir(current.c_str()) == 0) {
      current = current.parent_path();
    }
  } catch (const EOSError&) {
    // A folder that cannot be listed ends the walk.
  }
}

bool FileIsReadOnly(const fs::path& file) {
  std::error_code error;
  const fs::perms permissions = fs::status(file, error).permissions();
  return error || (permissions & fs::perms::owner_write) == fs::perms::none;
}

bool RemoveReadOnly(const fs::path& file) {
  std::error_code ignored;
  if (FileIsReadOnly(file)) fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ignored);
  return !FileIsReadOnly(file);
}

bool IsFileInUse(const fs::path& file) {
  if (!FileExists(file)) return false;
  try {
    const ExclusiveFile probe(file);
    return access(file.c_str(), W_OK) != 0;
  } catch (const EOSError& error) {
    return error.code() != ENOENT;
  }
}

std::uint64_t FileSize(const fs::path& name) {
  const bool is_folder = !Contains(name.filename().native(), ".");
  std::uint64_t total = 0;
  for (const FolderEntry& entry : is_folder ? ListFolder(name) : EntriesMatching(name)) {
    if (!entry.is_folder) total += entry.size;
  }
  return total;
}

StringList GetSortedFileList(const fs::path& pattern) {
  std::vector<FolderEntry> entries = EntriesMatching(pattern);
  for (const char* name : {".", ".."}) {
    const fs::path folder = pattern.parent_path() / name;
    if (MatchesMask(name, pattern.filename().native()) && DirectoryExists(folder)) {
      entries.push_back(DescribeFile(folder));
    }
  }
  std::ranges::sort(entries, {}, [](const FolderEntry& entry) { return std::tie(entry.modified, entry.name); });
  StringList names;
  for (FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  return names;
}

bool CheckIfCompressedFile(const fs::path& file) { return file.filename().native().starts_with(kCompressedPrefix); }

fs::path DeCompressFile(const fs::path& file) {
  if (!FileExists(file)) return file;
  const std::string name = file.filename();
  if (CharCount(name) <= kCompressedPrefix.size()) {
    throw Exception("Cannot decompress \"" + file.string() +
                    "\": its name has nothing after the first three characters");
  }
  fs::path target = file.parent_path() / CopyChars(name, kCompressedPrefix.size() + 1, std::ssize(name));
  AtomicFile output(target);
  if (const CompressResult result = TCompress::DecompressInto(file, output.file()); !result) {
    throw Exception("Cannot decompress \"" + file.string() + "\": " + result.reason);
  }
  output.Commit();
  return target;
}

bool ShellExecute_WithInfo(const fs::path& file) {
  if (!FileExists(file)) return false;
  // An absolute path cannot be mistaken for an option or a URL.
  RunProgram({"xdg-open", fs::absolute(file)});
  return true;
}

}  // namespace rvx
