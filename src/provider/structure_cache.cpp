#include "provider/structure_cache.h"

#include "foundation/compression.h"
#include "foundation/session.h"
#include "platform/files.h"
#include "platform/name_locks.h"
#include "provider/checked_input.h"

namespace rvx {
namespace {

/// The root attribute that names a copy.
constexpr std::string_view kCopyName = "copyname";

}  // namespace

fs::path StructureCache::Folder() const {
  fs::path folder = LocalPath(gf_.StartPath + "Structures/" + gf_.AppName);
  writing_.Enter(folder);
  return folder;
}

fs::path StructureCache::PathOf(std::string_view file) const { return Folder() / CheckedFileName(file); }

XmlDocument StructureCache::Load(std::string_view file, std::string_view name) const {
  const fs::path path = PathOf(file);
  if (!FileExists(path)) return {};
  XmlDocument copy;
  try {
    copy = XmlDocument::Parse(TCompress::DecompressStream(ReadFile(path), /*utfdecode=*/true));
  } catch (const Exception&) {
    return {};
  }
  const XmlNode root = copy.Root();
  if (!root.HasAttribute(kCopyName)) return root.Attribute("name") == name ? copy : XmlDocument();
  if (root.Attribute(kCopyName) != path.filename().string()) return {};
  root.RemoveAttribute(kCopyName);
  return copy;
}

void StructureCache::RemoveAll(std::string_view name, std::string_view kind) const {
  const std::string file = std::string(name) + "." + std::string(kind);
  PathOf(file);
  const std::string folded = FoldCase(file);
  for (const FolderEntry& entry : ListFolder(Folder())) {
    const std::string entry_folded = FoldCase(entry.name);
    if (entry_folded == folded || entry_folded.starts_with(folded + ".")) DeleteFile(Folder() / entry.name);
  }
}

void StructureCache::Remove(std::string_view file) const { DeleteFile(PathOf(file)); }

void StructureCache::Store(std::string_view file, const XmlDocument& definition) const {
  const fs::path path = PathOf(file);
  const XmlNode root = definition.Root();
  root.SetAttribute(kCopyName, path.filename().string());
  const std::string text = definition.Xml();
  root.RemoveAttribute(kCopyName);
  StoreCompressed(file, TCompress::CompressStream(text));
}

void StructureCache::StoreCompressed(std::string_view file, std::string_view compressed) const {
  const fs::path path = PathOf(file);
  ForceDirectories(Folder());
  WriteFileAtomically(path, compressed);
}

void StructureCache::WithCopiesLocked(std::string_view name, std::string_view kind,
                                      const std::function<void()>& work) const {
  // Beside the folder, which holds copies alone. The copies of one name in any case share their lock.
  const fs::path file = LocalPath(gf_.StartPath + "Structures/" + gf_.AppName + ".lock");
  if (!locks_ || locks_->path() != file) locks_ = std::make_shared<NameLocks>(file);
  const std::shared_ptr<NameLocks> locks = locks_;
  const NameLocks::Lock lock = locks->WaitFor(FoldCase(name) + "." + FoldCase(kind));
  work();
}

}  // namespace rvx
