#include "agent/transfer/context.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/desktop.h"

namespace rvx {

void TransferContext::CheckName(const std::string& name) const {
  const std::string_view separator = settings.IsHttp ? DirSeparator : settings.slash;
  if (!IsPlainFileName(name) || Contains(name, separator)) throw Exception("It is not a plain file name");
}

void TransferContext::ReportPackets(std::string_view status, std::string_view stage, const StringList& names) const {
  try {
    service.UpdatePktsStatusOnHttpServer("TracePkts", status, stage, names);
  } catch (const Exception& error) {
    AddMsg(error.what());
  }
}

void BadNames::Report(const std::string& name, const std::string& reason) {
  ++count_;
  if (!context_.memory.FirstSight(folder_, name)) return;
  // A name from outside must not be able to forge lines of the trace.
  std::string line = fmt::format("Skipping file {} - {}", name, reason);
  std::ranges::replace_if(
      line, [](unsigned char c) { return c < ' ' || c == 0x7F; }, '?');
  context_.AddMsg(line);
}

PacketList BadNames::NewPacketList() {
  return PacketList([this](const std::string& name, const std::string& reason) { Report(name, reason); });
}

void BadNames::ReportCount() const {
  if (count_ > 0) context_.AddMsg(fmt::format("Files skipped for their names: {}", count_));
}

bool Closing() { return CurrentEventPump().Terminated(); }

}  // namespace rvx
