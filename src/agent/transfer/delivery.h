#pragma once

#include <optional>
#include <string>

#include "agent/transfer/download_batch.h"
#include "agent/transfer/inbox.h"

namespace rvx {

/// How a fetched file was taken.
enum class Accepted {
  /// Not whole on the disk with its row, so the server's copy stays. It has been reported.
  No,
  Anew,
  /// It is the very file that was delivered before, and only the server's copy is left to go.
  Again,
};

/// The local half of a download: from the fetched file to the decoded one in its place, and its row. The caller holds
/// the name's claim.
class Delivery {
 public:
  /// All three must outlive it.
  Delivery(const TransferContext& context, const DownloadKind& kind, const Inbox& inbox)
      : context_(context), kind_(kind), inbox_(inbox) {}

  /// Delivers the fetched file, unless it is the `earlier` one again, and writes its row.
  Accepted Accept(const IncomingFile& file, const std::optional<Arrival>& earlier) const;

  /// Writes the row of a file that was delivered before, unless that has been done. False when it is still owed.
  bool CatchUpRow(const std::string& name, const Arrival& arrival) const;

 private:
  bool AcceptNew(const IncomingFile& file, Arrival arrival) const;
  Accepted AcceptAgain(const IncomingFile& file, const Arrival& arrival, const Arrival& earlier) const;
  void ReportKnown(const std::string& name, const Arrival& earlier) const;
  void Decode(const IncomingFile& file) const;
  void KeepAsFetched(const IncomingFile& file) const;
  void DeliverContent(const IncomingFile& file, const Arrival& arrival) const;
  void ReportDecoded(const IncomingFile& file, std::uint64_t size) const;
  void MarkEmptyPacket(const std::string& name, const Arrival& arrival) const;
  bool AsksForResend(const Arrival& arrival) const;

  std::optional<RowState> FindRow(const std::string& name) const;
  bool WriteRow(const std::string& name, const Arrival& arrival) const;
  void MarkRecorded(const std::string& name) const;

  const TransferContext& context_;
  const DownloadKind& kind_;
  const Inbox& inbox_;
};

}  // namespace rvx
