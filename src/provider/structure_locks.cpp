// TQrProvider: locks on definitions that are being edited. The unique key of the table decides who gets one.

#include "provider/provider.h"
#include "provider/provider_state.h"

namespace rvx {
namespace {

/// A key begins with the kind letter of its structure.
std::string NameInKey(std::string_view key) { return CopyChars(key, 2, 25); }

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
  return state_->Attempt("StructLocked", [&] { insert.Execute(); }).has_value();
}

void TQrProvider::UnLockStruct(const std::string& SName) {
  state_->gf.DoDebug.Msg("Unlocking structure " + NameInKey(SName));
  state_->NewDataset()->DeleteRecord("structlock", "sname = " + state_->Literal(SName));
}

void TQrProvider::UnLockAllStructs(const std::string& cno) {
  state_->gf.DoDebug.Msg("Unlocking all structures");
  state_->NewDataset()->DeleteRecord("structlock", "cno = " + state_->Literal(cno));
}

}  // namespace rvx
