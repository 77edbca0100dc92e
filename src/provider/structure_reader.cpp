// TQrProvider: reading a definition from the cache, its table or the structure service.

#include <fmt/core.h>

#include <algorithm>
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

/// The values of a row's columns that a definition's header takes.
using Header = std::vector<std::pair<std::string_view, std::string>>;

/// One definition as a read found it.
struct Stored {
  std::string name;
  /// From its first row.
  Header header;
  /// The joined rows of its text.
  std::string value;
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
    XmlDocument definition = wanted_.uname || state_.gf.RunMode ? state_.cache.Load(file, wanted_.name) : XmlDocument();
    if (!definition) return definition;
    state_.readlocal = true;
    ClearUpdater(definition);
    TakeHeader(definition.Root());
    (wanted_.IsPage() ? provider_.GetPageName : provider_.GetStructName) = wanted_.name;
    return definition;
  }

  XmlDocument FromSource() {
    return ReadAndCopy([this] {
      return wanted_.name == "pageorder"           ? BuildPageOrder(state_)
             : state_.gf.structGetFrom == "folder" ? FromService()
                                                   : FromTable();
    });
  }

  /// Runs `read` and writes a copy of what it gives under the lock of the definition's copies. A save commits its
  /// rows before it removes the copies under that lock, so a copy of rows that it replaced goes with them. A copy
  /// that cannot be written, or a lock that cannot be had, is logged and the read goes on.
  XmlDocument ReadAndCopy(const std::function<XmlDocument()>& read) {
    // Rows in the caller's open transaction may still be rolled back, and then a copy of them would be stale.
    if (state_.dbm.InTransaction()) return Prepared(read());
    XmlDocument definition;
    bool locked = false;
    try {
      state_.cache.WithCopiesLocked(wanted_.name, wanted_.sname, [&] {
        locked = true;
        definition = Prepared(read());
        if (!compressed_copy_.empty()) {
          state_.cache.StoreCompressed(wanted_.CacheFile(), compressed_copy_);
        } else if (!IsNothing(definition)) {
          state_.cache.Store(wanted_.CacheFile(), definition);
        }
      });
    } catch (const Exception& failure) {
      if (locked && !definition) throw;
      state_.LogFailure("GetStructure", failure.what());
      if (!locked) definition = Prepared(read());
    }
    return definition;
  }

  static XmlDocument Prepared(XmlDocument definition) {
    ClearUpdater(definition);
    return definition;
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
    std::optional<Stored> stored = FindStored();
    if (!stored) {
      ClearPageHeader(provider_);
      state_.x->close();
      if (wanted_.MustExist()) throw StructureNotAvailable(wanted_.sname, wanted_.name);
      return BareRoot();
    }
    XmlDocument definition = wanted_.IsStoredCompressed() ? Decompressed(stored->value) : Parsed(stored->value);
    CopyHeader(definition, *stored);
    return definition;
  }

  /// The user's own definition, or else the one that all users share.
  std::optional<Stored> FindStored() {
    StringList narrowings = {""};
    if (wanted_.uname) narrowings = {"and username=" + state_.Literal(*wanted_.uname), "and username='all'"};
    if (wanted_.transid) narrowings.front() += " and " + state_.Equals("transid", *wanted_.transid, " =");
    for (const std::string& narrowed_by : narrowings) {
      std::vector<Stored> found = Matching(narrowed_by);
      if (!found.empty()) return Chosen(found);
    }
    return std::nullopt;
  }

  /// The definitions whose names match without case, each whole. One statement reads their names and their rows, so
  /// that a deletion cannot come between the name and the text.
  std::vector<Stored> Matching(const std::string& narrowed_by) {
    const std::string text = state_.dbm.MemoColumn("props");
    const bool cast = !wanted_.IsStoredCompressed() && text != "props";
    TXDS& rows = *state_.x;
    rows.SetSqlText(fmt::format("select *{} from {} where {}={}{} order by blobno",
                                cast ? ", " + text + " as propstext" : "", wanted_.sname, state_.Lower("name"),
                                state_.LowerLiteral(wanted_.name), narrowed_by));
    std::vector<Stored> found;
    for (rows.open(); !rows.eof(); rows.next()) {
      // Without a user, only what all users share: a user's own definition is stored with their name.
      if (!wanted_.uname && !IsShared(rows)) continue;
      const std::string name = rows.fieldbyname("name").AsString();
      auto definition =
          std::find_if(found.begin(), found.end(), [&](const Stored& other) { return other.name == name; });
      if (definition == found.end()) definition = found.insert(found.end(), Stored{name, HeaderOf(rows), ""});
      definition->value += rows.ReadRaw(cast ? "propstext" : "props");
    }
    return found;
  }

  static bool IsShared(TXDS& row) {
    const TXField* user = row.findfield("username");
    return user == nullptr || user->AsString().empty();
  }

  /// The exact name, or else the only one. Throws when several match without case and none exactly.
  Stored Chosen(std::vector<Stored>& found) const {
    StringList names;
    for (const Stored& definition : found) names.push_back(definition.name);
    const std::optional<std::string> name = NameToTake(names, wanted_.name);
    if (!name) {
      std::sort(names.begin(), names.end());
      throw Exception(fmt::format("{} [{}] is ambiguous: {} match it without case", wanted_.sname, wanted_.name,
                                  Join(names, ", ")));
    }
    return std::move(
        *std::find_if(found.begin(), found.end(), [&](const Stored& other) { return other.name == *name; }));
  }

  static XmlDocument Parsed(std::string_view text) {
    return IsBlank(text) ? BareRoot() : XmlDocument::Parse(TrimView(text));
  }

  XmlDocument Decompressed(std::string& compressed) {
    if (compressed.empty()) return BareRoot();
    XmlDocument definition = XmlDocument::Parse(TCompress::DecompressStream(compressed, /*utfdecode=*/true));
    // Saved under the name asked for, the stored text names itself and serves as the copy as it is.
    if (definition.Root().Attribute("name") == wanted_.name) compressed_copy_ = std::move(compressed);
    return definition;
  }

  std::vector<std::string_view> HeaderColumns() const {
    if (!wanted_.IsPage()) return {"name", "caption"};
    std::vector<std::string_view> columns;
    for (const PageHeaderField& header : wanted_.PageHeader()) columns.push_back(header.column);
    return columns;
  }

  Header HeaderOf(TXDS& row) const {
    Header header;
    for (const std::string_view column : HeaderColumns()) {
      if (TXField* field = row.findfield(column)) header.emplace_back(column, field->AsString());
    }
    return header;
  }

  /// A column that the table lacks reads as empty.
  void CopyHeader(const XmlDocument& definition, const Stored& stored) {
    const auto value = [&](std::string_view column) {
      for (const auto& [name, text] : stored.header) {
        if (name == column) return text;
      }
      return std::string();
    };
    const XmlNode root = definition.Root();
    if (wanted_.IsPage()) {
      for (const PageHeaderField& header : wanted_.PageHeader())
        root.SetAttribute(header.attribute, provider_.*header.field = value(header.column));
      return;
    }
    provider_.GetStructName = value("name");
    provider_.GetStructCaption = value("caption");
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

  TQrProvider& provider_;
  ProviderState& state_;
  Wanted wanted_;
  /// The table's compressed text of what was read, when it is the copy.
  std::string compressed_copy_;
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
