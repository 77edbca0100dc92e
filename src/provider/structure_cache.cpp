#include "provider/structure_cache.h"

#include "foundation/compression.h"
#include "foundation/session.h"
#include "platform/files.h"
#include "platform/name_locks.h"
#include "provider/checked_input.h"

namespace rvx {

fs::path StructureCache::Folder() const {
  fs::path folder = LocalPath(gf_.StartPath + "Structures/" + gf_.AppName);
  writing_.Enter(folder);
  return folder;
}

fs::path StructureCache::PathOf(std::string_view file) const { return Folder() / CheckedFileName(file); }

XmlDocument StructureCache::Load(std::string_view file) const {
  const fs::path path = PathOf(file);
  if (!FileExists(path)) return {};
  try {
    return XmlDocument::Parse(TCompress::DecompressStream(ReadFile(path), /*utfdecode=*/true));
  } catch (const Exception&) {
    return {};
  }
}

void StructureCache::RemoveAll(std::string_view name, std::string_view kind) const {
  const std::string file = std::string(name) + "." + std::string(kind);
  PathOf(file);
  for (const FolderEntry& entry : ListFolder(Folder())) {
    if (SameText(entry.name, file) || StartsWithText(entry.name, file + ".")) DeleteFile(Folder() / entry.name);
  }
}

void StructureCache::Remove(std::string_view file) const { DeleteFile(PathOf(file)); }

void StructureCache::Store(std::string_view file, const XmlDocument& definition) const {
  StoreCompressed(file, TCompress::CompressStream(definition.Xml()));
}

void StructureCache::StoreCompressed(std::string_view file, std::string_view compressed) const {
  const fs::path path = PathOf(file);
  ForceDirectories(Folder());
  WriteFileAtomically(path, compressed);
}

void StructureCache::WithCopiesLocked(std::string_view name, std::string_view kind,
                                      const std::function<void()>& work) const {
  // Beside the folder, which holds copies alone. The copies of one name in any case share their lock.
  NameLocks locks(LocalPath(gf_.StartPath + "Structures/" + gf_.AppName + ".lock"));
  const NameLocks::Lock lock = locks.WaitFor(LowerCase(name) + "." + LowerCase(kind));
  work();
}

}  // namespace rvx
