#include "agent/store/web_service.h"

#include <fmt/core.h>

#include <utility>

#include "agent/store/file_store.h"
#include "agent/store/name_list.h"
#include "agent/store/web_reply.h"
#include "agent/store/web_request.h"
#include "platform/net/url.h"
#include "platform/xml.h"

namespace rvx {
namespace {

HttpOptions RequestOptions(std::chrono::milliseconds stall_timeout) {
  return {.headers = {"Content-Type: application/json", "Cache-Control: no-cache",
                      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
          .max_redirects = 35,
          .stall_timeout = stall_timeout};
}

}  // namespace

WebService::WebService(WebServiceSettings settings, std::function<void(const std::string&)> add_msg)
    : settings_(std::move(settings)), add_msg_(std::move(add_msg)), http_(RequestOptions(settings_.stall_timeout)) {}

std::string WebService::Url(std::string_view call) const {
  return UrlEncode(settings_.HttpURL, "%:/?#[]@!$&'()*+,;=").append(call);
}

std::string WebService::CallUrl(std::string_view call, const std::string& remote_path) const {
  return Url(call) + '/' + UrlEncode(ReplaceAll(remote_path, "&", "~amp~"), "$!'(),=@");
}

std::string WebService::Get(std::string_view call, const std::string& remote_path) {
  return http_.Get(CallUrl(call, remote_path));
}

void WebService::UploadFile(File& source, const std::string& remote_path) {
  UploadFileBody body(source, remote_path);
  CheckUploadReply(http_.Post(Url("UploadFile"), body));
}

bool WebService::UploadFileToHttpServer(const fs::path& folder, const std::string& name,
                                        const std::string& remote_path) {
  try {
    File source(folder / name, File::Mode::Read);
    UploadFile(source, remote_path);
    return true;
  } catch (const Exception& error) {
    add_msg_(fmt::format("UploadFileToHttpServer{}", error.what()));
    return false;
  }
}

bool WebService::GetFilesFromHttpServer(const std::string& request_path, StringList& names) {
  const auto files = MemberOfReply(Get("GetFiles", request_path), "files");
  if (files) names = SplitNames(*files);
  return files.has_value();
}

void WebService::DownloadFile(const std::string& remote_path, File& target) {
  FileReplyWriter writer(target);
  http_.Get(CallUrl("DownloadFile", remote_path),
            [&](std::string_view piece) { writer.Add(piece, http_.ToldLength().has_value()); });
  if (!writer.Finish()) {
    throw NoFileInReply("The reply of the web service holds no file.");
  }
}

void WebService::DownloadFileFromHttpServer(const std::string& remote_folder, const std::string& name,
                                            const fs::path& folder, StringList* downloaded) {
  if (!IsPlainFileName(name)) throw StoreError(fmt::format("\"{}\" is not a plain file name.", name));
  AtomicFile target(folder / name);
  DownloadFile(remote_folder + name, target.file());
  target.Commit();
  if (downloaded != nullptr) downloaded->push_back(CopyChars(name, 1, static_cast<long long>(CharCount(name)) - 4));
}

void WebService::DelFileFromHttpServer(const std::string& remote_path) { CheckReply(Get("DelFile", remote_path)); }

void WebService::UpdateQrAppPingTable(int site_no) {
  add_msg_("Pinging server...");
  if (IsBlank(settings_.ServerLogin)) {
    add_msg_("Projectname (serverlogin) is not found in Qrprops.");
    return;
  }
  try {
    const std::string body = JsonObject(
        {{"projectname", settings_.ServerLogin}, {"application", "rvx"}, {"siteno", fmt::format("{:02}", site_no)}});
    CheckReply(http_.Post(Url("UpdateQrAppPing"), body));
  } catch (const Exception& error) {
    add_msg_(fmt::format("UpdateQrAppPingTable : {}", error.what()));
  }
  add_msg_("Server ping ends.");
}

void WebService::UpdatePktsStatusOnHttpServer(std::string_view table, std::string_view status, std::string_view stage,
                                              const StringList& names) {
  if (IsBlank(settings_.ServerLogin) || names.empty()) return;
  add_msg_("UpdatePktsStatus service call starts.");
  std::string reply;
  try {
    reply =
        http_.Post(Url("UpdatePktsStatus"), JsonObject({{"data", BuildPktsStatusXml(names, table, status, stage)}}));
  } catch (const Exception& error) {
    add_msg_("Error while uploading file");
    add_msg_(error.what());
  }
  if (const std::string result = StatusResultOf(reply); !result.empty()) {
    if (const XmlNode error = XmlDocument::Parse(result).Root().Child("experr")) add_msg_(error.Text());
  }
  add_msg_("UpdatePktsStatus service call ends.");
}

std::string WebService::BuildPktsStatusXml(const StringList& names, std::string_view table, std::string_view status,
                                           std::string_view stage) const {
  const XmlNode root = XmlDocument::WithRoot("root").Root();
  root.SetAttribute("project", settings_.ServerLogin);
  root.SetAttribute("table", table);
  root.SetAttribute("status", status);
  root.SetAttribute("stage", stage);
  if (settings_.tracing && settings_.tracing()) root.SetAttribute("trace", "true");
  root.AddChild("pkts", JoinNames(names));
  return root.Xml();
}

}  // namespace rvx
