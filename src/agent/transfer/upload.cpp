#include "agent/transfer/upload.h"

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>

#include "agent/packet_names.h"
#include "agent/transfer/outbox.h"
#include "agent/transfer/upload_kinds.h"
#include "platform/exclusive_file.h"

namespace rvx {
namespace {

using Content = UploadKind::Content;

enum class Outcome {
  Sent,
  /// Not sent, and no failure: the file is being written, or has gone already.
  Skipped,
  /// The server will not take this file.
  Refused,
  Broke,
  EndBatch
};

Fared FaredOf(Outcome outcome) {
  if (outcome == Outcome::Refused) return Fared::Refused;
  return outcome == Outcome::Sent ? Fared::Moved : Fared::Broke;
}

/// One run of one kind.
class Upload {
 public:
  Upload(const TransferContext& context, const UploadKind& kind)
      : context_(context),
        kind_(kind),
        http_(context.settings.IsHttp),
        member_(http_ ? kind.http : kind.ftp),
        queue_(context.folders.*kind.folder),
        bad_names_(context, queue_.string()),
        outbox_(context.folders.temp / "outbox" / kind.tag, queue_, StatusWriter(), context.AddMsg) {}

  void Run() {
    Say(member_.opening);
    const std::set<std::string> already_sent = outbox_.FinishEarlierUploads();
    StringList queued = ListQueue();
    context_.memory.PutFailuresLast(queue_.string(), queued, context_.Limit());
    const std::vector<RemotePath> candidates = Candidates(queued, already_sent);
    bad_names_.Finish();
    if (queued.empty()) return Say(member_.nothing);

    const StringList sent = SendBatch(candidates);
    Say(member_.closing);
    if (kind_.content == Content::Packet) context_.ReportPackets("Uploaded", "2", sent);
  }

 private:
  Outbox::MarkSent StatusWriter() const {
    if (kind_.content != Content::Packet) return {};
    return [this](const std::string& name) { return context_.tables.UpdateSendStatus(BaseName(name)); };
  }

  StringList ListQueue() {
    if (http_ || kind_.content != Content::Packet) return ListFilesByTime(queue_, kind_.mask, true);
    PacketList packets = bad_names_.NewPacketList();
    packets.LoadPktList(queue_, kind_.mask, true);
    return packets.TakeNames();
  }

  /// Files that can never go take no place in the batch, or enough of them would stop the queue.
  std::vector<RemotePath> Candidates(const StringList& queued, const std::set<std::string>& already_sent) {
    std::vector<RemotePath> candidates;
    for (const std::string& name : queued) {
      if (already_sent.contains(name)) continue;
      try {
        context_.CheckName(name);
        candidates.push_back({kind_.destination({BaseName(name), context_.site_no, context_.site_width}), name});
      } catch (const Exception& error) {
        bad_names_.Report(name, error.what());
      }
    }
    return candidates;
  }

  /// Up to the limit. Answers the base names of the files that went.
  StringList SendBatch(const std::vector<RemotePath>& candidates) {
    StringList sent;
    Places places(context_.memory, queue_.string(), context_.Limit());
    for (std::size_t i = 0; i < candidates.size() && places.Left() && !Closing(); ++i) {
      if (!places.Tries(candidates[i].name)) continue;
      // The places left, which counts down from the batch's size when nothing is refused.
      if (member_.counts_down) Say(fmt::format("Uploading file {}", std::min(places.Count(), candidates.size() - i)));
      const std::string& name = candidates[i].name;
      const Outcome outcome = ClaimAndSend(candidates[i]);
      if (outcome == Outcome::Sent) sent.emplace_back(BaseName(name));
      if (outcome == Outcome::Skipped) {
        places.TakeOne();
      } else {
        // A file that ends the batch waits behind the others in the next cycle, in case it is what breaks the link.
        places.Took(name, FaredOf(outcome));
      }
      if (outcome == Outcome::EndBatch) break;
    }
    return sent;
  }

  Outcome ClaimAndSend(const RemotePath& target) {
    const auto claim = outbox_.Claim(target.name);
    if (!claim) return Outcome::Skipped;
    return kind_.content == Content::Trace ? SendTrace(target) : SendAndRemove(target);
  }

