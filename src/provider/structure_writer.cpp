// TQrProvider: saving a definition into its table and the cache.

#include <fmt/core.h>

#include <optional>

#include "data/db_manager.h"
#include "foundation/compression.h"
#include "foundation/text.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "provider/definition_names.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/structures.h"
#include "provider/storing.h"

namespace rvx {
namespace {

/// One save. The overloads of SetStructure differ only in what they fill in.
struct Save {
  std::string sname, name, caption;
  /// None for the definition that all users share.
  std::optional<std::string> uname, transid;
  /// The transaction is part of the definition's key, not only a column.
  bool keyed_by_transid = false;
  /// Keeps the stamps of the document's source.
  bool is_import = false;
  std::string_view operation = "SetStructure";

  bool IsShared(std::string_view kind) const { return !uname && sname == kind; }
};

/// The place of a page in the menu, which a save leaves as it is.
constexpr std::pair<std::string_view, std::string_view> kPagePosition[] = {
    {"img", "c"}, {"visible", "c"}, {"type", "c"}, {"ordno", "n"}, {"levelno", "n"}, {"parent", "c"}};

class StructureWriter {
 public:
  StructureWriter(TQrProvider& provider, Save save, const XmlDocument& definition)
      : provider_(provider),
        state_(provider.state()),
        save_(std::move(save)),
        definition_(definition),
        root_(definition.Root()) {}

  void Write() {
    state_.servertime.clear();
    if (SameText(save_.name, "resource")) {
      return CurrentDialogs().ShowMessage("Resource is an reserved word..Use another name to save the structure..");
    }
    const Save as_given = save_;
    if (save_.name.empty()) save_.name = CopyChars(save_.caption, 1, 15);
    if (save_.caption.empty()) save_.caption = save_.name;
    state_.cache.PathOf(CacheFile());  // Refuses a name that leads out of the folder before anything is changed.
    if (!state_.gf.RemoteLogin) RefuseEmptyUser();

    if (save_.IsShared("tstructs")) DeleteDerivedFiles(as_given.name);
    if (root_.HasAttribute("readonly")) root_.SetAttribute("readonly", "");
    // The reader trusts a copy, so none may outlive the old rows: a save that fails or is cut short leaves a miss.
    state_.cache.RemoveAll(save_.name, save_.sname);
    if (state_.gf.RemoteLogin) return WriteRemotely(as_given);
    WriteLocally();
  }

 private:
  std::string CacheFile() const {
    const bool with_transid = save_.keyed_by_transid && !state_.gf.RemoteLogin;
    return save_.name + "." + save_.sname + (with_transid ? "." + save_.transid.value_or("") : "") +
           (save_.uname ? "." + *save_.uname : "");
  }

  /// The table stores an empty user as null, as it does for the definition that all users share, so the two would
  /// take each other's rows.
  void RefuseEmptyUser() const {
    if (!save_.uname || !save_.uname->empty()) return;
    const std::string message = fmt::format("{} [{}] cannot be saved for an empty user", save_.sname, save_.name);
    state_.LogFailure(save_.operation, message);
    throw Exception(message);
  }

  std::string Condition() const {
    // The name is empty only when the caption is empty too, and then the row's name must be as well.
    std::string where = save_.name.empty()
                            ? state_.Equals("caption", save_.caption) + " and " + state_.Equals("name", "")
                            : ExactlyEquals(state_, "name", save_.name);
    if (save_.uname) where += "and " + state_.Equals("username", *save_.uname);
    if (save_.keyed_by_transid) where += " and " + state_.Equals("transid", save_.transid.value_or(""), " =");
    return where;
  }

  void DeleteDerivedFiles(const std::string& name) const {
    for (const FolderEntry& entry : ListFolder(state_.cache.Folder())) {
      if (!StartsWithText(entry.name, name)) continue;
      for (const char* ending : {".res", ".cls", ".pfx", ".agf", "_*.cds"}) {
        if (MatchesMask(entry.name.substr(name.size()), ending)) TryDeleteFile(state_.cache.Folder() / entry.name);
      }
    }
  }

