#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/http_server.h"
#include "support/store_folder.h"

namespace rvx::test {

/// One request to the web service.
struct WebCall {
  /// "UploadFile", "GetFiles", "DownloadFile", "DelFile", "UpdateQrAppPing" or "UpdatePktsStatus".
  std::string name;
  /// The remote path, decoded: "quarne~site01~send~a&b.pkt". Empty for a ping and a status report.
  std::string path;
  /// The members of a POST's body, without "filedata".
  std::map<std::string, std::string> members;
};

/// A reply in the service's envelope, whose result is `text`.
HttpReply ResultReply(const std::string& text);
/// A reply whose result is an object with one member, such as "error", "files" or "file".
HttpReply MemberReply(const std::string& member, const std::string& value);

/// Stands in for the platform's web service on a real socket, over a folder of files. It lists names sorted.
class WebServer {
 public:
  /// Sees each call first, on a server thread. A reply that it answers is sent in place of doing the call.
  using Hook = std::function<std::optional<HttpReply>(const WebCall&)>;

  explicit WebServer(Security security = Security::Plain);

  /// An empty hook removes it.
  void SetHook(Hook hook);
  /// Answers `reply` to the calls of that name whose path holds `path_part`, in place of any earlier hook.
  void Answer(const std::string& name, const HttpReply& reply, const std::string& path_part = {});

  /// The calls so far, in order; with a name, only those.
  std::vector<WebCall> Calls(const std::string& name = {}) const;

  const StoreFolder& files() const { return files_; }
  /// The value of the setting `httpurl`.
  std::string url() const { return server_.url(); }
  std::filesystem::path certificate() const { return server_.certificate(); }

 private:
  HttpReply Handle(const HttpRequest& request);

  StoreFolder files_;
  mutable std::mutex mutex_;
  Hook hook_;
  std::vector<WebCall> calls_;
  HttpServer server_;
};

}  // namespace rvx::test
