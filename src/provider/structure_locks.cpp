// TQrProvider: locks on definitions that are being edited. The unique key of the table decides who gets one.

#include "provider/provider.h"
#include "provider/provider_state.h"

namespace rvx {
namespace {

/// A key begins with the kind letter of its structure.
std::string NameInKey(std::string_view key) { return CopyChars(key, 2, 25); }

/// Keys that differ only in case lock one structure, whatever the collation of the table makes of them.
std::string SameStructure(const ProviderState& state, std::string_view key) {
  return state.Lower("sname") + " = " + state.LowerLiteral(key);
}

/// The other keys that lock the structure of `key`.
StringList OtherHolders(const ProviderState& state, TXDS& dataset, const std::string& key) {
  StringList others;
  const std::string sql = "select sname from structlock where " + SameStructure(state, key);
  for (TClientDataSet& rows = OpenBuffered(dataset, sql); !rows.Eof(); rows.Next()) {
    if (rows.FieldByName("sname").AsString() != key) others.push_back(rows.FieldByName("sname").AsString());
  }
  return others;
}

}  // namespace

bool TQrProvider::StructLocked(const std::string& SName) {
  state_->gf.DoDebug.Msg("Locking structure " + NameInKey(SName));
  const std::string lockedon = state_->ServerStamp();
  const std::unique_ptr<TXDS> dataset = state_->NewDataset();
  TClientDataSet& insert =
      PrepareBuffered(*dataset, "insert into structlock(sname,cno,lockedon) values(:tname,:cno,:lockedon)");
  dataset->AssignParam(0, SName, "c");
  dataset->AssignParam(1, std::to_string(state_->gf.SesCount), "c");
  dataset->AssignParam(2, lockedon, "c");
  if (state_->Attempt("StructLocked", [&] { insert.Execute(); })) return true;
  // The key refuses only the same text. Looked for after the insert, a holder of the name in another case is seen by
  // at least one of two sessions that lock at once; both may then give way, but never both hold it.
  const StringList others = OtherHolders(*state_, *dataset, SName);
  if (others.empty()) return false;
  const std::string cno = std::to_string(state_->gf.SesCount);
  state_->NewDataset()->DeleteRecord("structlock",
                                     "sname = " + state_->Literal(SName) + " and cno = " + state_->Literal(cno));
  state_->LogFailure("StructLocked", SName + " is locked already as " + Join(others, ", "));
  return true;
}

void TQrProvider::UnLockStruct(const std::string& SName) {
  state_->gf.DoDebug.Msg("Unlocking structure " + NameInKey(SName));
  state_->NewDataset()->DeleteRecord("structlock", SameStructure(*state_, SName));
}

void TQrProvider::UnLockAllStructs(const std::string& cno) {
  state_->gf.DoDebug.Msg("Unlocking all structures");
  state_->NewDataset()->DeleteRecord("structlock", "cno = " + state_->Literal(cno));
}

}  // namespace rvx
