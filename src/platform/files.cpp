#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "platform/error.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

FileStepHook step_hook;

void Before(FileStep step, const fs::path& path) {
  if (step_hook) step_hook(step, path);
}

[[noreturn]] void Fail(std::string_view action, const fs::path& path, int code = errno) {
  throw EOSError(fmt::format("Cannot {} \"{}\"", action, path.string()), code);
}

int Open(const fs::path& path, File::Mode mode) {
  const bool reading = mode == File::Mode::Read;
  if (!reading) Before(FileStep::Create, path);
  const int flags = reading ? O_RDONLY : O_WRONLY | O_CREAT | (mode == File::Mode::Append ? O_APPEND : O_TRUNC);
  const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) Fail(reading ? "open file" : "create file", path);
  return descriptor;
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : "."; }

constexpr std::string_view kUnfinishedStart = ".rvx-", kUnfinishedEnd = ".tmp";
constexpr std::size_t kUnfinishedDigits = 16;

/// Random, because the folder may be shared with other processes and other machines.
std::string UnfinishedName() {
  static std::random_device random;
  return fmt::format("{}{:08x}{:08x}{}", kUnfinishedStart, random(), random(), kUnfinishedEnd);
}

/// Answers 0 or the errno value.
int Rename(const fs::path& source, const fs::path& target, IfExists if_exists) {
  Before(FileStep::Rename, target);
  if (if_exists == IfExists::Fail) {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // This file system cannot test and rename in one step.
    if (access(target.c_str(), F_OK) == 0) return EEXIST;
  }
  return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

bool IsLink(DIR* folder, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
  struct stat own {};
  return fstatat(dirfd(folder), entry.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
}

FolderEntry Describe(std::string name, bool is_link, const struct stat& status) {
  const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return {.name = std::move(name),
          .is_folder = S_ISDIR(status.st_mode),
          .is_link = is_link,
          .size = static_cast<std::uint64_t>(status.st_size),
          .modified = std::chrono::system_clock::time_point(modified)};
}

std::vector<FolderEntry> Entries(DIR* folder, std::string_view mask) {
  std::vector<FolderEntry> entries;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !MatchesMask(name, mask)) continue;
    // A link to nothing is described itself; an entry that has just been removed is left out.
    struct stat status {};
    if (fstatat(dirfd(folder), entry->d_name, &status, 0) == 0 ||
        fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      entries.push_back(Describe(entry->d_name, IsLink(folder, *entry), status));
    }
  }
  return entries;
}

using FolderHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

void CopyInto(File& input, const fs::path& target) {
  AtomicFile output(target);
  std::vector<char> buffer(kBufferSize);
  while (const std::size_t count = input.Read(buffer)) output.Write({buffer.data(), count});
  output.Commit();
}

bool IsStepName(const fs::path& step) {
  return !step.empty() && step != "." && step != ".." && !step.has_root_directory();
}

}  // namespace

void SetFileStepHook(FileStepHook hook) { step_hook = std::move(hook); }

fs::path LocalPath(std::string_view path) { return ReplaceAll(path, "\\", "/"); }

fs::path WithoutStepsBack(const fs::path& path) {
  std::vector<fs::path> steps;
  for (const fs::path& step : path) {
    if (step == "." && !steps.empty()) continue;
    if (step == ".." && !steps.empty() && IsStepName(steps.back())) {
      steps.pop_back();
      if (steps.empty()) steps.emplace_back(".");
    } else if (step == ".." && !steps.empty() && steps.back() == ".") {
      steps.back() = step;
    } else {
      steps.push_back(step);
    }
  }
  fs::path result;
  for (const fs::path& step : steps) result /= step;
  return result;
}

bool IsUnfinishedFile(std::string_view name) {
  if (name.size() != kUnfinishedStart.size() + kUnfinishedDigits + kUnfinishedEnd.size()) return false;
  const std::string_view digits = name.substr(kUnfinishedStart.size(), kUnfinishedDigits);
  const auto is_digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return name.starts_with(kUnfinishedStart) && name.ends_with(kUnfinishedEnd) && std::ranges::all_of(digits, is_digit);
}

bool IsPlainFileName(std::string_view name) {
  const auto is_forbidden = [](unsigned char c) { return c < ' ' || c == 0x7F || c == '/' || c == '\\'; };
  return !name.empty() && name != "." && name != ".." && std::ranges::none_of(name, is_forbidden);
}

File::File(const fs::path& path, Mode mode) : path_(path), descriptor_(Open(path, mode)) {}

File::File(fs::path path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}

File::File(File&& other) noexcept : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

File::~File() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::size_t File::Read(std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t count = read(descriptor_, buffer.data() + filled, buffer.size() - filled);
    if (count == 0) break;
    if (count < 0 && errno != EINTR) Fail("read file", path_);
    if (count > 0) filled += count;
  }
  return filled;
}

void File::Seek(std::uint64_t offset) {
  if (lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("read file", path_);
}

void File::Write(std::string_view bytes) {
  Before(FileStep::Write, path_);
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno != EINTR) Fail("write file", path_);
    if (count > 0) bytes.remove_prefix(count);
  }
}

void File::Empty() {
  if (ftruncate(descriptor_, 0) != 0 || lseek(descriptor_, 0, SEEK_SET) != 0) Fail("write file", path_);
}

std::uint64_t File::Size() const {
  struct stat status {};
  if (fstat(descriptor_, &status) != 0) Fail("read file", path_);
  return status.st_size;
}

void File::Sync() {
  Before(FileStep::Sync, path_);
  // EINVAL: the file system has no way to flush this, as some network ones have none for folders.
  if (fsync(descriptor_) != 0 && errno != EINVAL) Fail("flush", path_);
}

