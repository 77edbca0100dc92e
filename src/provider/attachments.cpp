// TQrProvider: the files that are attached to records.

#include <fmt/core.h>

#include <optional>
#include <set>

#include "data/db_manager.h"
#include "foundation/file_helpers.h"
#include "platform/files.h"
#include "provider/checked_input.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/storing.h"

namespace rvx {
namespace {

/// The keys of the rows that `where` finds, told apart byte for byte: a collation of the server may take two for one.
std::set<std::string> KeysWhere(ProviderState& state, const std::string& table, const std::string& where) {
  std::set<std::string> keys;
  const std::string sql = fmt::format("select recid from {} where {}", table, where);
  for (TClientDataSet& rows = OpenBuffered(*state.forcds, sql); !rows.Eof(); rows.Next()) {
    keys.insert(rows.FieldByName("recid").AsString());
  }
  return keys;
}

std::string Listed(const std::set<std::string>& keys) { return Join(StringList(keys.begin(), keys.end()), ", "); }

void Attach(ProviderState& state, const std::string& table, const std::string& record, const std::string& name,
            const fs::path& file) {
  const std::string key = record + "-" + CheckedFileName(name);
  const LongValueRows rows{table,
                           "recid =" + state.Literal(key),
                           {{"recordid", record}, {"recid", key}, {"filename", name}, {"blobno", "1", "n"}}};
  // Where the server compares without case, the condition can find two attachments, which the store would join.
  if (std::set<std::string> found = KeysWhere(state, table, rows.where); found.size() > 1) {
    found.erase(key);
    throw Exception(fmt::format("The attachment {} of {} cannot be stored apart from {}", key, table, Listed(found)));
  }
  StoreFile(state, rows, OldRow::Update, "template", file);
}

/// The key of the one attachment that a read may take: the exact one, or else the only one that matches without case.
/// None when nothing matches.
std::optional<std::string> KeyToRead(ProviderState& state, const std::string& table, const std::string& record,
                                     const std::string& name) {
  const std::string exact = record + "-" + name;
  const std::string where = fmt::format("{}={}and {}={}", state.Lower("Recordid"), state.Literal(record),
                                        state.Lower("filename"), state.LowerLiteral(name));
  const std::set<std::string> keys = KeysWhere(state, table, where);
  if (keys.empty()) return std::nullopt;
  if (keys.contains(exact)) return exact;
  if (keys.size() == 1) return *keys.begin();
  throw Exception(
      fmt::format("The attachment {} of {} is ambiguous: {} match it without case", exact, table, Listed(keys)));
}

/// Only the chunks of `key` itself: where the server compares without case, the condition also finds another's.
void ReadAttachment(ProviderState& state, const std::string& table, const std::string& key, const fs::path& target) {
  AtomicFile file(target);
  const std::unique_ptr<TXDS> rows = state.NewDataset();
  rows->SetSqlText(
      fmt::format("select recid, template from {} where recid ={} order by blobno", table, state.Literal(key)));
  for (rows->open(); !rows->eof(); rows->next()) {
    if (rows->fieldbyname("recid").AsString() == key) file.Write(rows->ReadRaw("template"));
  }
  file.Commit();
}

}  // namespace

void TQrProvider::SetAttachments(const std::string& sname, const std::string& recordid, const std::string& filename) {
  const fs::path file = LocalPath(filename);
  const std::string name = file.filename();
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kSetAttachments,
                        {sname, name, UploadFile("printprops", filename), recordid, recordid + "-" + name});
  } else {
    Attach(*state_, sname, recordid, name, file);
  }
}

void TQrProvider::SetAttachments(const std::string& sname, const std::string& sfile, const std::string& tfile,
                                 double recordid) {
  if (!state_->gf.RemoteLogin) Attach(*state_, sname, RecordIdText(recordid), tfile, LocalPath(sfile));
}

void TQrProvider::SetAttachments(const std::string& Filename, const std::string& QrnAttTransPath, double Recordid) {
  if (state_->gf.RemoteLogin) return;
  const fs::path file = LocalPath(Filename);
  CopyFile(file, LocalPath(QrnAttTransPath + RecordIdText(Recordid) + "-" + file.filename().string()));
}

std::string TQrProvider::ViewAttachment(const std::string& sname, const std::string& recordid,
                                        const std::string& filename) {
  ProviderState& state = *state_;
  const fs::path target = state.Folder("temp") / CheckedFileName(filename);
  if (state.gf.RemoteLogin) {
    const RemoteReply on_server =
        state.remote.Call(requests::kViewAttachment, {sname, recordid + "-" + LowerCase(filename), filename});
    if (!on_server.text.empty()) DownLoadFile(on_server.text, target);
  } else {
    const std::optional<std::string> key = KeyToRead(state, sname, recordid, filename);
    if (key) {
      ReadAttachment(state, sname, *key, target);
    } else {
      WriteFileAtomically(target, "");
    }
  }
  return target;
}

void TQrProvider::DeleteAttachments(const std::string& TblName, double Recid) {
  ExecSQL("delete from " + TblName + " where recordid = :recid", RecordIdText(Recid), "n", false);
}

void TQrProvider::DeleteAttachments(const std::string& QrnAttPath, const std::string& TransType, double Recid) {
  DeleteFilesFromFolder(LocalPath(QrnAttPath) / CheckedFileName(TransType) / (RecordIdText(Recid) + "-*"));
}

}  // namespace rvx