  void NameRoot() const {
    root_.SetAttribute("name", save_.name);
    root_.SetAttribute("caption", save_.caption);
    if (save_.uname) root_.SetAttribute("type", "lview");
  }

  void WriteRemotely(const Save& as_given) {
    const std::string reply =
        RemoteSetStructure(state_, save_.sname, as_given.name, as_given.caption, save_.uname.value_or(""), definition_);
    if (!reply.starts_with("done")) return;
    root_.SetAttribute("updatedon", reply.substr(4));
    NameRoot();
    if (save_.IsShared("tstructs")) root_.SetAttribute("pform", "yes");
    if (!save_.uname && save_.name == "pageorder") return;
    if (save_.IsShared("qrpages") && root_.Attribute("ordno").empty()) return;
    StoreCopy();
  }

  void StoreCopy() const {
    try {
      state_.cache.Store(CacheFile(), definition_);
    } catch (const Exception& failure) {
      state_.LogFailure(save_.operation, failure.what());
      throw;
    }
  }

  void WriteLocally() {
    rows_ = {save_.sname, Condition(), {{"caption", save_.caption}, {"name", save_.name}}};
    if (save_.transid) rows_.columns.push_back({"transid", *save_.transid});
    if (save_.uname) rows_.columns.push_back({"username", *save_.uname});
    rows_.columns.push_back({"blobno", "1", "n"});

    const bool exists = provider_.IsStructExists(save_.sname, rows_.where);
    const std::string now = provider_.getupdtime = state_.ServerStamp();
    NameRoot();
    save_.is_import ? StampImport(exists, now) : StampChange(exists, now);
    // A page that has no place in the menu yet is not worth a copy.
    const bool cached = !save_.IsShared("qrpages") || KeepPagePosition();
    const bool writes_rows = state_.gf.structSetTo != "folder";
    if (writes_rows) {
      SaveWhole(state_, save_.operation, save_.uname ? CallersTransaction::End : CallersTransaction::Leave,
                [this] { WriteRows(); });
    }
    state_.servertime = now;
    // Rows in the caller's open transaction may still be rolled back, and then a copy of them would be stale.
    if (writes_rows && state_.dbm.InTransaction()) return;
    try {
      state_.cache.WithCopiesLocked(save_.name, save_.sname, [&] {
        // Another process may have refilled a copy from the old rows while these were written.
        if (writes_rows) state_.cache.RemoveAll(save_.name, save_.sname);
        if (cached && save_.name != "pageorder") StoreCheckedCopy(writes_rows);
      });
    } catch (const Exception& failure) {
      state_.LogFailure(save_.operation, failure.what());
      throw;
    }
  }

  /// Two saves at once may write their copies in the other order than their rows: a copy stays only while the rows
  /// are still those of this save.
  void StoreCheckedCopy(bool check) const {
    state_.cache.Store(CacheFile(), definition_);
    if (!check) return;
    try {
      const std::string stored = StoredValue(state_, "props", save_.sname, rows_.where, save_.IsShared("tstructs"));
      if (save_.IsShared("tstructs") ? stored == written_ : TrimView(stored) == TrimView(written_)) return;
    } catch (const Exception&) {
      state_.cache.Remove(CacheFile());
      throw;
    }
    state_.cache.Remove(CacheFile());
  }

  void SetStamp(std::string_view event, const std::string& time, const std::string& user) const {
    root_.SetAttribute(fmt::format("{}on", event), time);
    root_.SetAttribute(fmt::format("{}by", event), user);
  }

  void RecordFromRoot(std::initializer_list<std::string_view> columns) {
    for (const std::string_view column : columns) rows_.columns.push_back({column, root_.Attribute(column)});
  }

  void StampImport(bool exists, const std::string& now) {
    SetStamp("imported", now, state_.gf.username);
    if (exists) SetStamp("created", state_.CreatedOn, state_.CreatedBy);
    RecordFromRoot({"createdon", "createdby", "updatedon", "updatedby", "importedon", "importedby"});
  }

