#include "agent/transfer/download.h"

#include <fmt/core.h>

#include <map>

#include "agent/packet_names.h"
#include "agent/transfer/delivery.h"

namespace rvx {
namespace {

using Content = DownloadKind::Content;

enum class Then {
  NextFile,
  /// The file stays on the server for a later cycle.
  Refused,
  Broke,
  /// As NextFile, for the very file that was delivered before.
  Again,
  EndBatch
};

Fared FaredOf(Then then) {
  if (then == Then::Refused) return Fared::Refused;
  if (then == Then::Again) return Fared::Known;
  return then == Then::Broke ? Fared::Broke : Fared::Moved;
}

/// A sender that never heard that the server took a file tries again. Lost markers are all alike, though, and one that
/// comes again under a name is a new request for its packet: a second one costs no more than a packet that is known.
bool Remembers(const DownloadKind& kind) { return kind.content != Content::LostMarker; }

/// One run of one kind. For each file the order is: deliver it, write its row, delete the server's copy.
class Download {
 public:
  Download(const TransferContext& context, const DownloadKind& kind)
      : context_(context),
        kind_(kind),
        http_(context.settings.IsHttp),
        member_(http_ ? kind.http : kind.ftp),
        source_(kind.source(SiteFolder(context.site_no))),
        shown_source_(source_.Text(context.settings.slash)),
        inbox_(context.folders.temp / "inbox" / kind.tag, Remembers(kind)),
        delivery_(context, kind, inbox_) {}

  void Run() {
    std::optional<Listing> listed = CatchUpAndList();
    if (!listed) {
      // A failed listing shows no name, yet its names are not gone: nothing is forgotten of them.
      if (http_ && kind_.content == Content::Packet) Say(std::string(member_.nothing));
      return;
    }
    auto batch = ChooseDownloads(context_, kind_, std::move(listed->names), rows_owed_);
    if (!batch) return Say(std::string(member_.nothing));

    inbox_.Prepare();
    inbox_.PruneMemory();
    inbox_.Expect(batch->Names());
    while (const IncomingFile* file = batch->Next()) {
      const Then then = Closing() ? Then::EndBatch : ClaimAndReceive(*file);
      if (then == Then::EndBatch) break;
      batch->Took(FaredOf(then));
    }
    ForgetGone();
    if (kind_.content == Content::Packet) context_.ReportPackets("Downloaded", "3", fetched_);
  }

 private:
  /// Finishes what earlier runs left. A note may go once its file is no longer listed, and it stays claimed across the
  /// listing so that it cannot meanwhile have become another copy's note of a newer file.
  std::optional<Listing> CatchUpAndList() {
    std::map<std::string, NameLocks::Lock> finished;
    for (const std::string& name : inbox_.Unfinished()) {
      auto claim = inbox_.Claim(name);
      const auto arrival = claim && !Closing() ? inbox_.Recall(name) : std::nullopt;
      if (!arrival) continue;
      if (delivery_.CatchUpRow(name, *arrival)) {
        finished.emplace(name, std::move(*claim));
      } else {
        rows_owed_.insert(name);
      }
    }

    std::optional<Listing> listed = List();
    if (listed && listed->whole && !finished.empty()) {
      StringList names = listed->names;
      StripFolders(names);
      for (const std::string& name : names) finished.erase(name);
      for (const auto& [name, claim] : finished) inbox_.Retire(name);
    }
    return listed;
  }

  /// A server may confirm a deletion that it has not done, and a note forgotten too early would have the file
  /// delivered again. So notes go only for the names that a listing no longer shows, claimed across it as above.
  void ForgetGone() {
    std::map<std::string, NameLocks::Lock> gone;
    for (const std::string& name : deleted_) {
      if (auto claim = inbox_.Claim(name)) gone.emplace(name, std::move(*claim));
    }
    if (gone.empty()) return;
    Listing listing;
    try {
      listing = context_.store.Survey(source_, kind_.mask);
    } catch (const Exception&) {
      return;
    }
    if (!listing.whole) return;
    StringList& names = listing.names;
    StripFolders(names);
    for (const std::string& name : names) gone.erase(name);
    for (const auto& [name, claim] : gone) inbox_.Retire(name);
  }

