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

std::vector<std::string_view> DownloadBatch::Names() const {
  std::vector<std::string_view> names;
  for (const Entry& entry : entries_) {
    if (entry.ours) names.emplace_back(entry.name);
  }
  return names;
}

const IncomingFile* DownloadBatch::Next() {
  while (places_.Left() && next_ < entries_.size()) {
    const Entry& entry = entries_[next_++];
    if (!entry.ours) {
      places_.TakeOne();
    } else if (places_.Tries(entry.name)) {
      current_ = Describe(context_, kind_, entry.name);
      return &current_;
    }
  }
  return nullptr;
}

std::optional<DownloadBatch> ChooseDownloads(const TransferContext& context, const DownloadKind& kind,
                                             StringList listed, const std::set<std::string>& postponed) {
  const std::size_t count = listed.size();
  const std::string folder = kind.source(SiteFolder(context.site_no)).Text("/");
  BadNames bad_names(context, folder);
  StringList names = InOrder(context, kind, std::move(listed), bad_names);
  // Patches come all at once, but only so many of them may fail, as many as the other kinds' files by default.
  const bool patches = kind.content == Content::Patch;
  const std::size_t room = patches ? kFirstFailures : context.Limit();
  context.memory.PutFailuresLast(folder, names, room);

  std::size_t not_ours = 0;
  std::vector<DownloadBatch::Entry> entries;
  entries.reserve(names.size());
  for (std::string& name : names) {
    try {
      context.CheckName(name);
      const Taker taker = TakerOf(context, kind, name);
      if (taker == Taker::AnotherSite) ++not_ours;
      if (taker == Taker::AnotherSite || postponed.contains(name)) continue;
      // Next describes it once more; this tells whether it can be described at all.
      if (taker == Taker::Us) Describe(context, kind, name);
      entries.push_back({.name = std::move(name), .ours = taker == Taker::Us});
    } catch (const Exception& error) {
      bad_names.Report(name, error.what());
    }
  }
  bad_names.Finish();
  if (not_ours == count) return std::nullopt;
  const Places places(context.memory, folder, room, patches ? Places::Takers::Failures : Places::Takers::Every);
  return DownloadBatch(context, kind, std::move(entries), places);
}

}  // namespace rvx
