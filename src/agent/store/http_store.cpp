#include "agent/store/http_store.h"

namespace rvx {

Listing HttpStore::Survey(const RemoteFolder& folder, std::string_view mask) {
  Listing listing;
  listing.whole =
      service_.GetFilesFromHttpServer(folder.Text(DirSeparator) + ReplaceAll(mask, "*", "$"), listing.names);
  return listing;
}

void HttpStore::Put(File& source, const RemotePath& target) { service_.UploadFile(source, target.Text(DirSeparator)); }

void HttpStore::Get(const RemotePath& source, File& target) {
  service_.DownloadFile(source.Text(DirSeparator), target);
}

void HttpStore::Delete(const RemotePath& path) { service_.DelFileFromHttpServer(path.Text(DirSeparator)); }

}  // namespace rvx
