#pragma once

#include <string>
#include <string_view>

#include "platform/strings.h"

namespace rvx {

/// Writes the trace (progress, while tracing is on) and the log (caught failures, always). Each line ends with CR LF
/// and is in its file when the call returns; one that begins with ">>" gets an empty line before it.
/// No operation throws. For the main thread only.
class TDoDebug {
 public:
  static constexpr const char* kDefaultFile = "tracemsg.txt";

  bool Active() const { return active_; }
  /// Outside service mode, switching on starts `filename` anew with the line `exedetails`.
  void SetActive(bool active);

  /// One trace line. Those that mention the table connectinfo are never written.
  void Msg(std::string_view line);
  /// One log line. When the log cannot be written, that is reported on standard error.
  void Log(std::string_view line);
  /// Has no effect: no line is ever held back.
  void clear() {}

  /// The trace file.
  std::string filename = kDefaultFile;
  /// While this is not empty and tracing is off, trace lines are kept in `tracefile`.
  std::string debugcomp;
  std::string exedetails;
  /// The log file; kDefaultFile when empty.
  std::string Qrn_logfname;
  StringList tracefile;
  /// A service keeps no lines in memory, never restarts its trace, and logs only with `IsRapidPost`.
  bool isservice = false;
  /// False silences the trace file.
  bool bWriteFlag = true;
  bool IsRapidPost = false;

 private:
  void WriteMsg(std::string_view line);
  void AddToTraceList(std::string_view line);

  bool active_ = false;
};

}  // namespace rvx
