#include "agent/transfer/delivery.h"

#include <fmt/core.h>

#include <array>

#include "agent/packet_names.h"
#include "foundation/compression.h"
#include "foundation/md5.h"
#include "platform/date_time.h"
#include "platform/desktop.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

using Content = DownloadKind::Content;
using Row = DownloadKind::Row;

/// To be called for each piece of a file. One of gigabytes would otherwise look like a hang to the watchdog.
auto StayResponsive() {
  return [pieces = 0U]() mutable {
    if (++pieces % 64 == 0) CurrentEventPump().ProcessMessages();
  };
}

Arrival Examine(const fs::path& fetched) {
  File input(fetched, File::Mode::Read);
  TMD5 digest;
  std::array<char, 64 * 1024> buffer;
  auto on_progress = StayResponsive();
  for (std::size_t count = input.Read(buffer); count > 0; count = input.Read(buffer)) {
    digest.Update(std::string_view(buffer.data(), count));
    on_progress();
  }
  return {.fingerprint = digest.AsString(), .empty = input.Size() == 0};
}

/// Answers the size.
std::uint64_t Flush(const fs::path& path) {
  File file(path, File::Mode::Read);
  file.Sync();
  return file.Size();
}

bool IsSameFile(const Arrival& earlier, const Arrival& now) {
  // A note that a power cut left without text is ours; one that is remembered has its digest.
  return earlier.fingerprint == now.fingerprint || (earlier.fingerprint.empty() && !earlier.retired);
}

/// A server empties a file as its upload begins, so a sender's retry that broke off leaves nothing under the name of
/// the whole file that came before. That copy tells nothing new.
bool IsBrokenRetry(const Arrival& earlier, const Arrival& now) {
  return now.empty && !earlier.empty && !earlier.fingerprint.empty();
}

/// A day of the memory, "20261231", as the short date of the locale.
std::string ShownDay(const std::string& day) {
  const auto number = [&](std::size_t start, std::size_t length) { return StrToInt(day.substr(start, length)); };
  const auto date = TryEncodeDate(number(0, 4), number(4, 2), number(6, 2));
  return date ? DateToStr(*date) : day;
}

}  // namespace

Accepted Delivery::Accept(const IncomingFile& file, const std::optional<Arrival>& earlier) const {
  try {
    const Arrival arrival = Examine(inbox_.Fetched(file.name));
    const bool known = earlier && (IsSameFile(*earlier, arrival) || IsBrokenRetry(*earlier, arrival));
    if (!known) return AcceptNew(file, arrival) ? Accepted::Anew : Accepted::No;
    if (earlier->retired) return AcceptAgain(file, arrival, *earlier);
    // The interruption may have come before the flush.
    SyncFolder(AsksForResend(*earlier) ? context_.folders.emptypath : file.target.parent_path());
    return CatchUpRow(file.name, *earlier) ? Accepted::Again : Accepted::No;
  } catch (const Exception& error) {
    context_.AddMsg(fmt::format("Error while {} file {}", file.compressed ? "decoding" : "downloading", file.name));
    context_.AddMsg(error.what());
    return Accepted::No;
  }
}

bool Delivery::CatchUpRow(const std::string& name, const Arrival& arrival) const {
  if (arrival.recorded || kind_.row == Row::None) return true;
  const auto row = FindRow(name);
  if (!row) return false;
  if (!row->exists || *row == arrival.row) {
    Arrival owed = arrival;
    owed.row = *row;
    return WriteRow(name, owed);
  }
  // Our write went through before the interruption, and the row is the posting component's now.
  MarkRecorded(name);
  return true;
}

bool Delivery::AcceptNew(const IncomingFile& file, Arrival arrival) const {
  const bool resend = AsksForResend(arrival);
  if (file.compressed && !resend) Decode(file);

  const auto row = FindRow(file.name);
  if (!row) return false;
  arrival.row = *row;
  if (resend) {
    MarkEmptyPacket(file.name, arrival);
  } else {
    DeliverContent(file, arrival);
  }
  return WriteRow(file.name, arrival);
}

/// The very file came again after its server's copy had gone, as when its sender never heard that the server took
/// it, or a retry of it broke off. Its row is the posting component's, which asks for the packet anew with "resend".
Accepted Delivery::AcceptAgain(const IncomingFile& file, const Arrival& arrival, const Arrival& earlier) const {
  const auto row = FindRow(file.name);
  if (!row) return Accepted::No;
  if (SameText(row->status, kResend.status)) return AcceptNew(file, arrival) ? Accepted::Anew : Accepted::No;
  ReportKnown(file.name, earlier);
  inbox_.SeenAgain(file.name, earlier);
  return Accepted::Again;
}

