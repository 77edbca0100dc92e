#include "foundation/trace_writer.h"

#include <fmt/core.h>

#include <cstdio>

#include "platform/error.h"
#include "platform/files.h"

namespace rvx {
namespace {

/// One write a line, so that the lines of several processes do not mix. Answers what went wrong, if anything did.
std::optional<std::string> AppendLine(const std::string& file, std::string_view line, std::string_view operation) {
  try {
    AppendToFile(LocalPath(file), fmt::format("{}{}\r\n", line.starts_with(">>") ? "\r\n" : "", line));
    return std::nullopt;
  } catch (const EOSError& error) {
    return fmt::format("{} failed with error {}", operation, error.code());
  } catch (const std::exception& error) {
    return fmt::format("Exception on {} {}", operation, error.what());
  }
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
  if (const auto failure = AppendLine(filename, line, "WriteMsg")) {
    Log(fmt::format("Trace message {}", line));
    Log(*failure);
  }
}

void TDoDebug::AddToTraceList(std::string_view line) {
  if (!isservice && !debugcomp.empty()) tracefile.emplace_back(line);
}

void TDoDebug::Log(std::string_view line) {
  if (isservice && !IsRapidPost) return;
  if (Qrn_logfname.empty()) Qrn_logfname = kDefaultFile;
  if (const auto failure = AppendLine(Qrn_logfname, line, "Log")) {
    std::fputs(fmt::format("Log message {}\n{}\n", line, *failure).c_str(), stderr);
  }
}

}  // namespace rvx
