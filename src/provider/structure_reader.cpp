// TQrProvider: reading a definition from the cache, its table or the structure service.

#include <fmt/core.h>

#include <functional>
#include <optional>
#include <span>

#include "data/db_manager.h"
#include "foundation/compression.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "provider/definition_names.h"
#include "provider/lists.h"
#include "provider/page_header.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/remote/structures.h"
#include "provider/storing.h"

namespace rvx {
namespace {

/// Which definition is wanted. The overloads of GetStructure differ only in what they fill in.
struct Wanted {
  std::string sname, name, caption;
  std::optional<std::string> uname, transid;

  bool IsPage() const { return sname == "qrpages"; }
  /// The table holds these in the format of the cache.
  bool IsStoredCompressed() const { return !uname && sname == "tstructs"; }
  bool MustExist() const { return sname == "tstructs" || sname == "iviews" || (uname && sname == "lviews"); }
  std::span<const PageHeaderField> PageHeader() const {
    return {kPageHeader, std::size(kPageHeader) - (uname ? 1 : 0)};
  }
  std::string CacheFile() const {
    return name + "." + sname + (transid ? "." + *transid : "") + (uname ? "." + *uname : "");
  }
};

class StructureReader {
 public:
  StructureReader(TQrProvider& provider, Wanted wanted)
      : provider_(provider), state_(provider.state()), wanted_(std::move(wanted)) {}

  XmlDocument Read() {
    state_.readlocal = false;
    if (wanted_.name.empty()) {
      CurrentDialogs().ShowMessage("Name not found... -" + wanted_.caption + " - " + wanted_.sname);
      return {};
    }
    XmlDocument definition = state_.gf.RemoteLogin ? FromRemoteLogin() : FromCache();
    if (!definition) definition = FromSource();
    if (wanted_.sname == "printprops" && (state_.readlocal || !IsNothing(definition))) FetchTemplate(definition.Root());
    return definition;
  }

 private:
  static void ClearUpdater(const XmlDocument& definition) {
    if (definition.Root()) definition.Root().SetAttribute("updusername", "");
  }

  bool IsNothing(const XmlDocument& definition) const {
    const XmlNode root = definition.Root();
    return !root ||
           (!root.FirstChild() && IsBlank(root.Text()) && wanted_.name != "pageorder" && wanted_.name != "template");
  }

  XmlDocument FromRemoteLogin() {
    XmlDocument definition =
        RemoteGetStructure(state_, wanted_.sname, wanted_.name, wanted_.caption, wanted_.uname.value_or(""));
    ClearUpdater(definition);
    provider_.GetStructName = Trim(definition.Root().Attribute("name"));
    provider_.GetStructCaption = Trim(definition.Root().Attribute("caption"));
    return definition;
  }

  XmlDocument FromCache() {
    const std::string file = state_.cache.PathOf(wanted_.CacheFile()).filename();
    XmlDocument definition = wanted_.uname || state_.gf.RunMode ? state_.cache.Load(file) : XmlDocument();
    if (!definition) return definition;
    state_.readlocal = true;
    ClearUpdater(definition);
    TakeHeader(definition.Root());
    (wanted_.IsPage() ? provider_.GetPageName : provider_.GetStructName) = wanted_.name;
    return definition;
  }

  XmlDocument FromSource() {
    XmlDocument definition = wanted_.name == "pageorder"           ? BuildPageOrder(state_)
                             : state_.gf.structGetFrom == "folder" ? FromService()
                                                                   : FromTable();
    ClearUpdater(definition);
    if (!IsNothing(definition) && !wanted_.IsStoredCompressed())
      Refill([&] { state_.cache.Store(wanted_.CacheFile(), definition); });
    return definition;
  }

  /// Writes a copy of what was read, which stays only while the rows still hold it: a save may have come between.
  /// The definition has been read, so a copy that cannot be written is logged and the read goes on.
  void Refill(const std::function<void()>& store) {
    // Rows in the caller's open transaction may still be rolled back, and then a copy of them would be stale.
    if (state_.dbm.InTransaction()) return;
    try {
      state_.cache.WithCopiesLocked(wanted_.name, wanted_.sname, [&] {
        store();
        try {
          if (!read_ || StoredValue(state_, "props", wanted_.sname, read_->where, read_->is_blob) == read_->value)
            return;
        } catch (const Exception&) {
          state_.cache.Remove(wanted_.CacheFile());
          throw;
        }
        state_.cache.Remove(wanted_.CacheFile());
      });
    } catch (const Exception& failure) {
      state_.LogFailure("GetStructure", failure.what());
    }
  }

  XmlDocument FromService() {
    if (IsBlank(state_.gf.structURL)) return BareRoot();
    const RemoteReply reply = state_.remote.Call(
        requests::kGetStructure, {wanted_.sname, wanted_.name, wanted_.caption, wanted_.uname.value_or("")});
    XmlDocument definition = reply.Document();
    if (wanted_.IsPage()) ClearPageHeader(provider_);
    if (!reply.text.starts_with("<root/>")) {
      TakeHeader(definition.Root());
    } else if (wanted_.MustExist()) {
      throw StructureNotAvailable(wanted_.sname, wanted_.name);
    }
    return definition;
  }

