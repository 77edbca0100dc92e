// TQrProvider: deleting definitions, and what callers ask before they save one.

#include <fmt/core.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/numbers.h"
#include "provider/definition_names.h"
#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"

namespace rvx {
namespace {

std::string NameOfCaption(ProviderState& state, const std::string& sname, const std::string& caption) {
  TXDS& query = *state.q;
  query.SetSqlText("select name from " + sname + " where  caption = :caption");
  query.AssignParam(0, caption, "c");
  query.open();
  return query.fieldbyname("name").AsString();
}

/// `cache_endings` follow the name and the kind in the names of the copies that the rows may have.
void DeleteStructure(ProviderState& state, const std::string& sname, std::string name, const std::string& caption,
                     const std::string& narrowed_by, const StringList& cache_endings) {
  if (!state.gf.RemoteLogin) {
    if (name.empty()) name = NameOfCaption(state, sname, caption);
    if (IsBlank(name)) return;
  }
  // Refuses a name that leads out of the folder before anything is deleted.
  for (const std::string& ending : cache_endings) state.cache.PathOf(fmt::format("{}.{}{}", name, sname, ending));

  if (state.gf.RemoteLogin) {
    state.remote.Call(requests::kDeleteStructure, {sname, name, caption});
  } else {
    state.x->DeleteRecord(sname, ExactlyEquals(state, "name", name) + narrowed_by);
  }
  // A copy of any user may stand for the rows, and one that a reader refilled from them meanwhile goes too.
  state.cache.WithCopiesLocked(name, sname, [&] { state.cache.RemoveAll(name, sname); });
}

/// The views named "iview" and a number, highest first.
const char* NumberedViews(std::string_view kind) {
  if (kind == "ms sql") {
    return "select name from iviews where  name like  'iview%'  and isnumeric(SUBSTRING(name,6,4)) = 1 "
           "order by (select CONVERT(INT,SUBSTRING(name,6,4))) desc";
  }
  if (kind == "mysql") {
    return "select name from iviews where name like 'iview%' and substring(name, 6, 4) regexp '[0-9]+$' "
           "order by CONVERT(substr(name,6,4),UNSIGNED INTEGER)  desc";
  }
  if (kind == "postgre") {
    return "select name from iviews where name like 'iview%' and substr(name,6,4) ~ '^[0-9]+$' "
           "order by cast(substr(name,6,4) as integer) desc";
  }
  return "select name from iviews where  name like  'iview%' and LENGTH(TRANSLATE(substr(name,6,4), 'x0123456789', "
         "'x')) IS  NULL  order by to_number(substr(name,6,4))  desc";
}

/// What follows "iview" in the name of a row; -1 when that is no number.
long long ViewNumber(const XmlNode& row) {
  const std::string name = row.FirstChild().Text();
  return TryStrToInt(CopyChars(name, 6, static_cast<long long>(name.size()))).value_or(-1);
}

/// Access and the embedded database share no function that cuts a number out of a name, so the rows come unordered.
long long HighestViewOnAccess(TQrProvider& provider) {
  long long highest = 0;
  const XmlDocument views = provider.GetOneRecord("select name from iviews where name like 'iview%'", "", "");
  for (const XmlNode& row : views.Root().Children()) highest = std::max(highest, ViewNumber(row));
  return highest;
}

}  // namespace

void TQrProvider::DeleteStrucutre(const std::string& sname, const std::string& name, const std::string& caption) {
  DeleteStructure(*state_, sname, name, caption, "", {""});
}

void TQrProvider::DeleteStrucutre(const std::string& sname, const std::string& name, const std::string& caption,
                                  const std::string& transid) {
  const std::string& user = state_->gf.username;
  DeleteStructure(*state_, sname, name, caption,
                  " and " + state_->Equals("transid", transid, " =") + "and " + state_->Equals("username", user, " = "),
                  {"." + transid, "." + transid + "." + user});
}

bool TQrProvider::IsStructExists(const std::string& sname, const std::string& wcond) {
  ProviderState& state = *state_;
  state.CreatedOn = state.CreatedBy = state.ImportedOn = state.ImportedBy = "";
  const TClientDataSet& row = OpenBuffered(
      *state.forcds, "select createdon, createdby, importedon, importedby from " + sname + " where " + wcond);
  if (row.IsEmpty()) return false;
  state.CreatedOn = row.FieldByName("createdon").AsString();
  state.CreatedBy = row.FieldByName("createdby").AsString();
  state.ImportedOn = row.FieldByName("importedon").AsString();
  state.ImportedBy = row.FieldByName("importedby").AsString();
  return true;
}

XmlDocument TQrProvider::B4SaveCheckExisting(const std::string& tname, const std::string& sname) {
  ProviderState& state = *state_;
  if (state.gf.RemoteLogin)
    return state.remote.CallForList(requests::kB4SaveCheckExisting, {tname, sname, state.gf.userroles});
  XmlDocument list = BareRoot();
  AddEntries(list.Root(), *state.x,
             fmt::format("select name,caption from {} where blobno=1 and {} = {} order by {}", tname,
                         state.Lower("name"), state.LowerLiteral(sname), state.Lower("caption")),
             "caption");
  state.remote.CompleteList(list, requests::kServerStructures, {sname});
  return list;
}

std::string TQrProvider::GetNewName() {
  if (state_->DbType() == "access" && !state_->gf.RemoteLogin) {
    return "iview" + std::to_string(HighestViewOnAccess(*this) + 1);
  }
  const XmlNode data = ExecSQL(NumberedViews(state_->DbType()), "", "", true).Root().Child("data");
  if (!data) return "";
  long long highest = 0;
  for (const XmlNode& row : data.Children()) {
    highest = ViewNumber(row);
    if (highest >= 0) break;
  }
  return "iview" + std::to_string(highest + 1);
}

void TQrProvider::SetUpdateChanges(bool bVal) { state_->q->UpdateChanges = bVal ? UpdateChanges : nullptr; }

}  // namespace rvx
