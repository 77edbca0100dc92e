// TQrProvider: print forms, which are a definition and a template document.

#include <fmt/core.h>

#include <memory>
#include <optional>
#include <set>

#include "data/all_or_nothing.h"
#include "data/db_manager.h"
#include "platform/files.h"
#include "provider/checked_input.h"
#include "provider/definition_names.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/storing.h"

namespace rvx {
namespace {

/// The rows that a save of the form `name` replaces: its own, whatever the database makes of case.
std::string NamedForm(const ProviderState& state, const std::string& name) {
  return ExactlyEquals(state, "name", name);
}

/// The names of the forms that match `name` without case, each once and told apart byte for byte: not by "distinct",
/// which a collation that ignores case would fold.
std::set<std::string> FormsNamed(ProviderState& state, const std::string& name) {
  const std::unique_ptr<TXDS> rows = state.NewDataset();
  rows->SetSqlText(fmt::format("select name from prints where {}={}", state.Lower("name"), state.LowerLiteral(name)));
  std::set<std::string> names;
  for (rows->open(); !rows->eof(); rows->next()) names.insert(rows->fieldbyname("name").AsString());
  return names;
}

/// The rows that a read of the form `name` takes: its own, or else those of the only form whose name matches it
/// without case.
std::string FormToRead(ProviderState& state, const std::string& name) {
  const std::set<std::string> found = FormsNamed(state, name);
  const StringList names(found.begin(), found.end());
  const std::optional<std::string> taken = NameToTake(names, name);
  if (!taken && !names.empty()) {
    throw Exception(fmt::format("The print form {} is ambiguous: {} match it without case", name, Join(names, ", ")));
  }
  return NamedForm(state, taken.value_or(name));
}

/// An imported file is named like "f1$inv.rtf", and its definition then names "inv".
std::string ImportedName(const std::string& file_name) {
  const std::string name = file_name.substr(file_name.find('$') + 1);
  return CopyChars(name, 1, static_cast<long long>(CharCount(name)) - 4);
}

}  // namespace

std::string TQrProvider::GetPrintTemplate(const std::string& sname, const std::string& pname,
                                          const std::string& fname) {
  ProviderState& state = *state_;
  const fs::path file = state.Folder("docs") / CheckedFileName(fname);
  if (FileExists(file)) return "";
  const auto ask = [&] { return state.remote.Call(requests::kGetPrintTemplate, {sname, pname, fname}).text; };
  if (state.gf.RemoteLogin) {
    // What the data server does not have, the structure server may.
    const std::string on_server = ask();
    DownLoadFile(on_server.empty() ? ask() : on_server, file);
  } else if (state.readlocal && !IsBlank(state.gf.structURL)) {
    DownLoadFile(ask(), file);
  } else {
    dbm.ReadBlob("template", "prints", FormToRead(state, pname), file);
  }
  return "";
}

void TQrProvider::SetPrintTemplate(const std::string& name, const std::string& sname, const std::string& printdoctype,
                                   const XmlDocument& PropsXML) {
  ProviderState& state = *state_;
  fs::path file = LocalPath(PropsXML.Root().Attribute("filename"));
  if (bImportPrintDoc) {
    if (!Contains(file.filename().native(), "$")) return;
    PropsXML.Root().SetAttribute("filename", ImportedName(file.filename()));
  } else {
    file = state.Folder("docs") / file.filename();
  }

  if (state.gf.RemoteLogin) {
    SetStructure("printprops", name, name, PropsXML, false);
    state.remote.Call(requests::kSetPrintTemplate, {sname, name, UploadFile("printprops", file), name, printdoctype});
    return;
  }
  const LongValueRows rows{"prints",
                           NamedForm(state, name),
                           {{"name", name},
                            {"caption", name},
                            {"sname", sname},
                            {"printdoctype", UpperCase(printdoctype)},
                            {"blobno", "1", "n"}}};
  // The definition goes last, because its copy in the cache cannot be rolled back.
  AllOrNothing unit(dbm);
  StoreFile(state, rows, OldRow::Delete, "template", file);
  SetStructure("printprops", name, name, PropsXML, false);
  unit.Commit();
}

void TQrProvider::DeletePrintForm(const std::string& sname, const std::string& name) {
  DeleteStrucutre(sname, name, "");
  DeleteStrucutre("prints", name, "");
}

bool TQrProvider::CheckPrinForms(const std::string& transid) {
  const std::string sql =
      "select name from prints where " + state_->Lower("sname") + "=" + state_->LowerLiteral("t" + transid);
  return !OpenBuffered(*state_->NewDataset(), sql).IsEmpty();
}

}  // namespace rvx