  std::optional<Listing> List() const {
    try {
      return context_.store.Survey(source_, kind_.mask);
    } catch (const Exception& error) {
      Say(http_ ? "Error while listing from Server" : "Error while listing from FTP");
      if (!http_) Say("Path : " + shown_source_);
      Say(error.what());
      return std::nullopt;
    }
  }

  Then ClaimAndReceive(const IncomingFile& file) {
    const auto claim = inbox_.Claim(file.name);
    if (!claim) return Then::NextFile;
    std::optional<Arrival> earlier = inbox_.Recall(file.name);
    if (!earlier) earlier = inbox_.Remembered(file.name);
    const Then then = Receive(file, earlier);
    inbox_.DropHalfDone(file.name);
    return then;
  }

  Then Receive(const IncomingFile& file, const std::optional<Arrival>& earlier) {
    Then failure = Then::Broke;
    const auto size = Fetch(file.name, failure);
    if (!size) return failure;
    fetched_.emplace_back(BaseName(file.name));
    if (kind_.verbose) {
      Say(fmt::format("Downloaded file {} size ={}", (context_.folders.*kind_.folder / file.name).string(), *size));
    }
    if (*size == 0 && kind_.content == Content::Structure) {
      // The server is probably still being given this file, and those after it.
      if (file.compressed) Say("Decoding file " + file.name);
      return file.compressed ? Then::EndBatch : Then::Refused;
    }
    const Accepted accepted = delivery_.Accept(file, earlier);
    if (accepted == Accepted::No) return Then::Refused;
    const Then then = DeleteOnServer(file.name);
    return then == Then::NextFile && accepted == Accepted::Again ? Then::Again : then;
  }

  /// Answers the size, or nothing and what the `failure` was.
  std::optional<std::uint64_t> Fetch(const std::string& name, Then& failure) const {
    Say("Downloading " + shown_source_ + name);
    try {
      File fetched(inbox_.Fetched(name), File::Mode::Create);
      context_.store.Get({source_, name}, fetched);
      return fetched.Size();
    } catch (const NoFileInReply& error) {
      if (kind_.content == Content::LostMarker) return 0;
      ReportFailedFetch(name, error.what());
      failure = Then::Refused;
    } catch (const Exception& error) {
      ReportFailedFetch(name, error.what());
      if (FaredOf(error) == Fared::Refused) failure = Then::Refused;
    }
    return std::nullopt;
  }

  void ReportFailedFetch(const std::string& name, const std::string& reason) const {
    if (!http_ && kind_.content == Content::Packet) {
      Say(fmt::format("Error while downloading file {}. \n\r{}", name, reason));
    } else {
      Say("Error while downloading file " + name);
      Say(reason);
    }
    if (kind_.verbose) Say("Error while downloading. System will try to download in the next cycle.");
  }

  Then DeleteOnServer(const std::string& name) {
    const bool silent = member_.server.empty();
    if (!silent) Say(fmt::format("Deleting file from {}", member_.server));
    try {
      context_.store.Delete({source_, name});
    } catch (const Exception& error) {
      if (silent) return Then::NextFile;
      Say(fmt::format("Error while deleting from {}", member_.server));
      Say(error.what());
      return Then::EndBatch;
    }
    deleted_.push_back(name);
    return Then::NextFile;
  }

  void Say(const std::string& line) const { context_.AddMsg(line); }

  const TransferContext& context_;
  const DownloadKind& kind_;
  const bool http_;
  const DownloadMember& member_;
  const RemoteFolder source_;
  /// Messages show the FTP form over both transports.
  const std::string shown_source_;
  Inbox inbox_;
  const Delivery delivery_;
  /// Delivered, but the database refuses their rows. They stay on the server and are not fetched again.
  std::set<std::string> rows_owed_;
  /// The base names for the report to the web service.
  StringList fetched_;
  /// Deleted on the server, as far as it says.
  StringList deleted_;
};

}  // namespace

void RunReceiveStage(const TransferContext& context) {
  for (const DownloadKind& kind : DownloadKinds()) {
    if (Closing()) return;
    Download(context, kind).Run();
  }
}

}  // namespace rvx