AtomicFile::AtomicFile(fs::path target, const fs::path& staging_folder)
    : target_(std::move(target)),
      file_((staging_folder.empty() ? FolderOf(target_) : staging_folder) / UnfinishedName(), File::Mode::Create) {}

AtomicFile::~AtomicFile() {
  if (!committed_) unlink(file_.path().c_str());
}

void AtomicFile::Commit() {
  if (struct stat old{}; stat(target_.c_str(), &old) == 0) fchmod(file_.descriptor(), old.st_mode & 0777);
  file_.Sync();
  if (const int code = Rename(file_.path(), target_, IfExists::Replace)) Fail("create file", target_, code);
  committed_ = true;
  SyncFolder(FolderOf(target_));
}

std::string ReadFile(const fs::path& file) {
  File input(file, File::Mode::Read);
  std::string bytes;
  // The size is only a first guess: the file may grow, and those of the kernel report none.
  for (std::size_t wanted = input.Size() + 1;; wanted = kBufferSize) {
    const std::size_t filled = bytes.size();
    bytes.resize(filled + wanted);
    const std::size_t count = input.Read(std::span(bytes).subspan(filled));
    bytes.resize(filled + count);
    if (count < wanted) return bytes;
  }
}

void WriteFile(const fs::path& file, std::string_view bytes) { File(file, File::Mode::Create).Write(bytes); }

void WriteFileAtomically(const fs::path& file, std::string_view bytes) {
  AtomicFile output(file);
  output.Write(bytes);
  output.Commit();
}

void AppendToFile(const fs::path& file, std::string_view bytes) { File(file, File::Mode::Append).Write(bytes); }

bool FileExists(const fs::path& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool DirectoryExists(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_directory(folder, ignored);
}

void ForceDirectories(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) Fail("create folder", folder, error.value());
}

void SyncFolder(const fs::path& folder) { File(folder, File::Mode::Read).Sync(); }

void DeleteFile(const fs::path& file) {
  Before(FileStep::Delete, file);
  if (unlink(file.c_str()) != 0 && errno != ENOENT) Fail("delete file", file);
}

bool TryDeleteFile(const fs::path& file) {
  try {
    DeleteFile(file);
    return true;
  } catch (const EOSError&) {
    return false;
  }
}

void CopyFile(const fs::path& source, const fs::path& target, IfExists if_exists) {
  File input(source, File::Mode::Read);
  if (if_exists == IfExists::Fail && access(target.c_str(), F_OK) == 0) Fail("create file", target, EEXIST);
  CopyInto(input, target);
}

void MoveFile(const fs::path& source, const fs::path& target, IfExists if_exists) {
  const int code = Rename(source, target, if_exists);
  if (code == 0) return;
  if (code != EXDEV) Fail(fmt::format("move \"{}\" to", source.string()), target, code);
  CopyFile(source, target, if_exists);
  DeleteFile(source);
}

FolderEntry DescribeFile(const fs::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) Fail("examine", file);
  std::error_code ignored;
  return Describe(file.filename(), fs::is_symlink(file, ignored), status);
}

std::vector<FolderEntry> ListFolder(const fs::path& folder, std::string_view mask) {
  const FolderHandle handle(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!handle && (errno == ENOENT || errno == ENOTDIR)) return {};
  if (!handle) Fail("list folder", folder);
  return Entries(handle.get(), mask);
}

OpenFolder::OpenFolder(const fs::path& folder, Link link)
    : path_(folder),
      descriptor_(open(folder.empty() ? "." : folder.c_str(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == Link::Refuse ? O_NOFOLLOW : 0))) {
  if (descriptor_ >= 0) return;
  // The system answers a link as it answers a file.
  struct stat own {};
  const int code = errno;
  Fail("open folder", path_, code == ENOTDIR && lstat(path_.c_str(), &own) == 0 && S_ISLNK(own.st_mode) ? ELOOP : code);
}

OpenFolder::~OpenFolder() { close(descriptor_); }

std::vector<FolderEntry> OpenFolder::List(std::string_view mask) const {
  const int own = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const FolderHandle handle(own < 0 ? nullptr : fdopendir(own), closedir);
  if (!handle) {
    if (own >= 0) close(own);
    Fail("list folder", path_);
  }
  return Entries(handle.get(), mask);
}

bool OpenFolder::TryDeleteFile(std::string_view name) const {
  const std::string own(name);
  try {
    Before(FileStep::Delete, path_ / own);
  } catch (const EOSError&) {
    return false;
  }
  return IsPlainFileName(own) && (unlinkat(descriptor_, own.c_str(), 0) == 0 || errno == ENOENT);
}

void OpenFolder::MoveOut(std::string_view name, const fs::path& target) const {
  const std::string own(name);
  const fs::path source = path_ / own;
  if (!IsPlainFileName(own)) Fail("move", source, EINVAL);
  Before(FileStep::Rename, target);
  if (renameat(descriptor_, own.c_str(), AT_FDCWD, target.c_str()) == 0) return;
  const int code = errno;
  const auto refuse = [&](int error) { Fail(fmt::format("move \"{}\" to", source.string()), target, error); };
  struct stat status {};
  if (code != EXDEV || fstatat(descriptor_, own.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    refuse(code);
  }
  const int descriptor = openat(descriptor_, own.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) refuse(errno);
  File input(source, descriptor);
  CopyInto(input, target);
  Before(FileStep::Delete, source);
  if (unlinkat(descriptor_, own.c_str(), 0) != 0 && errno != ENOENT) Fail("delete file", source);
}

}  // namespace rvx
