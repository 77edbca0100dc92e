#include "foundation/trace_writer.h"

#include <fmt/core.h>

#include <cstdio>

#include "platform/error.h"
#include "platform/files.h"

namespace rvx {
namespace {

/// One write a line, so that the lines of several processes do not mix.
void AppendLine(const std::string& file, std::string_view line) {
  AppendToFile(LocalPath(file), fmt::format("{}{}\r\n", line.starts_with(">>") ? "\r\n" : "", line));
}

}  // namespace

void TDoDebug::SetActive(bool active) {
  active_ = active;
  if (filename.empty()) filename = kDefaultFile;
  if (!active || isservice) return;
  TryDeleteFile(LocalPath(filename));
  WriteMsg(exedetails);
}

void TDoDebug::Msg(std::string_view line) { active_ ? WriteMsg(line) : AddToTraceList(line); }

void TDoDebug::WriteMsg(std::string_view line) {
  if (!bWriteFlag || ContainsText(line, "connectinfo")) return;
  std::string failure;
  try {
    return AppendLine(filename, line);
  } catch (const EOSError& error) {
    failure = fmt::format("WriteMsg failed with error {}", error.code());
  } catch (const std::exception& error) {
    failure = fmt::format("Exception on WriteMsg {}", error.what());
  }
  Log(fmt::format("Trace message {}", line));
  Log(failure);
}

void TDoDebug::AddToTraceList(std::string_view line) {
  if (!isservice && !debugcomp.empty()) tracefile.emplace_back(line);
}

void TDoDebug::Log(std::string_view line) {
  if (isservice && !IsRapidPost) return;
  if (Qrn_logfname.empty()) Qrn_logfname = kDefaultFile;
  std::string failure;
  try {
    return AppendLine(Qrn_logfname, line);
  } catch (const EOSError& error) {
    failure = fmt::format("Log failed with error {}", error.code());
  } catch (const std::exception& error) {
    failure = fmt::format("Exception on Log {}", error.what());
  }
  std::fputs(fmt::format("Log message {}\n{}\n", line, failure).c_str(), stderr);
}

}  // namespace rvx
