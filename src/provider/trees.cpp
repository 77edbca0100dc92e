// TQrProvider: tree views and the nodes of tree tables.

#include <fmt/core.h>

#include "provider/checked_input.h"
#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"

namespace rvx {
namespace {

/// Writes `values` to the comma-separated `columns`. The first one is the row's key, in any case.
void SaveRow(const ProviderState& state, std::string_view table, std::string_view columns, const StringList& values) {
  const StringList names = Split(columns, ",");
  TXDS& x = *state.x;
  // A write that failed has left its columns behind.
  x.ClearEdit();
  for (std::size_t i = 0; i < names.size(); ++i) x.Submit(names[i], values[i], "c");
  x.AddOrEdit(table, state.Lower(names.front()) + "=" + state.LowerLiteral(values.front()));
}

}  // namespace

XmlDocument TQrProvider::GetTreeViews(const std::string& TreeName) {
  const std::string sql = fmt::format("select viewname viewname from qrntreeviews where {} = {} order by 1",
                                      state_->Lower("treename"), state_->LowerLiteral(TreeName));
  XmlDocument list = BareRoot();
  int position = 0;
  for (TClientDataSet& views = OpenBuffered(*state_->forcds, sql); !views.Eof(); views.Next()) {
    list.Root().AddChild(fmt::format("row{}", ++position), views.FieldByName("viewname").AsString());
  }
  return list;
}

void TQrProvider::SaveTreeViews(const std::string& name, const std::string& viewname, const std::string& treename,
                                const std::string& appon, const std::string& showasbutton, const std::string& imgname) {
  const StringList values{name, viewname, treename, appon, showasbutton, imgname};
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kSaveTreeViews, values);
  } else {
    SaveRow(*state_, "qrntreeviews", "vname,viewname,treename,applyon,type,img", values);
  }
}

void TQrProvider::SetTreeTable(const std::string& Tablename, const std::string& name, const std::string& transid,
                               const std::string& transdesc, const std::string& treeorder, const std::string& treelevel,
                               const std::string& transidname, const std::string& parent, const std::string& gori,
                               const std::string& ptable, const std::string& pfield, const std::string& recordid) {
  StringList values{name,   transid, transdesc, treeorder, treelevel, transidname,
                    parent, gori,    ptable,    pfield,    recordid};
  if (state_->gf.RemoteLogin) {
    values.insert(values.begin(), Tablename);
    state_->remote.Call(requests::kSetTreeTable, values);
  } else {
    SaveRow(*state_, Tablename,
            "name,transid,transdesc,treeorder,treelevel,transidname,parent,gori,ptable,pfield,recordid", values);
  }
}

void TQrProvider::MoveNode(double Treeid, double Parent, double NewParent, double Recordid, const std::string& Name,
                           const std::string& gori, const std::string& transid, const std::string& ptable,
                           const std::string& pfield, const std::string& treename) {
  if (!state_->gf.RemoteLogin) return;
  state_->remote.Call(requests::kMoveNode, {RecordIdText(Treeid), RecordIdText(Parent), RecordIdText(NewParent),
                                            RecordIdText(Recordid), Name, gori, transid, ptable, pfield, treename});
}

void TQrProvider::SortNode(const std::string& nm1, const std::string& nm2, double Treeid, double parent,
                           const std::string& pname, const std::string& treename) {
  if (!state_->gf.RemoteLogin) return;
  state_->remote.Call(requests::kSortNode, {nm1, nm2, RecordIdText(Treeid), RecordIdText(parent), pname, treename});
}

}  // namespace rvx