  XmlDocument FromTable() {
    const std::optional<std::string> where = FindRow();
    if (!where) {
      ClearPageHeader(provider_);
      state_.x->close();
      if (wanted_.MustExist()) throw StructureNotAvailable(wanted_.sname, wanted_.name);
      return BareRoot();
    }
    XmlDocument definition = wanted_.IsStoredCompressed() ? ReadCompressed(*where) : ReadText(*where);
    CopyHeaderFromRow(definition);
    return definition;
  }

  /// Opens the user's own definition, or else the one that all users share, and answers its condition.
  std::optional<std::string> FindRow() {
    // An empty user is stored as null, as the definition that all users share is, and must not take that one.
    StringList narrowings = {""};
    if (wanted_.uname) narrowings = {"and username=" + state_.Literal(*wanted_.uname), "and username='all'"};
    if (wanted_.transid) narrowings.front() += " and " + state_.Equals("transid", *wanted_.transid, " =");
    for (const std::string& narrowed_by : narrowings) {
      const StringList names = NamesWithoutCase(state_, wanted_.sname, "name", wanted_.name, narrowed_by);
      const std::optional<std::string> name = NameToTake(names, wanted_.name);
      if (!name && !names.empty()) {
        throw Exception(fmt::format("{} [{}] is ambiguous: {} definitions have that name in other cases", wanted_.sname,
                                    wanted_.name, names.size()));
      }
      if (!name) continue;
      const std::string where = ExactlyEquals(state_, "name", *name) + narrowed_by;
      state_.x->SetSqlText(fmt::format("select * from {} where {}", wanted_.sname, where));
      state_.x->open();
      if (!state_.x->isempty()) return where;
    }
    return std::nullopt;
  }

  XmlDocument ReadText(const std::string& where) {
    const std::string& text = Remember(where, /*is_blob=*/false);
    return IsBlank(text) ? BareRoot() : XmlDocument::Parse(TrimView(text));
  }

  XmlDocument ReadCompressed(const std::string& where) {
    const std::string& compressed = Remember(where, /*is_blob=*/true);
    if (compressed.empty()) return BareRoot();
    XmlDocument definition = XmlDocument::Parse(TCompress::DecompressStream(compressed, /*utfdecode=*/true));
    Refill([&] { state_.cache.StoreCompressed(wanted_.CacheFile(), compressed); });
    return definition;
  }

  const std::string& Remember(const std::string& where, bool is_blob) {
    read_ = {where, is_blob, StoredValue(state_, "props", wanted_.sname, where, is_blob)};
    return read_->value;
  }

  void CopyHeaderFromRow(const XmlDocument& definition) {
    TXDS& row = *state_.x;
    const XmlNode root = definition.Root();
    if (wanted_.IsPage()) {
      for (const PageHeaderField& header : wanted_.PageHeader()) {
        root.SetAttribute(header.attribute, provider_.*header.field = row.fieldbyname(header.column).AsString());
      }
      return;
    }
    provider_.GetStructName = row.fieldbyname("name").AsString();
    provider_.GetStructCaption = row.findfield("caption") != nullptr ? row.fieldbyname("caption").AsString() : "";
    root.SetAttribute("name", provider_.GetStructName);
    root.SetAttribute("caption", provider_.GetStructCaption);
  }

  void TakeHeader(const XmlNode& root) {
    if (wanted_.IsPage()) {
      for (const PageHeaderField& header : wanted_.PageHeader())
        provider_.*header.field = root.Attribute(header.attribute);
    } else {
      provider_.GetStructName = root.Attribute("name");
      provider_.GetStructCaption = Trim(root.Attribute("caption"));
    }
  }

  void FetchTemplate(const XmlNode& root) {
    const std::string file = LocalPath(root.Attribute("filename")).filename();
    if (!file.empty()) provider_.GetPrintTemplate("printprops", provider_.GetStructName, file);
  }

  /// The rows that a definition was read from, as they were.
  struct Source {
    std::string where;
    bool is_blob = false;
    std::string value;
  };

  TQrProvider& provider_;
  ProviderState& state_;
  Wanted wanted_;
  std::optional<Source> read_;
};

}  // namespace

XmlDocument TQrProvider::GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                                      const std::string& /*purpose*/) {
  return StructureReader(*this, {sname, name, caption}).Read();
}

XmlDocument TQrProvider::GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                                      const std::string& /*purpose*/, const std::string& uname) {
  return StructureReader(*this, {sname, name, caption, uname}).Read();
}

XmlDocument TQrProvider::GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                                      const std::string& /*purpose*/, const std::string& uname,
                                      const std::string& transid) {
  return StructureReader(*this, {sname, name, caption, uname, transid}).Read();
}

}  // namespace rvx
