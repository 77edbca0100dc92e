#pragma once

#include <memory>
#include <optional>
#include <string>

#include "agent/folder_tree.h"
#include "agent/message_view.h"
#include "agent/settings.h"
#include "agent/store/file_store.h"
#include "agent/store/web_service.h"

namespace rvx {

/// The way to the central server: the file store of the chosen transport, and the web service, which takes the
/// status reports of both transports. A session lasts one cycle and begins with a ping.
class ServerLink {
 public:
  /// The references must outlive the link. Throws when FTP is chosen and its setting cannot be used.
  ServerLink(const TGeneralFunctions& gf, const Settings& settings, const FolderTree& folders, MessageSink add_msg);

  /// Reports its failures. False when no stage may run, which only happens over FTP.
  bool Open(int site_no);
  /// Never throws.
  void Close();

  /// Valid until the next Open.
  FileStore& store() { return *store_; }
  WebService& service() { return service_; }

 private:
  void MakeFtpClient();
  bool ConnectFTP(int site_no);
  /// Without a site, there is no ping to send.
  bool LogInAndPing(std::optional<int> ping_as);
  void DisconnectFTP();
  void PingHTTP(int site_no);

  fs::path PingFile() const;
  void WritePingFile() const;
  void UploadPingFile(int site_no);

  const TGeneralFunctions& gf_;
  const Settings& settings_;
  const FolderTree& folders_;
  MessageSink add_msg_;
  WebService service_;
  std::unique_ptr<FtpClient> ftp_;
  std::unique_ptr<FileStore> store_;
  /// "reconnect" when the server hung up on us, and the next session is to start with a new client.
  std::string ErrMsg_;
};

}  // namespace rvx