  void StampChange(bool exists, const std::string& now) {
    if (!exists) {
      SetStamp("created", now, state_.gf.username);
      SetStamp("imported", "", "");
    }
    SetStamp("updated", now, state_.gf.username);
    RecordFromRoot({"createdon", "createdby"});
    if (exists)
      rows_.columns.insert(rows_.columns.end(), {{"importedon", state_.ImportedOn}, {"importedby", state_.ImportedBy}});
    RecordFromRoot({"updatedon", "updatedby"});
  }

  /// False for a page that is not in the table yet.
  bool KeepPagePosition() {
    TXDS& page = *state_.q;
    page.SetSqlText(
        fmt::format("select type,parent,ordno,levelno,img,visible from {} where {}", save_.sname, rows_.where));
    page.open();
    if (page.isempty()) return false;
    for (const auto& [column, type] : kPagePosition) {
      const std::string value = page.fieldbyname(column).AsString();
      root_.SetAttribute(column, value);
      if (type == "c" || !value.empty()) rows_.columns.push_back({column, value, type});
    }
    KeepPageAccess();
    return true;
  }

  /// The save replaces the page's rows, and a page that lost its category would be open to every user.
  void KeepPageAccess() {
    const TClientDataSet& page =
        OpenBuffered(*state_.forcds, "select category,pagetype from qrpages where " + rows_.where);
    for (const char* column : {"category", "pagetype"})
      rows_.columns.push_back({column, page.FieldByName(column).AsString()});
  }

  void MarkVersion() const {
    const std::string version = RemoveSpecificChar('.', state_.gf.exeverno);
    if (StrToInt(version) >= 10000) root_.SetAttribute("sverno", version);
  }

  void WriteRows() {
    if (save_.sname == "tstructs" && root_.HasAttribute("wflow"))
      rows_.columns.push_back({"workflow", root_.Attribute("wflow")});
    if (save_.IsShared("tstructs")) MarkVersion();
    WriteFirstRow(state_, rows_, OldRow::Delete);

    const ScratchFile text(state_, "xmlmemo");
    if (save_.IsShared("tstructs")) {
      WriteFile(text.path, written_ = TCompress::CompressStream(definition_.Xml()));
      state_.dbm.WriteBlob("props", save_.sname, rows_.where, text.path);
    } else {
      WriteFile(text.path, written_ = definition_.Xml());
      state_.dbm.WriteMemo("props", save_.sname, rows_.where, text.path);
    }
  }

  TQrProvider& provider_;
  ProviderState& state_;
  Save save_;
  XmlDocument definition_;
  XmlNode root_;
  LongValueRows rows_;
  /// What the rows hold after this save.
  std::string written_;
};

}  // namespace

void TQrProvider::SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                               const XmlDocument& xml, bool UpdSrcDate) {
  StructureWriter(*this, {.sname = sname, .name = name, .caption = caption, .is_import = UpdSrcDate}, xml).Write();
}

void TQrProvider::SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                               const std::string& uname, const XmlDocument& xml, bool UpdSrcDate) {
  const Save save{.sname = sname,
                  .name = name,
                  .caption = caption,
                  .uname = uname,
                  .is_import = UpdSrcDate,
                  .operation = "SetStructure(Overload with 6 params)"};
  StructureWriter(*this, save, xml).Write();
}

void TQrProvider::SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                               const std::string& uname, const std::string& transid, const XmlDocument& xml,
                               bool UpdSrcDate) {
  const Save save{sname,      name,
                  caption,    uname,
                  transid,    /*keyed_by_transid=*/false,
                  UpdSrcDate, "SetStructure(Overload with 7 params)"};
  StructureWriter(*this, save, xml).Write();
}

void TQrProvider::SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                               const std::string& uname, const std::string& transid, const std::string& /*purpose*/,
                               const XmlDocument& xml) {
  const Save save{sname,
                  name,
                  caption,
                  uname,
                  transid,
                  /*keyed_by_transid=*/true,
                  /*is_import=*/false,
                  "SetStructure(Overload with 7 params)"};
  StructureWriter(*this, save, xml).Write();
}

}  // namespace rvx
