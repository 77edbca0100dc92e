#pragma once

// The file system. Failures throw EOSError with the path in the message, unless a function answers a bool.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rvx {

namespace fs = std::filesystem;

/// A path from a setting or a script, where "\" is a separator too.
fs::path LocalPath(std::string_view path);
/// `path` without the steps back that follow a name: "link/.." is the folder that holds the link, whereas the system
/// would take the parent of what the link leads to. A path that this empties is ".".
fs::path WithoutStepsBack(const fs::path& path);
/// True for a name that stays inside any folder it is joined to: not empty, "." or "..", and without a separator of
/// either kind or a control character.
bool IsPlainFileName(std::string_view name);

/// An open file, closed with its owner.
class File {
 public:
  enum class Mode { Read, Create, Append };

  File(const fs::path& path, Mode mode);
  /// Takes over an open `descriptor`; `path` names it in messages.
  File(fs::path path, int descriptor);
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  ~File();

  /// Fills `buffer` as far as the file goes and answers the number of bytes; 0 at the end.
  std::size_t Read(std::span<char> buffer);
  /// The next Read starts at `offset`.
  void Seek(std::uint64_t offset);
  void Write(std::string_view bytes);
  /// Drops what the file holds; the next Write starts it anew.
  void Empty();
  std::uint64_t Size() const;
  /// Returns when the content is on the disk.
  void Sync();

  const fs::path& path() const { return path_; }
  int descriptor() const { return descriptor_; }

 private:
  fs::path path_;
  int descriptor_;
};

/// The names under which AtomicFile writes its files until they are committed: the mask, and the exact form.
constexpr std::string_view kUnfinishedFiles = ".rvx-*.tmp";
bool IsUnfinishedFile(std::string_view name);

/// A file that appears under its name whole or not at all. Until Commit it is written under a unique hidden name,
/// which the destructor removes.
class AtomicFile {
 public:
  /// The unfinished file lies in `staging_folder`, which must be on the target's file system, or else beside it.
  explicit AtomicFile(fs::path target, const fs::path& staging_folder = {});
  ~AtomicFile();

  void Write(std::string_view bytes) { file_.Write(bytes); }
  File& file() { return file_; }
  /// Flushes the content, gives it its name and flushes the folder. A replaced file passes on its permissions.
  void Commit();

 private:
  fs::path target_;
  File file_;
  bool committed_ = false;
};

std::string ReadFile(const fs::path& file);
void WriteFile(const fs::path& file, std::string_view bytes);
void WriteFileAtomically(const fs::path& file, std::string_view bytes);
void AppendToFile(const fs::path& file, std::string_view bytes);

bool FileExists(const fs::path& file);
bool DirectoryExists(const fs::path& folder);
/// Creates the folder and its missing parents.
void ForceDirectories(const fs::path& folder);
/// Returns when the folder's list of names is on the disk.
void SyncFolder(const fs::path& folder);

/// A file that is already gone is no failure.
void DeleteFile(const fs::path& file);
/// True when the file is gone afterwards.
bool TryDeleteFile(const fs::path& file);

enum class IfExists { Replace, Fail };
/// The target appears whole or not at all.
void CopyFile(const fs::path& source, const fs::path& target, IfExists if_exists = IfExists::Replace);
/// Works across file systems too.
void MoveFile(const fs::path& source, const fs::path& target, IfExists if_exists = IfExists::Replace);

struct FolderEntry {
  std::string name;
  /// Of what a link points to, like the size and the time.
  bool is_folder = false;
  bool is_link = false;
  std::uint64_t size = 0;
  std::chrono::system_clock::time_point modified;
};

/// The entry of one file or folder, which must exist.
FolderEntry DescribeFile(const fs::path& file);

/// The entries that match `mask` (see MatchesMask), without "." and "..", in the order of the file system.
/// A missing folder is empty.
std::vector<FolderEntry> ListFolder(const fs::path& folder, std::string_view mask = "*");

/// A folder opened as itself, by default never through a link in its last step. What is done through it stays in
/// that folder, even when its path is renamed or swapped for a link meanwhile.
class OpenFolder {
 public:
  enum class Link { Refuse, Follow };

  /// Throws EOSError, whose code is ELOOP for a link that is refused and ENOTDIR for a file.
  explicit OpenFolder(const fs::path& folder, Link link = Link::Refuse);
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

  /// As ListFolder does.
  std::vector<FolderEntry> List(std::string_view mask = "*") const;
  /// Deletes the entry unless it is a folder; a link goes itself. True when it is gone afterwards.
  bool TryDeleteFile(std::string_view name) const;
  /// Renames the entry to `target`, replacing a file there. Only a file that is no link is moved to another file
  /// system, as a copy.
  void MoveOut(std::string_view name, const fs::path& target) const;

 private:
  fs::path path_;
  int descriptor_;
};

/// The steps that change the disk, for tests that make one of them fail or stop the process there.
enum class FileStep { Create, Write, Sync, Rename, Delete };
using FileStepHook = std::function<void(FileStep, const fs::path&)>;
/// `hook` runs before each step, with the target of a rename. An empty one removes it.
void SetFileStepHook(FileStepHook hook);

}  // namespace rvx
