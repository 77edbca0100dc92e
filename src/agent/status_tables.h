#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/message_view.h"
#include "agent/packet_names.h"

namespace rvx {

class TDBManager;
class TGeneralFunctions;
class TXDS;

/// How the row of a received file stands. Every write of ours changes it.
struct RowState {
  /// Each write gives the row a new time of receipt, so a row that stands otherwise has been written since.
  bool operator==(const RowState& other) const { return exists == other.exists && received_on == other.received_on; }

  bool exists = false;
  /// The time of receipt, as the row has it.
  std::string received_on;
  /// What the posting component made of it, such as "resend".
  std::string status;
};

/// The columns of a packet's row that tell the posting component what to do.
struct PacketStatus {
  std::string_view status;
  std::string_view transid;
  std::string_view recordid;
  std::string_view pktid;
};

inline constexpr PacketStatus kReceived{
    .status = "Received", .transid = "NA", .recordid = "0", .pktid = "To be posted"};
inline constexpr PacketStatus kResend{.status = "resend"};

/// The rows that the site database keeps about sent and received files. No operation throws: a failure is written to
/// the message view and answered with false, or with nothing. `base` is a packet's name less ".pkt".
class StatusTables {
 public:
  /// `dbm` must be connected, and outlive the tables. With `direct`, packets go into the direct tables.
  StatusTables(TDBManager& dbm, bool direct, MessageSink add_msg);
  ~StatusTables();

  /// A packet without a row is no failure.
  bool UpdateSendStatus(std::string_view base);
  bool UpdateDirectSendStatus(std::string_view base);

  // A row is looked up first, and then inserted or updated according to what was `found`.

  std::optional<RowState> FindRecvStatus(std::string_view base);
  bool UpdRecvStatus(std::string_view base, const PacketStatus& status, const RowState& found);
  bool UpdDirectRecvStatus(std::string_view base, std::string_view status, const RowState& found);

  std::optional<RowState> FindRecvAttachment(std::string_view name);
  bool UpdateRecvAttachments(std::string_view name, const RowState& found);
  /// Writes nothing, successfully, for an attachment without a record id or a file name.
  bool UpdateRecvAttachmentStatus(const AttachmentRecord& record, std::string_view status, const RowState& found);

 private:
  bool Guarded(std::string_view activity, const std::function<void()>& work);
  void MarkSent(std::string_view table, std::string_view base);
  void BeginPacketRow(std::string_view table, std::string_view base, const RowState& found);
  RowState LookUp(const std::string& statement, std::initializer_list<std::string_view> key, std::string_view column);
  std::string Literal(std::string_view text) const;
  TGeneralFunctions& gf() const;

  TDBManager& dbm_;
  bool direct_;
  MessageSink add_msg_;
  /// For the rows of packets, for those of attachments, and for the look-ups of both.
  std::unique_ptr<TXDS> q_;
  std::unique_ptr<TXDS> lxds_;
  std::unique_ptr<TXDS> lookup_;
};

}  // namespace rvx
