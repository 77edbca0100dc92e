#include "provider/structure_cache.h"

#include "foundation/compression.h"
#include "foundation/session.h"
#include "platform/files.h"
#include "provider/checked_input.h"

namespace rvx {

fs::path StructureCache::Folder() const { return LocalPath(gf_.StartPath + "Structures/" + gf_.AppName); }

fs::path StructureCache::PathOf(std::string_view file) const {
  fs::path path = Folder() / CheckedFileName(file);
  if (FileExists(path)) return path;
  for (const FolderEntry& entry : ListFolder(Folder(), file)) {
    if (SameText(entry.name, file)) return Folder() / entry.name;
  }
  return path;
}

XmlDocument StructureCache::Load(std::string_view file) const {
  const fs::path path = PathOf(file);
  if (!FileExists(path)) return {};
  try {
    return XmlDocument::Parse(TCompress::DecompressStream(ReadFile(path), /*utfdecode=*/true));
  } catch (const Exception&) {
    return {};
  }
}

void StructureCache::Remove(std::string_view file) const {
  DeleteFile(Folder() / CheckedFileName(file));
  for (const FolderEntry& entry : ListFolder(Folder(), file)) {
    if (SameText(entry.name, file)) DeleteFile(Folder() / entry.name);
  }
}

void StructureCache::Store(std::string_view file, const XmlDocument& definition) const {
  StoreCompressed(file, TCompress::CompressStream(definition.Xml()));
}

void StructureCache::StoreCompressed(std::string_view file, std::string_view compressed) const {
  const fs::path path = PathOf(file);
  ForceDirectories(Folder());
  WriteFileAtomically(path, compressed);
}

}  // namespace rvx
