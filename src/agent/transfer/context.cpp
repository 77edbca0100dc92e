#include "agent/transfer/context.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/desktop.h"

namespace rvx {

void TransferContext::CheckName(const std::string& name) const {
  const std::string_view separator = settings.IsHttp ? DirSeparator : settings.slash;
  if (!IsPlainFileName(name) || Contains(name, separator)) throw Exception("It is not a plain file name");
}

void TransferContext::ReportBadName(const std::string& name, const std::string& reason) const {
  // A name from outside must not be able to forge lines of the trace.
  std::string line = fmt::format("Skipping file {} - {}", name, reason);
  std::ranges::replace_if(
      line, [](unsigned char c) { return c < ' ' || c == 0x7F; }, '?');
  AddMsg(line);
}

PacketList TransferContext::NewPacketList() const {
  return PacketList([this](const std::string& name, const std::string& reason) { ReportBadName(name, reason); });
}

bool Closing() { return CurrentEventPump().Terminated(); }

}  // namespace rvx
