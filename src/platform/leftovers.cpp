#include "platform/leftovers.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <set>

#include "platform/error.h"

namespace rvx {
namespace {

constexpr std::string_view kMarks = "*.writer";

fs::path Registry(const fs::path& folder) {
  const fs::path own = folder.has_filename() ? folder : folder.parent_path();
  return own.parent_path() / (own.filename().native() + ".writers");
}

std::set<std::string> LeftoversIn(const fs::path& folder, const LeftoverNames& names) {
  std::set<std::string> found;
  for (const std::string& mask : names.masks) {
    for (FolderEntry& entry : ListFolder(folder, mask)) {
      if (!entry.is_folder && (!names.is_own || names.is_own(entry.name))) found.insert(std::move(entry.name));
    }
  }
  return found;
}

/// A file of the registry that nobody else creates, whose lock the caller holds. A writer that a cleaner took for a
/// dead one, because it had not locked its file yet, finds its file gone and makes another.
File LockedMark(const fs::path& registry, fs::path& mark) {
  static std::random_device random;
  for (;;) {
    mark = registry / fmt::format("{:08x}{:08x}.writer", random(), random());
    const int descriptor = open(mark.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) throw EOSError(fmt::format("Cannot create file \"{}\"", mark.string()), errno);
    File file(mark, descriptor);
    int locked = 0;
    while ((locked = flock(descriptor, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int code = errno;
      unlink(mark.c_str());
      throw EOSError(fmt::format("Cannot lock \"{}\"", mark.string()), code);
    }
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && status.st_nlink > 0) return file;
  }
}

/// Whether the registry can tell live writers from gone ones: it exists, and its file system takes locks.
bool TakesLocks(const fs::path& registry) {
  const int descriptor = open(registry.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool locks = flock(descriptor, LOCK_SH | LOCK_NB) == 0 || errno == EWOULDBLOCK;
  close(descriptor);
  return locks;
}

/// Whether the writer of `mark` lives, and which leftovers it found; none for a writer that is gone. Throws EOSError
/// when that cannot be told.
std::optional<std::set<std::string>> LiveWritersFindings(const fs::path& mark) {
  const int descriptor = open(mark.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0 && errno == ENOENT) return std::nullopt;
  if (descriptor < 0) throw EOSError(fmt::format("Cannot open file \"{}\"", mark.string()), errno);
  const File file(mark, descriptor);
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    // Its writer has ended, or has not locked it yet and will make another.
    unlink(mark.c_str());
    return std::nullopt;
  }
  if (errno != EWOULDBLOCK) throw EOSError(fmt::format("Cannot lock \"{}\"", mark.string()), errno);
  // A writer may still be writing down what it found: only whole lines count.
  const std::string text = ReadFile(mark);
  StringList lines = Split(text, "\n");
  lines.pop_back();
  return std::set<std::string>(lines.begin(), lines.end());
}

/// Deletes those of `leftovers` that every live writer found, and forgets the writers that are gone. `leftovers` must
/// have been listed before: none of them can then be a file of a writer that registers while the writers are read.
void RemoveAmong(const fs::path& folder, std::set<std::string> leftovers) {
  try {
    const fs::path registry = Registry(folder);
    if (!TakesLocks(registry)) return;
    for (const FolderEntry& entry : ListFolder(registry, kMarks)) {
      const std::optional<std::set<std::string>> found = LiveWritersFindings(registry / entry.name);
      if (found) std::erase_if(leftovers, [&](const std::string& name) { return !found->contains(name); });
    }
    for (const std::string& name : leftovers) TryDeleteFile(folder / name);
  } catch (const EOSError&) {
    // A writer that cannot be read may be writing any of them.
  }
}

}  // namespace

FolderWriter::FolderWriter(fs::path folder, const LeftoverNames& names) : folder_(std::move(folder)) {
  const fs::path registry = Registry(folder_);
  ForceDirectories(registry);
  file_.emplace(LockedMark(registry, mark_));
  std::set<std::string> found = LeftoversIn(folder_, names);
  std::string lines;
  for (const std::string& name : found) lines += name + "\n";
  file_->Write(lines);
  RemoveAmong(folder_, std::move(found));
}

FolderWriter::~FolderWriter() { unlink(mark_.c_str()); }

void FolderWriting::Enter(const fs::path& folder) {
  if (folder_ == folder) return;
  folder_ = folder;
  writer_.reset();
  try {
    writer_ = std::make_unique<FolderWriter>(folder, names_);
  } catch (const EOSError&) {
    // Nobody can tell the leftovers of a folder that takes no registration, so nobody removes them.
  }
}

void RemoveLeftovers(const fs::path& folder, const LeftoverNames& names) {
  try {
    RemoveAmong(folder, LeftoversIn(folder, names));
  } catch (const EOSError&) {
    // A folder that cannot be listed keeps what it holds.
  }
}

}  // namespace rvx
