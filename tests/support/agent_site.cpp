#include "support/agent_site.h"

#include <fmt/core.h>

#include <algorithm>
#include <fstream>

#include "foundation/compression.h"
#include "platform/xml.h"

namespace rvx::test {

void WriteSettings(const fs::path& folder, const SettingValues& values) {
  const XmlDocument document = XmlDocument::WithRoot("root");
  for (const auto& [name, value] : values) document.Root().AddChild(name, value);
  std::ofstream(folder / "qrprops.xml") << document.Xml();
}

std::string PacketName(int serial, int from, int to, std::string_view priority) {
  return fmt::format("20240101120000{:08}{}{:02}{:02}.pkt", serial, priority, from, to);
}

std::string Compressed(std::string_view content) { return TCompress::CompressStream(content); }

std::ostream& operator<<(std::ostream& out, Transport transport) {
  return out << (transport == Transport::Ftp ? "Ftp" : "Http");
}

CentralServer::CentralServer(Transport transport) {
  if (transport == Transport::Ftp) ftp_.emplace();
}

SettingValues CentralServer::settings() const {
  return {{"ishttp", http() ? "true" : "false"},
          {"ftp", ftp_ ? ftp_->setting() : ""},
          {"slash", "/"},
          {"httpurl", web_.url()},
          {"serverlogin", "project"}};
}

void CentralServer::Refuse(Request request, const std::string& name_part) {
  const std::string deny_file = "deny_file=*" + name_part + "*";
  const struct {
    const char* call;
    std::string option;
  } refusals[] = {{"GetFiles", "cmds_denied=NLST"},
                  {"UploadFile", deny_file},
                  {"DownloadFile", deny_file},
                  {"DelFile", "cmds_denied=DELE"}};
  const auto& refusal = refusals[static_cast<int>(request)];
  if (ftp_) return ftp_->Restart({refusal.option});
  web_.Answer(refusal.call, MemberReply("error", "Refused"), name_part);
}

void CentralServer::RefuseNothing() { ftp_ ? ftp_->Restart() : web_.SetHook({}); }

StringList CentralServer::Reports(std::string_view status) const {
  StringList reports;
  for (const WebCall& call : web_.Calls("UpdatePktsStatus")) {
    const XmlNode report = XmlDocument::Parse(call.members.at("data")).Root();
    if (report.Attribute("status") == status) reports.push_back(report.Child("pkts").Text());
  }
  return reports;
}

void RecordingView::AddLine(const std::string& text) {
  lines.push_back(text);
  if (on_line) on_line(text);
}

AgentSite::AgentSite(int site_no, const SettingValues& settings, Engine engine) : site_(engine, site_no) {
  Prepare(settings);
}

AgentSite::AgentSite(int site_no, const SettingValues& settings, DatabaseServer& server) : site_(server, site_no) {
  Prepare(settings);
}

AgentSite::AgentSite(int site_no, const SettingValues& settings, const fs::path& parent)
    : site_(Engine::Sqlite, site_no, parent) {
  Prepare(settings);
}

AgentSite::~AgentSite() {
  Restart();
  std::error_code ignored;
  fs::current_path(previous_folder_, ignored);
}

void AgentSite::Prepare(const SettingValues& settings) {
  settings_["clientlogin"] = Site::kConnection;
  Configure(settings);
  SetAppVars(R"(<Qrn_MaxSiteNo value="99"/>)");
  FolderTree{.start = folder()}.Create();
}

StringList AgentSite::Cycle() {
  TfmRVXMain& running = agent();
  view_.lines.clear();
  running.RunCycle();
  return view_.lines;
}

void AgentSite::Configure(const SettingValues& changes) {
  for (const auto& [name, value] : changes) settings_[name] = value;
  WriteSettings(folder(), settings_);
}

void AgentSite::Restart(const SettingValues& changes) {
  fs::current_path(folder());
  agent_.reset();
  Configure(changes);
}

TfmRVXMain& AgentSite::agent() {
  fs::current_path(folder());
  if (!agent_) {
    agent_ = std::make_unique<TfmRVXMain>(view_);
    agent_->LoadSettings();
  }
  return *agent_;
}

void AgentSite::SetAppVars(std::string_view xml) { site_.SetProperties(fmt::format("<appvars>{}</appvars>", xml)); }

void AgentSite::Write(std::string_view path, std::string_view bytes) {
  const fs::path unfinished = folder() / "unfinished";
  std::ofstream(unfinished, std::ios::binary) << bytes;
  const auto age = std::chrono::hours(24) - std::chrono::seconds(4 * ++files_written_);
  fs::last_write_time(unfinished, fs::file_time_type::clock::now() - age);
  fs::rename(unfinished, *this / path);
}

std::string AgentSite::Read(std::string_view path) const { return Has(path) ? ReadFile(*this / path) : "(missing)"; }

StringList AgentSite::Names(std::string_view path) const {
  StringList names;
  for (const FolderEntry& entry : ListFolder(*this / path)) {
    if (!entry.is_folder) names.push_back(entry.name);
  }
  std::ranges::sort(names);
  return names;
}

StringList AgentSite::Leftovers() const {
  StringList files;
  for (const char* box : {"temp/inbox", "temp/outbox"}) {
    if (!DirectoryExists(*this / box)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(*this / box)) {
      const bool remembered = rvx::Contains(entry.path().string(), "/delivered/");
      if (!entry.is_directory() && !remembered && entry.path().filename() != "lock") files.push_back(entry.path());
    }
  }
  return files;
}

}  // namespace rvx::test
