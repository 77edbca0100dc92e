#include "agent/server_link.h"

#include <fmt/core.h>

#include <utility>

#include "agent/store/ftp_store.h"
#include "agent/store/http_store.h"
#include "foundation/session.h"

namespace rvx {
namespace {

constexpr std::string_view kReconnect = "reconnect";

/// Tells apart the copies that share a site.
std::string RangeSuffix(const Settings& settings) {
  return settings.qrmulsite ? fmt::format("_{:02}", settings.Ssiteno) : "";
}

}  // namespace

ServerLink::ServerLink(const TGeneralFunctions& gf, const Settings& settings, const FolderTree& folders,
                       MessageSink add_msg)
    : gf_(gf),
      settings_(settings),
      folders_(folders),
      add_msg_(std::move(add_msg)),
      service_({.HttpURL = settings.HttpURL,
                .ServerLogin = settings.ServerLogin,
                .stall_timeout = std::chrono::milliseconds(settings.RVXTimeOut),
                .tracing = [&gf] { return gf.DoDebug.Active(); }},
               add_msg_) {
  if (settings_.IsHttp) {
    store_ = std::make_unique<HttpStore>(service_);
  } else {
    MakeFtpClient();
  }
}

bool ServerLink::Open(int site_no) {
  if (!settings_.IsHttp) return ConnectFTP(site_no);
  if (settings_.PingFile) {
    PingHTTP(site_no);
  } else {
    service_.UpdateQrAppPingTable(site_no);
  }
  return true;
}

void ServerLink::Close() {
  if (ftp_) DisconnectFTP();
  service_.Disconnect();
}

void ServerLink::MakeFtpClient() {
  add_msg_("Getting FTP details");
  auto client = std::make_unique<FtpClient>(GetFTPDetails(gf_, settings_));
  store_ = std::make_unique<FtpStore>(*client, settings_.slash);
  ftp_ = std::move(client);
}

/// A ping that cannot be written is reported and left out: the stages may be what frees the room for it.
bool ServerLink::ConnectFTP(int site_no) {
  bool written = true;
  try {
    WritePingFile();
  } catch (const Exception& error) {
    add_msg_(error.what());
    written = false;
  }
  add_msg_("Connecting to FTP server");
  const bool connected = LogInAndPing(written ? std::optional(site_no) : std::nullopt);
  try {
    if (written) DeleteFile(PingFile());
  } catch (const Exception& error) {
    add_msg_(error.what());
  }
  if (connected) add_msg_("Connected to FTP.");
  return connected;
}

bool ServerLink::LogInAndPing(std::optional<int> ping_as) {
  try {
    if (std::exchange(ErrMsg_, {}) == kReconnect) MakeFtpClient();
    ftp_->Connect();
    if (ping_as) UploadPingFile(*ping_as);
    return true;
  } catch (const Exception& error) {
    const bool hung_up = ContainsText(error.what(), "connection closed gracefully");
    add_msg_(hung_up ? "Ftp disconnected" : error.what());
    if (hung_up) ErrMsg_ = kReconnect;
    return false;
  }
}

void ServerLink::DisconnectFTP() {
  try {
    ftp_->Disconnect();
  } catch (const Exception& error) {
    add_msg_("Error while disconnecting from FTP");
    add_msg_(error.what());
  }
}

void ServerLink::PingHTTP(int site_no) {
  add_msg_("Pinging server...");
  try {
    WritePingFile();
    UploadPingFile(site_no);
  } catch (const Exception& error) {
    add_msg_(fmt::format("PingHTTP Error : {}", error.what()));
  }
  TryDeleteFile(PingFile());
  add_msg_("Server ping ends.");
}

/// Each copy has its own, or one would delete the file that another is about to send.
fs::path ServerLink::PingFile() const { return folders_.temp / ("ping" + RangeSuffix(settings_) + ".txt"); }

void ServerLink::WritePingFile() const { WriteFile(PingFile(), DateTimeToStr(Now()) + "\r\n"); }

void ServerLink::UploadPingFile(int site_no) {
  const std::string suffix = settings_.IsHttp ? "" : RangeSuffix(settings_);
  File ping(PingFile(), File::Mode::Read);
  store_->Put(ping, {.folder = {{"pings"}}, .name = fmt::format("rvx{:02}{}.txt", site_no, suffix)});
}

}  // namespace rvx
