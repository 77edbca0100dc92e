// TQrProvider: the marks by which a session tells the others which record it has loaded.

#include <fmt/core.h>

#include "data/db_manager.h"
#include "provider/checked_input.h"
#include "provider/provider.h"
#include "provider/provider_state.h"

namespace rvx {
namespace {

constexpr std::string_view kDelete = "DeleteTransControl";
constexpr std::string_view kDeleteOverload = "DeleteTransControl (Overload)";

bool AppliesToTextIds(const TGeneralFunctions& gf) {
  return gf.Qrn_LockOnRead && !StartsWithText(gf.username, "portal");
}

std::string SessionKey(const ProviderState& state) {
  return state.gf.IsService ? state.gf.SessionId : std::to_string(state.dbm.Connection->ConnectNo);
}

std::string OfUser(const ProviderState& state, std::string_view user) { return "username = " + state.Literal(user); }

std::string OfSession(const ProviderState& state) { return "sessionid = " + state.Literal(SessionKey(state)); }

std::string OfRecord(const ProviderState& state, std::string_view recid, std::string_view transid) {
  return fmt::format("recordid = {} and transid = {}", recid, state.Literal(transid));
}

bool MarkedByOthers(const ProviderState& state, std::string_view recid, std::string_view transid) {
  state.gf.DoDebug.Msg(">>CheckExistanceInTransControl starts");
  const std::unique_ptr<TXDS> dataset = state.NewDataset();
  const TClientDataSet& marks = OpenBuffered(
      *dataset,
      fmt::format("select username from qrtranscontrol where recordid = {} and sessionid <> {} and transid = {}", recid,
                  state.Literal(SessionKey(state)), state.Literal(transid)));
  const bool marked = !marks.IsEmpty();
  if (marked) state.gf.RecordLockedBy = marks.FieldByName("username").AsString();
  state.gf.DoDebug.Msg(">>CheckExistanceInTransControl ends");
  return marked;
}

/// Deletes the marks that meet all `conditions`, and none without a condition.
void DeleteMarks(TQrProvider& provider, std::string_view operation, const StringList& conditions) {
  TDoDebug& debug = provider.state().gf.DoDebug;
  debug.Msg(fmt::format(">>{} procedure starts", operation));
  if (!conditions.empty())
    provider.ExecSQL("delete from qrtranscontrol where " + Join(conditions, " and "), "", "", false);
  debug.Msg(fmt::format(">>{} procedure ends", operation));
}

}  // namespace

bool TQrProvider::CheckExistanceInTransControl(double recid, const std::string& transid) {
  return state_->gf.Qrn_LockOnRead && MarkedByOthers(*state_, RecordIdText(recid), transid);
}

bool TQrProvider::CheckExistanceInTransControl(const std::string& recid, const std::string& transid) {
  return AppliesToTextIds(state_->gf) && MarkedByOthers(*state_, CheckedRecordId(recid), transid);
}

void TQrProvider::InsertIntoTransControl(const std::string& transid, double recid) {
  TGeneralFunctions& gf = state_->gf;
  if (!gf.Qrn_LockOnRead) return;
  gf.DoDebug.Msg(">>InsertIntoTransControl procedure starts");
  const std::unique_ptr<TXDS> dataset = state_->NewDataset();
  DeleteTransControl();
  dataset->Submit("username", gf.username, "c");
  dataset->Submit("sessionid", SessionKey(*state_), "c");
  dataset->Submit("transid", transid, "c");
  dataset->Submit("recordid", RecordIdText(recid), "n");
  dataset->Submit("loadedon", DateTimeToStr(dbm.GetServerDateTime()), "d");
  dataset->AddOrEdit("qrtranscontrol", "1=2");
  gf.DoDebug.Msg(">>InsertIntoTransControl procedure end.");
}

void TQrProvider::DeleteTransControl() {
  const TGeneralFunctions& gf = state_->gf;
  if (!gf.Qrn_LockOnRead) return;
  StringList conditions;
  if (!gf.username.empty()) conditions.push_back(OfUser(*state_, gf.username));
  conditions.push_back(OfSession(*state_));
  DeleteMarks(*this, kDelete, conditions);
}

void TQrProvider::DeleteTransControl(double recid, const std::string& transid) {
  if (!state_->gf.Qrn_LockOnRead) return;
  DeleteMarks(
      *this, kDeleteOverload,
      {OfUser(*state_, state_->gf.username), OfSession(*state_), OfRecord(*state_, RecordIdText(recid), transid)});
}

void TQrProvider::DeleteTransControl(const std::string& recid, const std::string& transid) {
  if (!AppliesToTextIds(state_->gf)) return;
  DeleteMarks(*this, kDeleteOverload, {OfSession(*state_), OfRecord(*state_, CheckedRecordId(recid), transid)});
}

void TQrProvider::DeleteTransControl(const std::string& UName) {
  if (!state_->gf.Qrn_LockOnRead) return;
  DeleteMarks(*this, kDelete, UName.empty() ? StringList() : StringList{OfUser(*state_, UName)});
}

}  // namespace rvx
