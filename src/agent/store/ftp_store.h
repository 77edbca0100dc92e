#pragma once

#include <string>

#include "agent/store/file_store.h"
#include "platform/net/ftp_client.h"

namespace rvx {

/// The file store on an FTP server. It creates no folders there.
class FtpStore : public FileStore {
 public:
  /// `client` must outlive the store. `slash` separates the names of a path on the server.
  FtpStore(FtpClient& client, std::string slash);

  StringList List(const RemoteFolder& folder, std::string_view mask) override;
  Listing Survey(const RemoteFolder& folder, std::string_view mask) override;
  void Put(File& source, const RemotePath& target) override;
  void Get(const RemotePath& source, File& target) override;
  void Delete(const RemotePath& path) override;

 private:
  FtpClient& client_;
  std::string slash_;
};

}  // namespace rvx
