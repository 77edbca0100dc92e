#pragma once

// Agents and their central server, for tests that run cycles inside their own process.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "agent/agent.h"
#include "support/ftp_server.h"
#include "support/site.h"
#include "support/web_server.h"

namespace rvx::test {

using SettingValues = std::map<std::string, std::string>;

/// Writes qrprops.xml into `folder`.
void WriteSettings(const fs::path& folder, const SettingValues& values);

/// The name of packet number `serial`, with two-digit sites. `priority` is empty or three digits.
std::string PacketName(int serial, int from, int to, std::string_view priority = {});
std::string Compressed(std::string_view content);

enum class Transport { Ftp, Http };
std::ostream& operator<<(std::ostream& out, Transport transport);

/// The file store on a real server of one transport, and the web service, which takes the status reports of both.
class CentralServer {
 public:
  enum class Request { List, Put, Get, Delete };

  explicit CentralServer(Transport transport);

  bool http() const { return !ftp_; }
  const StoreFolder& files() const { return ftp_ ? ftp_->files() : web_.files(); }
  WebServer& web() { return web_; }
  FtpServer& ftp() { return *ftp_; }
  /// What an agent needs to reach it.
  SettingValues settings() const;

  /// Fails these requests, in place of any refused before. A Put or Get only fails for a name that holds `name_part`.
  void Refuse(Request request, const std::string& name_part = {});
  void RefuseNothing();

  /// The names of each report with that status so far, joined by commas.
  StringList Reports(std::string_view status) const;

 private:
  WebServer web_;
  std::optional<FtpServer> ftp_;
};

/// Keeps what an agent shows.
class RecordingView : public MessageView {
 public:
  void AddLine(const std::string& text) override;
  void SetCaption(const std::string& title) override { caption = title; }

  StringList lines;
  std::string caption;
  /// Sees each line once it has been kept.
  std::function<void(const std::string&)> on_line;
};

/// A site with two-digit site numbers, its folder tree, and an agent that is started when first needed.
class AgentSite {
 public:
  AgentSite(int site_no, const SettingValues& settings, Engine engine = Engine::Sqlite);
  AgentSite(int site_no, const SettingValues& settings, DatabaseServer& server);
  /// On SQLite, with its folder in `parent`.
  AgentSite(int site_no, const SettingValues& settings, const fs::path& parent);
  ~AgentSite();

  /// Makes the site's folder the current one and runs a cycle. Answers its lines.
  StringList Cycle();
  /// Changes qrprops.xml, for the next agent that starts.
  void Configure(const SettingValues& changes);
  /// Configure, and ends the agent.
  void Restart(const SettingValues& changes = {});
  TfmRVXMain& agent();
  RecordingView& view() { return view_; }

  /// Sets the children of "appvars" among the application properties.
  void SetAppVars(std::string_view xml);
  TestDatabase& database() { return site_.database(); }

  // Files, by their path below the site's folder.
  const fs::path& folder() const { return site_.folder(); }
  fs::path operator/(std::string_view path) const { return folder() / path; }
  /// The file appears whole, and is older than those written after it.
  void Write(std::string_view path, std::string_view bytes);
  /// "(missing)" for a file that is not there.
  std::string Read(std::string_view path) const;
  bool Has(std::string_view path) const { return FileExists(*this / path); }
  /// The files of a folder, sorted.
  StringList Names(std::string_view path) const;
  /// The notes and half-done files under temp, without the memory of what was delivered.
  StringList Leftovers() const;

 private:
  void Prepare(const SettingValues& settings);

  const fs::path previous_folder_ = fs::current_path();
  Site site_;
  SettingValues settings_;
  RecordingView view_;
  std::unique_ptr<TfmRVXMain> agent_;
  int files_written_ = 0;
};

/// Installs a file-step hook for its lifetime.
class ScopedFileStepHook {
 public:
  explicit ScopedFileStepHook(FileStepHook hook) { SetFileStepHook(std::move(hook)); }
  ScopedFileStepHook(const ScopedFileStepHook&) = delete;
  ScopedFileStepHook& operator=(const ScopedFileStepHook&) = delete;
  ~ScopedFileStepHook() { SetFileStepHook({}); }
};

}  // namespace rvx::test
