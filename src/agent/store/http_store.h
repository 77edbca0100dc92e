#pragma once

#include "agent/store/file_store.h"
#include "agent/store/web_service.h"

namespace rvx {

/// The file store behind the web service. It writes no messages.
class HttpStore : public FileStore {
 public:
  /// `service` must outlive the store.
  explicit HttpStore(WebService& service) : service_(service) {}

  StringList List(const RemoteFolder& folder, std::string_view mask) override { return Survey(folder, mask).names; }
  /// A reply without a list, which counts as one without files, is not whole.
  Listing Survey(const RemoteFolder& folder, std::string_view mask) override;
  void Put(File& source, const RemotePath& target) override;
  /// Throws NoFileInReply when the service sends no file.
  void Get(const RemotePath& source, File& target) override;
  void Delete(const RemotePath& path) override;

 private:
  WebService& service_;
};

}  // namespace rvx
