// TQrProvider: PDF forms and fast reports.

#include <fmt/core.h>

#include "foundation/text.h"
#include "platform/files.h"
#include "platform/sql/sql_error.h"
#include "provider/checked_input.h"
#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/storing.h"

namespace rvx {
namespace {

/// The rows of `sql`, in which "L(" stands for the database's lower-case function and `values` fill the parameters.
std::unique_ptr<TXDS> LookUp(const ProviderState& state, std::string_view sql, const StringList& values) {
  std::unique_ptr<TXDS> query = state.NewDataset();
  PrepareBuffered(*query, ReplaceAll(sql, "L(", state.gf.SQLLower + "("));
  for (int position = 0; const std::string& value : values) query->AssignParam(position++, value, "c");
  query->open();
  return query;
}

bool HasRows(const ProviderState& state, std::string_view sql) {
  return !OpenBuffered(*state.NewDataset(), sql).IsEmpty();
}

std::string ExtensionOfOutput(const std::string& output) {
  return SameText(output, "msword") ? ".doc" : output.empty() ? ".pdf" : "." + output;
}

bool HasExtension(std::string_view name) {
  const auto last = name.find_last_of(".\\/:");
  return last != std::string_view::npos && name[last] == '.';
}

/// Literals of the names, each cut at its first dot.
std::string QuotedNameList(const ProviderState& state, std::string_view list) {
  StringList names = LeadingFields(list);
  for (std::string& name : names) name = state.LowerLiteral(HasExtension(name) ? name.substr(0, name.find('.')) : name);
  return Join(names, ",");
}

void AddOnce(const XmlDocument& list, const std::string& name, const std::string& text) {
  if (!list.Root().Child(name)) list.Root().AddChild(name, text);
}

}  // namespace

XmlDocument TQrProvider::GetPDFs(const std::string& stransid) {
  ProviderState& state = *state_;
  if (state.gf.RemoteLogin) return state.remote.CallForList(requests::kGetPDFs, {stransid});
  XmlDocument list =
      IsBlank(state.gf.structURL) ? BareRoot() : state.remote.Call(requests::kServerPDFs, {stransid}).Document();
  if (!list.Root()) list = BareRoot();

  // Each name once, but not by "distinct": a collation that ignores case would take `F1` and `f1` for one form.
  const XmlDocument stored = BareRoot();
  AddEntries(stored.Root(), *state.x,
             fmt::format("select caption,name from pdfprops where {} = {}order by caption", state.Lower("transid"),
                         state.LowerLiteral(stransid)),
             "caption");
  AddMissingEntries(list, stored);
  return list;
}

std::string TQrProvider::CreatePDF(const std::string& transid, const std::string& formname, const std::string& filename,
                                   const std::string& temppth, double recid, const StringList& RecidList) {
  if (!state_->gf.RemoteLogin) return "";
  const XmlNode ids = RecidList.empty() ? XmlNode() : XmlDocument::WithRoot("recidlist").Root();
  for (int number = 1; const std::string& id : RecidList) ids.AddChild(fmt::format("l{}", number++), id);
  std::string files =
      state_->remote.Call(requests::kCreatePDF, {transid, formname, filename, RecordIdText(recid)}, {ids}).text;
  for (const std::string& file : LeadingFields(files))
    DownLoadFile(file, temppth + LocalPath(file).filename().string());
  return files;
}

void TQrProvider::SavePDFImages(const std::string& imgname, const std::string& pdfname, const std::string& filename) {
  ProviderState& state = *state_;
  if (state.gf.RemoteLogin) {
    state.remote.Call(requests::kSavePDFImages, {imgname, pdfname, UploadFile("temp", filename)});
    return;
  }
  const std::string where = fmt::format("{}={} and {}={}", state.Lower("pdfname"), state.LowerLiteral(pdfname),
                                        state.Lower("name"), state.LowerLiteral(imgname));
  StoreFile(state, {"pdfimage", where, {{"name", imgname}, {"pdfname", pdfname}}}, OldRow::Update, "img",
            LocalPath(filename));
  TryDeleteFile(LocalPath(filename));
}

std::string TQrProvider::FindPrintSourceFormat(const std::string& strans, const std::string& formname, bool OnlyPDF) {
  if (OnlyPDF) {
    const auto forms = LookUp(*state_,
                              "select distinct caption from pdfprops where L(transid) =L(:transid) and "
                              "L(caption)=L(:caption) order by caption",
                              {strans, formname});
    return forms->CDS->IsEmpty() ? "" : "pdf";
  }
  const std::string names = QuotedNameList(*state_, formname);
  const std::string sql = fmt::format("select distinct caption from quarnereports where {} in ({}) order by caption",
                                      state_->Lower("caption"), names);
  return !names.empty() && HasRows(*state_, sql) ? "qrfast" : "";
}

XmlDocument TQrProvider::GetFastReports(const std::string& stransid) {
  XmlDocument list = BareRoot();
  const auto reports =
      LookUp(*state_, "select distinct caption,output from qrfastlink where L(transid) = L(:transid) order by output",
             {LowerCase(stransid)});
  for (TClientDataSet& rows = *reports->CDS; !rows.Eof(); rows.Next()) {
    const std::string caption = rows.FieldByName("caption").AsString();
    AddOnce(list, caption + ExtensionOfOutput(rows.FieldByName("output").AsString()), caption);
  }
  return list;
}

bool TQrProvider::CheckFastReport(const std::string& Outputs, const std::string& transid) {
  return HasRows(*state_,
                 fmt::format("Select distinct caption from qrfastlink where {} = {} and {} in ({}) Order by caption ",
                             state_->Lower("transid"), state_->LowerLiteral(transid), state_->Lower("output"),
                             LowerCase(Outputs)));
}

std::string TQrProvider::GetFastReportFileExt(const std::string& stransid, const std::string& Rname) {
  TDoDebug& debug = state_->gf.DoDebug;
  debug.Msg("Getting FastReport File extension");
  if (!TableFound("qrfastlink")) {
    debug.Msg("Qrfastlink is not avilable.");
    return "";
  }
  try {
    const auto report =
        LookUp(*state_, "select output from qrfastlink where L(transid) = L(:transid) and L(caption) = L(:caption)",
               {LowerCase(stransid), LowerCase(ExtractFilenameWithoutExtension(Rname))});
    return ExtensionOfOutput(report->CDS->FieldByName("output").AsString());
  } catch (const SqlError& failure) {
    debug.Msg(fmt::format("Error while executing GetFastReportFileExt : {}", failure.what()));
    return "";
  }
}

std::string TQrProvider::ExtractFilenameWithoutExtension(const std::string& FRfileName) {
  return HasExtension(FRfileName) ? FRfileName.substr(0, FRfileName.rfind('.')) : FRfileName;
}

}  // namespace rvx
