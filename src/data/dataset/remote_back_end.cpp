#include "data/dataset/remote_back_end.h"

#include "data/dataset/buffered_back_end.h"
#include "data/dataset/param_values.h"
#include "foundation/compression.h"
#include "platform/numbers.h"

namespace rvx {

TClientDataSet& RemoteBackEnd::Client() const {
  if (!cds_) throw Exception("A remote dataset must be buffered first");
  return *cds_;
}

XmlNode RemoteBackEnd::StartRequest() const {
  XmlNode root = XmlDocument::WithRoot("root").Root();
  root.SetAttribute("qrnapp", link_.gf.AppName);
  root.SetAttribute("sessionid", link_.gf.SessionId);
  root.SetAttribute("url", link_.gf.URL);
  root.SetAttribute("trace", "false");
  root.AddChild("sql", Client().CommandText());
  link_.Trace(">>Calling web service Getcds");
  link_.Trace("{}", Client().CommandText());
  return root;
}

void RemoteBackEnd::Open() {
  const XmlNode request = StartRequest();
  request.AddCopy(pnode_);
  if (link_.Tracing()) link_.Trace("{}", request.Xml());
  TakeReply({});
}

void RemoteBackEnd::TakeReply(std::string_view bytes) {
  if (ByteArrayToStream(bytes).empty()) Client().Close();
}

std::string RemoteBackEnd::ByteArrayToStream(std::string_view bytes) const {
  try {
    return bytes.empty() ? "" : TCompress::DecompressStream(bytes, /*utfdecode=*/true);
  } catch (const Exception& error) {
    link_.Log("ByteArrayToStream", error.what());
    return {};
  }
}

void RemoteBackEnd::Execute() { ExecuteBuffered(Client(), link_, "cexecsql"); }

void RemoteBackEnd::AssignParam(int position, std::string_view value, std::string_view type) {
  constexpr std::string_view kTag = "RAssignParam";
  const std::string name = "p" + std::to_string(position);
  const XmlNode earlier = pnode_.Child(name);
  const XmlNode node = earlier ? earlier : pnode_.AddChild(name);
  const char letter = TypeLetter(type);
  if (letter == 'd') {
    node.SetText(DateTimeToStr(ReadParamDate(value, link_, kTag)));
    node.SetAttribute("type", "d");
    return;
  }
  const std::string text = letter == 'n' ? FloatToStr(ReadParamNumber(value, link_, kTag)) : std::string(value);
  if (earlier && cds_ && earlier.Text() != text) cds_->Close();
  node.SetText(text);
  node.SetAttribute("type", letter == 'n' ? "n" : "c");
  link_.Trace("{}={}", name, text);
}

bool RemoteBackEnd::Write(const RowWrite& write) {
  if (!write.Ready()) return false;
  const std::string statement = write.row.BuildRemoteLists().Statement(write.table, write.where);
  link_.Trace("{}", statement);
  throw Exception(statement);
}

bool RemoteBackEnd::FindRecord(std::string_view, std::string_view) {
  StartRequest();
  if (StartsWithText(TrimView(Client().CommandText()), "select")) throw Exception("Table not exists....");
  TakeReply({});
  return false;
}

void RemoteBackEnd::Delete(std::string_view table, std::string_view where) {
  throw Exception(WithCondition("delete from " + std::string(table), where));
}

}  // namespace rvx