  Outcome SendAndRemove(const RemotePath& target) {
    std::optional<ExclusiveFile> source;
    if (!Open(target.name, source)) return Outcome::Skipped;
    const std::string identity = Outbox::Identity(source->file());
    if (outbox_.WasSent(target.name, identity)) return Outcome::Skipped;

    const Outcome outcome = Put(source->file(), target);
    source.reset();
    if (outcome == Outcome::Sent) outbox_.Sent(target.name, identity);
    return outcome;
  }

  Outcome Send(const RemotePath& target) {
    std::optional<ExclusiveFile> source;
    return Open(target.name, source) ? Put(source->file(), target) : Outcome::Skipped;
  }

  /// The packet beside a trace is put away with it, but not sent.
  Outcome SendTrace(const RemotePath& trace) {
    const std::string base(BaseName(trace.name));
    const std::string xml = base + ".xml";
    Outcome outcome = Send(trace);
    if (http_ && outcome != Outcome::Sent) {
      Say("Error while uploading file " + trace.name);
    }
    if (outcome != Outcome::Sent) return outcome;

    if (FileExists(queue_ / xml)) {
      outcome = Send({trace.folder, xml});
    } else if (http_) {
      // Over HTTP a trace stays until its XML file has gone too.
      outcome = Outcome::Skipped;
    }
    if (outcome == Outcome::Sent) {
      for (const std::string& name : {trace.name, xml, base + ".pkt"}) PutAway(name);
    }
    return outcome;
  }

  void PutAway(const std::string& name) const {
    try {
      if (FileExists(queue_ / name)) MoveFile(queue_ / name, context_.folders.recvtracepath / name);
    } catch (const EOSError&) {
      // A trace that is still there goes again in the next cycle, which does no harm.
    }
  }

  bool Open(const std::string& name, std::optional<ExclusiveFile>& source) const {
    try {
      source.emplace(queue_ / name);
      return true;
    } catch (const EOSError& error) {
      const std::string_view prefix = http_ ? kHttpFailure : member_.cannot_open;
      // A file that is being written, or that another copy has just sent, is no news. One that we may not read is.
      const bool passing = error.code() == EBUSY || error.code() == ENOENT;
      if (!prefix.empty() || !passing) Say(fmt::format("{}{}", prefix, error.what()));
      return false;
    }
  }

  /// The web service refuses single files. Over FTP only a permanent reply about the file does; any other failure is
  /// taken for one of the connection.
  Outcome Put(File& source, const RemotePath& target) const {
    try {
      context_.store.Put(source, target);
      return Outcome::Sent;
    } catch (const Exception& error) {
      const bool refused = FaredOf(error) == Fared::Refused;
      if (!http_ && refused) {
        ReportFailure(target.name, fmt::format("{}: {}", target.Text(context_.settings.slash), error.what()));
        return Outcome::Refused;
      }
      if (!http_) return FailBatch(target.name, error);
      Say(fmt::format("{}{}", kHttpFailure, error.what()));
      return refused ? Outcome::Refused : Outcome::Broke;
    } catch (const std::exception& error) {
      return FailBatch(target.name, error);
    }
  }

  Outcome FailBatch(const std::string& name, const std::exception& error) const {
    ReportFailure(name, error.what());
    return Outcome::EndBatch;
  }

  void ReportFailure(const std::string& name, const std::string& reason) const {
    if (!http_ && kind_.content == Content::Packet) {
      Say(fmt::format("Error while uploading file {}. \n\r{}", name, reason));
    } else {
      Say("Error while uploading file");
      Say(reason);
    }
  }

  void Say(std::string_view line) const {
    if (!line.empty()) context_.AddMsg(std::string(line));
  }

  static constexpr std::string_view kHttpFailure = "UploadFileToHttpServer";

  const TransferContext& context_;
  const UploadKind& kind_;
  const bool http_;
  const UploadMember& member_;
  const fs::path& queue_;
  BadNames bad_names_;
  Outbox outbox_;
};

}  // namespace

void RunSendStage(const TransferContext& context) {
  for (const UploadKind& kind : UploadKinds()) {
    if (Closing()) return;
    if (kind.content != Content::Trace || context.settings.SendFailedPkts) Upload(context, kind).Run();
  }
}

}  // namespace rvx
