#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/net/http_client.h"
#include "platform/strings.h"

namespace rvx {

/// Separates the names of a path at the web service.
inline constexpr std::string_view DirSeparator = "~";

struct WebServiceSettings {
  /// Ends with "/".
  std::string HttpURL;
  /// The project's name at the service.
  std::string ServerLogin;
  std::chrono::milliseconds stall_timeout{30000};
  /// Whether the trace writer is active, which a status report tells the service. Empty means no.
  std::function<bool()> tracing;
};

/// The calls of the platform's web service. Remote paths are joined with DirSeparator. A call that throws does so
/// with NetError for a failed request, and with StoreError for an error that the service names or an unreadable reply.
class WebService {
 public:
  /// `add_msg` receives the lines for the message view.
  WebService(WebServiceSettings settings, std::function<void(const std::string&)> add_msg);

  /// Sends all of `source` without holding it in memory. An empty reply is a success, and so is a result that is a
  /// JSON object naming no error; any other result fails.
  void UploadFile(File& source, const std::string& remote_path);
  /// UploadFile of a file by name. Reports a failure and answers false.
  bool UploadFileToHttpServer(const fs::path& folder, const std::string& name, const std::string& remote_path);

  /// `request_path` is a folder and a pattern with "$" for any text. A reply without a list leaves `names` alone, and
  /// answers false.
  bool GetFilesFromHttpServer(const std::string& request_path, StringList& names);

  /// Writes the file to `target` as it arrives. Throws NoFileInReply when the reply holds none.
  void DownloadFile(const std::string& remote_path, File& target);
  /// DownloadFile into a file that appears whole or not at all. Then adds the name, less its last four characters,
  /// to `downloaded`.
  void DownloadFileFromHttpServer(const std::string& remote_folder, const std::string& name, const fs::path& folder,
                                  StringList* downloaded);

  void DelFileFromHttpServer(const std::string& remote_path);

  /// Tells the service that this site is alive. Reports its progress and its failure, and never throws.
  void UpdateQrAppPingTable(int site_no);

  /// Does nothing without names or without a ServerLogin. Reports a failed request; throws for an unreadable reply.
  void UpdatePktsStatusOnHttpServer(std::string_view table, std::string_view status, std::string_view stage,
                                    const StringList& names);
  std::string BuildPktsStatusXml(const StringList& names, std::string_view table, std::string_view status,
                                 std::string_view stage) const;

  /// Drops the connection that the calls share; the next call makes a new one.
  void Disconnect() { http_.Disconnect(); }

 private:
  std::string Url(std::string_view call) const;
  std::string CallUrl(std::string_view call, const std::string& remote_path) const;
  std::string Get(std::string_view call, const std::string& remote_path);

  WebServiceSettings settings_;
  std::function<void(const std::string&)> add_msg_;
  HttpClient http_;
};

}  // namespace rvx
