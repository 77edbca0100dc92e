#include "agent/status_tables.h"

#include <fmt/core.h>

#include <utility>
#include <vector>

#include "data/dataset.h"
#include "data/db_manager.h"
#include "foundation/session.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/sql_literal.h"

namespace rvx {
namespace {

constexpr TDateTime kOneSecond = 1.0 / (24 * 60 * 60);

/// The present time, but never the text that the row has already: the change is how a write of ours is recognised
/// after an interruption.
std::string TimeOfReceipt(const RowState& found) {
  const TDateTime now = Now();
  const std::string text = DateTimeToStr(now);
  return text == found.received_on ? DateTimeToStr(now + kOneSecond) : text;
}

bool HasKey(const AttachmentRecord& record) { return !record.recordid.empty() && !record.attachmentfile.empty(); }

using ColumnValues = std::vector<std::pair<std::string_view, std::string_view>>;

/// Some databases name the value that a column refuses, but not the column, which an older table may have made too
/// narrow for it.
std::string NamingColumns(std::string message, const ColumnValues& values) {
  for (const auto& [column, value] : values) {
    if (!value.empty() && Contains(message, fmt::format("\"{}\"", value)) && !Contains(message, column)) {
      message += fmt::format(" (column {})", column);
    }
  }
  return message;
}

}  // namespace

StatusTables::StatusTables(TDBManager& dbm, bool direct, MessageSink add_msg)
    : dbm_(dbm),
      direct_(direct),
      add_msg_(std::move(add_msg)),
      q_(dbm.GetXDS()),
      lxds_(dbm.GetXDS()),
      lookup_(dbm.GetXDS()) {
  lookup_->SetBuffered(true);
}

StatusTables::~StatusTables() = default;

bool StatusTables::UpdateSendStatus(std::string_view base) {
  if (direct_) return UpdateDirectSendStatus(base);
  return Guarded("executing UpdateSendStatus", [&] { MarkSent("sendpkts", base); });
}

bool StatusTables::UpdateDirectSendStatus(std::string_view base) {
  return Guarded("executing UpdateDirectSendStatus", [&] { MarkSent("directsendpkts", base); });
}

std::optional<RowState> StatusTables::FindRecvStatus(std::string_view base) {
  std::optional<RowState> found;
  Guarded(direct_ ? "executing UpdDirectRecvStatus" : "executing UpdRecvStatus", [&] {
    const char* table = direct_ ? "directrecvpkts" : "recvpkts";
    found = LookUp(fmt::format("select * from {} where pktdate=:pktdate", table), {base}, "recdon");
  });
  return found;
}

bool StatusTables::UpdRecvStatus(std::string_view base, const PacketStatus& status, const RowState& found) {
  if (direct_) return UpdDirectRecvStatus(base, status.status, found);
  return Guarded("executing UpdRecvStatus", [&] {
    BeginPacketRow("recvpkts", base, found);
    q_->Submit("transid", status.transid, "c");
    q_->Submit("recordid", status.recordid, "n");
    q_->Submit("status", status.status, "c");
    q_->Submit("pktid", status.pktid, "c");
    q_->Post();
  });
}

bool StatusTables::UpdDirectRecvStatus(std::string_view base, std::string_view status, const RowState& found) {
  return Guarded("executing UpdDirectRecvStatus", [&] {
    BeginPacketRow("directrecvpkts", base, found);
    q_->Submit("status", status, "c");
    q_->Post();
  });
}

std::optional<RowState> StatusTables::FindRecvAttachment(std::string_view name) {
  std::optional<RowState> found;
  Guarded("executing UpdateRecvAttachmentStatus", [&] {
    const auto record = AttachmentRecord::FromName(name, gf().LenMaxSiteNo);
    const char* statement = "select * from recvattachments where recordid=:recordid and attachmentfile=:attachmentfile";
    found = HasKey(record) ? LookUp(statement, {record.recordid, record.attachmentfile}, "recvedon") : RowState();
  });
  return found;
}

bool StatusTables::UpdateRecvAttachments(std::string_view name, const RowState& found) {
  add_msg_("Updating recvattachments table");
  AttachmentRecord record;
  const auto parse = [&] { record = AttachmentRecord::FromName(name, gf().LenMaxSiteNo); };
  return Guarded("updating recvattachments table", parse) &&
         UpdateRecvAttachmentStatus(record, "Received from file server.", found);
}

bool StatusTables::UpdateRecvAttachmentStatus(const AttachmentRecord& record, std::string_view status,
                                              const RowState& found) {
  gf().DoDebug.Msg("UpdateRecvAttachmentStatus starts.");
  if (!HasKey(record)) return true;
  const std::string received_on = TimeOfReceipt(found);
  const ColumnValues values = {{"transid", record.transid},
                               {"recordid", record.recordid},
                               {"attachmentid", record.attachmentid},
                               {"attachmentfile", record.attachmentfile},
                               {"fromsite", record.fromsite},
                               {"recvedon", received_on},
                               {"status", status}};
  const bool written = Guarded("executing UpdateRecvAttachmentStatus", [&] {
    try {
      for (const auto& [column, value] : values) lxds_->Submit(column, value, "c");
      lxds_->AddOrEdit("recvattachments", fmt::format("recordid={} and attachmentfile = {}", Literal(record.recordid),
                                                      Literal(record.attachmentfile)));
    } catch (const SqlError& error) {
      if (error.cause() != SqlError::Cause::Refused) throw;
      throw SqlError(NamingColumns(error.what(), values), error.cause(), error.code());
    }
  });
  gf().DoDebug.Msg("UpdateRecvAttachmentStatus ends.");
  return written;
}

bool StatusTables::Guarded(std::string_view activity, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const Exception& error) {
    add_msg_(fmt::format("Error while {} - {}", activity, error.what()));
    return false;
  }
}

void StatusTables::MarkSent(std::string_view table, std::string_view base) {
  q_->Edit(table, "pktdate=" + Literal(base));
  q_->Submit("senton", DateTimeToStr(Now()), "c");
  q_->Submit("status", "sent", "c");
  q_->Post();
}

void StatusTables::BeginPacketRow(std::string_view table, std::string_view base, const RowState& found) {
  if (found.exists) {
    q_->Edit(table, "pktdate=" + Literal(base));
  } else {
    q_->Append(table);
  }
  q_->Submit("pktdate", base, "c");
  q_->Submit("fromsite", PacketSender(base, gf().LenMaxSiteNo), "c");
  q_->Submit("recdon", TimeOfReceipt(found), "c");
}

RowState StatusTables::LookUp(const std::string& statement, std::initializer_list<std::string_view> key,
                              std::string_view column) {
  lookup_->close();
  TClientDataSet& rows = *lookup_->CDS;
  rows.SetCommandText(statement);
  int position = 0;
  for (const std::string_view value : key) lookup_->AssignParam(position++, value, "c");
  lookup_->open();
  if (rows.IsEmpty()) return {};
  return {.exists = true,
          .received_on = rows.FieldByName(column).AsString(),
          .status = rows.FieldByName("status").AsString()};
}

std::string StatusTables::Literal(std::string_view text) const {
  return gf().MsSql_Unicode_Char + SqlLiteral(dbm_.Connection->DbType, text);
}

TGeneralFunctions& StatusTables::gf() const { return *dbm_.gf; }

}  // namespace rvx
