// TQrProvider: the operations that exist only as requests to the web service.

#include <fmt/core.h>

#include "platform/desktop.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"

namespace rvx {
namespace {

std::string RefuseParameters(std::string_view operation) {
  CurrentDialogs().ShowMessage(fmt::format("Parameters for {} not defined properly...", operation));
  return "";
}

std::string Import(RemoteService& remote, const RemoteRequest& request, std::string_view operation,
                   const std::string& filename, const XmlNode& n) {
  if (!n || filename.empty()) return RefuseParameters(operation);
  return remote.Call(request, {filename}, {n}).text;
}

std::string RunTask(RemoteService& remote, const RemoteRequest& request, std::string_view operation, const XmlNode& n) {
  if (!n) return RefuseParameters(operation);
  std::vector<XmlNode> first_two = n.Children();
  first_two.resize(2);
  return remote.Call(request, {}, first_two).text;
}

}  // namespace

XmlDocument TQrProvider::RemoteGetPrintForms(const std::string& sname) {
  return state_->remote.CallForList(requests::kGetPrintForms, {sname});
}

std::string TQrProvider::RemoteReadMemo(const std::string& fname, const std::string& table, const std::string& where) {
  return state_->remote.Call(requests::kReadMemo, {fname, table, where}).text;
}

std::string TQrProvider::RemoteReadBlob(const std::string& fname, const std::string& table, const std::string& where) {
  return RemoteReadMemo(fname, table, where);
}

std::string TQrProvider::RemoteSaveData(const XmlNode& rdata) {
  RemoteService& remote = state_->remote;
  std::string whole_reply = remote.s;
  remote.Call(requests::kSaveData, {}, {rdata});
  remote.xmlstg = whole_reply;
  return whole_reply;
}

std::string TQrProvider::RemoteDeleteData(const std::string& transid, const std::string& recid,
                                          const std::string& action, const XmlNode& dnode, bool detail) {
  return state_->remote.Call(requests::kDeleteData, {transid, recid, action}, {detail ? dnode : XmlNode()}).text;
}

std::string TQrProvider::RemoteLoadData(const std::string& transid, const std::string& recid) {
  return state_->remote.Call(requests::kLoadData, {transid, recid}).text;
}

std::string TQrProvider::RemoteServerDateTime() { return state_->remote.Call(requests::kServerDateTime).text; }

std::string TQrProvider::RemoteCsvImport(const std::string& filename, const XmlNode& n) {
  return Import(state_->remote, requests::kCsvImport, "CSV Import", filename, n);
}

std::string TQrProvider::RemoteExcelImport(const std::string& filename, const XmlNode& n) {
  return Import(state_->remote, requests::kExcelImport, "Excel Import", filename, n);
}

std::string TQrProvider::RemoteDbfImport(const std::string& filename, const XmlNode& n) {
  return Import(state_->remote, requests::kDbfImport, "Dbf Import", filename, n);
}

std::string TQrProvider::RemoteUserDefinedTask(const XmlNode& n) {
  return RunTask(state_->remote, requests::kUserDefinedTask, "RemoteUserDefinedTask", n);
}

std::string TQrProvider::RemotePostIview(const XmlNode& n) {
  return RunTask(state_->remote, requests::kPostIview, "RemotePostIview", n);
}

void TQrProvider::remoteupdateversion() {
  const TGeneralFunctions& gf = state_->gf;
  state_->remote.Call(requests::kUpdateVersion, {gf.fileverno, gf.appverno, gf.exeverno, gf.userroles});
}

void TQrProvider::RemoteUpdatePageOrder(const XmlNode& n) {
  const TGeneralFunctions& gf = state_->gf;
  state_->remote.Call(requests::kUpdatePageOrder, {gf.fileverno, gf.appverno, gf.exeverno}, {n});
}

void TQrProvider::RemoteSaveSequence(const XmlNode& n, const std::string& transid, const std::string& fldname) {
  state_->remote.Call(requests::kSaveSequence, {transid, fldname}, {n});
}

void TQrProvider::RemoteSetPrefix(const std::string& transid, const std::string& fldname, const std::string& prefix) {
  state_->remote.Call(requests::kSetPrefix, {transid, fldname, prefix});
}

void TQrProvider::RemoteSaveWorkflow(const std::string& name, const std::string& caption, const XmlDocument& WXML) {
  const XmlNode workxml = XmlDocument::WithRoot("workxml").Root();
  workxml.AddCopy(WXML.Root());
  state_->remote.Call(requests::kSaveWorkflow, {name, caption}, {workxml});
}

void TQrProvider::RemoteSaveAttachInfo(const std::string& strExp1, const std::string& wkid,
                                       const std::string& transid) {
  state_->remote.Call(requests::kSaveAttachInfo, {transid, wkid, strExp1});
}

std::string TQrProvider::remoteSetlanguage(const std::string& XML) {
  XmlDocument::Parse(XML);
  return "";
}

void TQrProvider::DebugMessage(const std::string& s) { state_->remote.DebugMessage(s); }

}  // namespace rvx
