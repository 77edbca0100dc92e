#include "agent/transfer/download_batch.h"

#include "agent/packet_names.h"

namespace rvx {
namespace {

using Content = DownloadKind::Content;

/// Who is to fetch a file.
enum class Taker { Us, AnotherCopy, AnotherSite };

bool InRange(int site_no, const Settings& settings) {
  return settings.Ssiteno <= site_no && site_no <= settings.Esiteno;
}

StringList InOrder(const TransferContext& context, const DownloadKind& kind, StringList listed, BadNames& bad_names) {
  if (kind.content != Content::Packet) {
    ResolveFileNames(listed);
  } else if (!context.settings.IsHttp) {
    PacketList packets = bad_names.NewPacketList();
    packets.LoadPktListFromNames(std::move(listed));
    return packets.TakeNames();
  }
  return listed;
}

Taker TakerOf(const TransferContext& context, const DownloadKind& kind, const std::string& name) {
  const Settings& settings = context.settings;
  const int width = context.site_width;
  if (kind.content == Content::LostMarker) {
    return SiteNumber(PacketSender(BaseName(name), width)) == context.site_no ? Taker::Us : Taker::AnotherSite;
  }
  // A sender that goes into a row has to be a number in either mode.
  if (!settings.qrmulsite && kind.row == DownloadKind::Row::None) return Taker::Us;

  bool in_range = true;
  if (kind.content == Content::Packet) in_range = IsSiteInRange(BaseName(name), settings, width);
  if (kind.content == Content::Attachment) in_range = InRange(SiteNumber(AttachmentName(name, width).sender), settings);
  return in_range || !settings.qrmulsite ? Taker::Us : Taker::AnotherCopy;
}

/// The name of the decompressed copy, for a file that gets one.
std::optional<std::string> DecodedName(const DownloadKind& kind, const std::string& name, int site_width) {
  if (kind.content == Content::Packet) return std::string(BaseName(name)) + ".xml";
  if (kind.content == Content::Attachment) return AttachmentName(name, site_width).Decoded();
  if (kind.content == Content::Structure && IsCFile(name)) return name.substr(3);
  return std::nullopt;
}

IncomingFile Describe(const TransferContext& context, const DownloadKind& kind, const std::string& name) {
  const fs::path& folder = context.folders.*kind.folder;
  const auto decoded = DecodedName(kind, name, context.site_width);
  if (!decoded) return {.name = name, .target = folder / name};
  if (!IsPlainFileName(*decoded)) throw Exception("Its decoded copy would have no plain file name");
  return {.name = name, .target = folder / kind.subfolder / *decoded, .compressed = true};
}

}  // namespace

bool IsSiteInRange(std::string_view base, const Settings& settings, int site_width) {
  return InRange(SiteNumber(PacketSender(base, site_width)), settings);
}

const IncomingFile* DownloadBatch::Next() {
  while (places_.Left() && next_ < entries_.size()) {
    const Entry& entry = entries_[next_++];
    if (entry.file) return &*entry.file;
    places_.TakeOne();
  }
  return nullptr;
}

void DownloadBatch::Took(Fared fared) { places_.Took(entries_[next_ - 1].file->name, fared); }

std::optional<DownloadBatch> ChooseDownloads(const TransferContext& context, const DownloadKind& kind,
                                             StringList listed, const std::set<std::string>& postponed) {
  const std::size_t room = kind.content == Content::Patch ? listed.size() : context.Limit();
  const std::size_t count = listed.size();
  const std::string folder = kind.source(SiteFolder(context.site_no)).Text("/");
  BadNames bad_names(context, folder);
  StringList names = InOrder(context, kind, std::move(listed), bad_names);
  context.memory.PutFailuresLast(folder, names);

  std::size_t not_ours = 0;
  std::vector<DownloadBatch::Entry> entries;
  for (const std::string& name : names) {
    try {
      context.CheckName(name);
      const Taker taker = TakerOf(context, kind, name);
      if (taker == Taker::AnotherSite) ++not_ours;
      if (taker == Taker::AnotherSite || postponed.contains(name)) continue;
      entries.push_back(taker == Taker::Us ? DownloadBatch::Entry{Describe(context, kind, name)}
                                           : DownloadBatch::Entry{});
    } catch (const Exception& error) {
      bad_names.Report(name, error.what());
    }
  }
  bad_names.Finish();
  if (not_ours == count) return std::nullopt;
  return DownloadBatch(std::move(entries), Places(context.memory, folder, room));
}

}  // namespace rvx
