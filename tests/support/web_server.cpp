#include "support/web_server.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/files.h"
#include "platform/net/base64.h"
#include "platform/strings.h"

namespace rvx::test {
namespace {

using nlohmann::json;

std::string UrlDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool escaped = text[i] == '%';
    decoded += escaped ? static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)) : text[i];
    if (escaped) i += 2;
  }
  return decoded;
}

WebCall CallOf(const HttpRequest& request) {
  const StringList parts = Split(request.target, "/");
  WebCall call{.name = parts.at(1)};
  if (request.method == "GET") {
    call.path = ReplaceAll(UrlDecode(parts.at(2)), "~amp~", "&");
    return call;
  }
  call.members = json::parse(request.body).get<std::map<std::string, std::string>>();
  if (call.members.contains("filename")) call.path = call.members["filename"];
  return call;
}

std::string Listing(const StoreFolder& files, const fs::path& pattern) {
  const std::string mask = ReplaceAll(pattern.filename().string(), "$", "*");
  StringList names;
  for (const std::string& name : files.Names(pattern.parent_path().string())) {
    if (!MatchesMask(name, mask)) continue;
    names.push_back(name.find_first_of(",\"") == std::string::npos ? name : '"' + ReplaceAll(name, "\"", "\"\"") + '"');
  }
  return Join(names, ",");
}

HttpReply Do(const StoreFolder& files, const WebCall& call, const std::string& file_data) {
  if (call.name == "UpdatePktsStatus") return ResultReply("<root/>");
  if (call.name == "UpdateQrAppPing") return MemberReply("error", "");

  constexpr std::string_view kRoot = "quarne~";
  if (!call.path.starts_with(kRoot)) return {.status = 404};
  const std::string path = ReplaceAll(call.path.substr(kRoot.size()), "~", "/");
  if (call.name == "GetFiles") return MemberReply("files", Listing(files, path));
  if (call.name == "DownloadFile") return MemberReply("file", EncodeBase64(files.Read(path)));
  if (call.name == "UploadFile") {
    files.Write(path, DecodeBase64(file_data));
  } else if (call.name != "DelFile") {
    return {.status = 404};
  } else if (!fs::remove(files / path)) {
    return MemberReply("error", "File not found");
  }
  return MemberReply("error", "");
}

}  // namespace

HttpReply ResultReply(const std::string& text) { return {.body = json{{"result", json::array({text})}}.dump()}; }

HttpReply MemberReply(const std::string& member, const std::string& value) {
  return ResultReply(json{{member, value}}.dump());
}

WebServer::WebServer(Security security)
    : server_([this](const HttpRequest& request) { return Handle(request); }, security) {}

void WebServer::SetHook(Hook hook) {
  const std::scoped_lock lock(mutex_);
  hook_ = std::move(hook);
}

void WebServer::Answer(const std::string& name, const HttpReply& reply, const std::string& path_part) {
  SetHook([=](const WebCall& call) {
    return call.name == name && Contains(call.path, path_part) ? std::optional(reply) : std::nullopt;
  });
}

std::vector<WebCall> WebServer::Calls(const std::string& name) const {
  const std::scoped_lock lock(mutex_);
  std::vector<WebCall> calls = calls_;
  if (!name.empty()) std::erase_if(calls, [&](const WebCall& call) { return call.name != name; });
  return calls;
}

HttpReply WebServer::Handle(const HttpRequest& request) try {
  WebCall call = CallOf(request);
  const std::string file_data = std::move(call.members["filedata"]);
  call.members.erase("filedata");

  std::unique_lock lock(mutex_);
  calls_.push_back(call);
  const Hook hook = hook_;
  lock.unlock();

  std::optional<HttpReply> injected = hook ? hook(call) : std::nullopt;
  return injected ? std::move(*injected) : Do(files_, call, file_data);
} catch (const std::exception& error) {
  return MemberReply("error", EncodeUtf8(DecodeUtf8(error.what())));
}

}  // namespace rvx::test
