#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "agent/folder_tree.h"
#include "agent/message_view.h"
#include "agent/settings.h"
#include "agent/transfer/transfer_memory.h"

namespace rvx {

class ServerLink;
class SiteDatabase;
class TGeneralFunctions;

/// The exchange agent of the current directory, without its timers and its window. It belongs to the main thread.
class TfmRVXMain {
 public:
  /// `msgs` must outlive the agent.
  explicit TfmRVXMain(MessageView& msgs);
  ~TfmRVXMain();

  /// Reads the settings, makes the folder tree and prepares the transport. Throws when the agent cannot start.
  /// `before_work` runs once the first group of Settings is known and before anything is written: the place to
  /// refuse a second instance, by throwing, and to start the watchdog.
  void LoadSettings(const std::function<void()>& before_work = {});

  /// One exchange cycle; the first also connects to the site database. Failures become messages. A call that comes
  /// while a cycle runs, from the event pump, returns at once.
  void RunCycle();

  /// Writes a line to the message view and the trace.
  void AddMsg(const std::string& text);
  /// Writes a line to the log file.
  void Log(const std::string& text);
  /// Puts the site numbers into the title.
  void SetSiteCaption();

  const Settings& settings() const { return settings_; }
  const FolderTree& folders() const { return folders_; }
  TGeneralFunctions& gf() { return *gf_; }
  /// 0 until the site database is connected.
  int SiteNo() const;
  bool inprocess() const { return inprocess_; }

  /// Starts as the setting and is lowered before a forced ending. The watchdog's thread reads it.
  std::atomic<int> RVXTimeOut{Settings().RVXTimeOut};
  /// Called when a failure shows that the process is damaged, so that the watchdog ends it.
  std::function<void()> ForceHang;

 private:
  void ConnectSite();
  void StartTraceFile(const std::string& name);
  void RunStages();
  void ReportFailedCycle(const std::string& message);
  MessageSink Sink();

  MessageView& msgs_;
  std::unique_ptr<TGeneralFunctions> gf_;
  Settings settings_;
  FolderTree folders_;
  std::unique_ptr<ServerLink> server_;
  std::unique_ptr<SiteDatabase> database_;
  TransferMemory transfers_;
  bool inprocess_ = false;
};

}  // namespace rvx
