#include "agent/transfer/context.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>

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

namespace {

/// A name or a reason for a line of the trace: one from outside may be of any length, and must not be able to forge
/// further lines.
std::string Shown(std::string_view text) {
  constexpr std::size_t kLongest = 100;
  std::string shown = CharCount(text) > kLongest ? CopyChars(text, 1, kLongest) + "..." : std::string(text);
  std::ranges::replace_if(
      shown, [](unsigned char c) { return c < ' ' || c == 0x7F; }, '?');
  return shown;
}

}  // namespace

void BadNames::Report(const std::string& name, const std::string& reason) {
  ++count_;
  if (!context_.memory.FirstSight(folder_, name)) return;
  const std::size_t key = std::hash<std::string>{}(name);
  if (named_.contains(key)) return;
  if (named_.size() >= kMostNamed) {
    ++unnamed_;
    return;
  }
  named_.insert(key);
  context_.AddMsg(fmt::format("Skipping file {} - {}", Shown(name), Shown(reason)));
}

PacketList BadNames::NewPacketList() {
  return PacketList([this](const std::string& name, const std::string& reason) { Report(name, reason); });
}

void BadNames::Finish() {
  if (count_ > 0) context_.AddMsg(fmt::format("Files skipped for their names: {}", count_));
  if (unnamed_ > 0) context_.AddMsg(fmt::format("Files skipped and not named: {}", unnamed_));
  context_.memory.ForgetUnseenBadNames(folder_);
}

Fared FaredOf(const std::exception& error) {
  if (dynamic_cast<const StoreError*>(&error) != nullptr) return Fared::Refused;
  // An FTP failure begins with the server's reply, if there was one.
  const std::string_view reply = error.what();
  const bool about_the_file = reply.size() >= 4 && reply.starts_with("55") && reply[2] >= '0' && reply[2] <= '3' &&
                              (reply[3] == ' ' || reply[3] == '-');
  return about_the_file ? Fared::Refused : Fared::Broke;
}

void Places::Took(const std::string& name, Fared fared) {
  const bool failed_before = memory_.FailedBefore(folder_, name);
  if (fared == Fared::Moved) {
    memory_.Passed(folder_, name);
  } else {
    memory_.Failed(folder_, name);
  }
  if (fared == Fared::Known && known_ > 0) {
    --known_;
  } else if (fared == Fared::Refused && !failed_before && first_failures_ > 0) {
    --first_failures_;
  } else if (fared != Fared::Moved || takers_ == Takers::Every) {
    TakeOne();
  }
}

bool Closing() { return CurrentEventPump().Terminated(); }

}  // namespace rvx