/// Whoever misses the file learns why it did not come, as after the database was restored to a day before it.
void Delivery::ReportKnown(const std::string& name, const Arrival& earlier) const {
  const std::string on = ShownDay(earlier.remembered.since);
  context_.AddMsg(
      kind_.content == Content::Packet
          ? fmt::format("Packet {} was delivered on {}, and this copy is only deleted. To ask for it again, "
                        "give it a row with the status resend.",
                        name, on)
          : fmt::format("File {} was delivered on {}, and this copy is only deleted.", name, on));
}

/// Throws unless the decoded file is whole.
void Delivery::Decode(const IncomingFile& file) const {
  if (kind_.verbose) context_.AddMsg("Decoding file " + file.name);
  File decoded(inbox_.Decoded(file.name), File::Mode::Create);
  // On the disk of the fetched file, which already counts.
  DownloadCeiling ceiling(decoded, "decoded file");
  const CompressResult result =
      TCompress::DecompressInto(inbox_.Fetched(file.name), decoded, &ceiling, StayResponsive());
  // An attachment may be an empty file, but a document may not.
  const bool usable = result && (decoded.Size() > 0 || kind_.content == Content::Attachment);
  // A packet is kept in any case, for whoever has to find out what is wrong with it.
  if (usable || kind_.content == Content::Packet) KeepAsFetched(file);
  if (usable) return;
  if (!result) throw Exception(result.reason);
  if (kind_.content == Content::Packet && !FileExists(file.target)) WriteFile(file.target, "");
  ReportDecoded(file, 0);
  throw Exception("The decoded file is empty");
}

void Delivery::KeepAsFetched(const IncomingFile& file) const {
  MoveFile(inbox_.Fetched(file.name), context_.folders.*kind_.folder / file.name);
}

void Delivery::DeliverContent(const IncomingFile& file, const Arrival& arrival) const {
  const fs::path whole = file.compressed ? inbox_.Decoded(file.name) : inbox_.Fetched(file.name);
  const std::uint64_t size = Flush(whole);
  inbox_.Deliver(file.name, arrival, whole, file.target);
  SyncFolder(file.target.parent_path());
  if (file.compressed) ReportDecoded(file, size);
}

void Delivery::ReportDecoded(const IncomingFile& file, std::uint64_t size) const {
  if (kind_.verbose) context_.AddMsg(fmt::format("Decoded into {} size ={}", file.target.string(), size));
}

/// The marker is delivered like any file, because a second one would have the packet sent and posted twice.
void Delivery::MarkEmptyPacket(const std::string& name, const Arrival& arrival) const {
  const fs::path& markers = context_.folders.emptypath;
  try {
    if (FileExists(markers / name)) {
      inbox_.Remember(name, arrival);
    } else {
      inbox_.Deliver(name, arrival, inbox_.Fetched(name), markers / name);
    }
    SyncFolder(markers);
  } catch (const EOSError& error) {
    throw Exception(fmt::format("Zero file. {}", error.what()));
  }
  TryDeleteFile(context_.folders.recvpath / name);
}

bool Delivery::AsksForResend(const Arrival& arrival) const { return arrival.empty && kind_.content == Content::Packet; }

std::optional<RowState> Delivery::FindRow(const std::string& name) const {
  if (kind_.row == Row::Packet) return context_.tables.FindRecvStatus(BaseName(name));
  if (kind_.row == Row::Attachment) return context_.tables.FindRecvAttachment(name);
  return RowState();
}

bool Delivery::WriteRow(const std::string& name, const Arrival& arrival) const {
  if (kind_.row == Row::None) return true;
  if (kind_.row == Row::Packet) {
    context_.AddMsg("Updating status");
    if (!context_.tables.UpdRecvStatus(BaseName(name), arrival.empty ? kResend : kReceived, arrival.row)) return false;
  } else if (!context_.tables.UpdateRecvAttachments(name, arrival.row)) {
    return false;
  }
  MarkRecorded(name);
  return true;
}

/// Only matters for a row that its reader deletes: any other shows by itself that it has been written.
void Delivery::MarkRecorded(const std::string& name) const {
  try {
    inbox_.MarkRecorded(name);
  } catch (const EOSError& error) {
    context_.AddMsg(error.what());
  }
}

}  // namespace rvx
