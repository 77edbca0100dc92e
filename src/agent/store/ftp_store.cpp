#include "agent/store/ftp_store.h"

#include <utility>

namespace rvx {

FtpStore::FtpStore(FtpClient& client, std::string slash) : client_(client), slash_(std::move(slash)) {}

StringList FtpStore::List(const RemoteFolder& folder, std::string_view mask) {
  return client_.List(folder.Text(slash_).append(mask));
}

Listing FtpStore::Survey(const RemoteFolder& folder, std::string_view mask) {
  Listing listing;
  listing.names = client_.List(folder.Text(slash_).append(mask), listing.whole);
  return listing;
}

void FtpStore::Put(File& source, const RemotePath& target) { client_.Put(source, target.Text(slash_)); }

void FtpStore::Get(const RemotePath& source, File& target) { client_.Get(source.Text(slash_), target); }

void FtpStore::Delete(const RemotePath& path) { client_.Delete(path.Text(slash_)); }

}  // namespace rvx
