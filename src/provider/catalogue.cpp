// TQrProvider: what the definition tables hold.

#include <fmt/core.h>

#include <array>

#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/remote/structures.h"
#include "provider/role_filter.h"

namespace rvx {
namespace {

constexpr std::array<std::string_view, 8> kStampedTables{"qrprops", "qrpages",  "tstructs",   "iviews",
                                                         "lviews",  "pdfprops", "printprops", "images"};

/// The letter under which the table's definitions are granted.
std::string_view KindLetter(std::string_view table) {
  return table == "tstructs" || table == "iviews" || table == "lviews" ? table.substr(0, 1) : "p";
}

/// What narrows the definitions of `table` to those that the user may open.
std::string AccessCondition(const ProviderState& state, std::string_view table) {
  if (HasDefaultRole(state.gf.userroles)) return "";
  if (table == "qrntree") return " ";
  std::string_view granted = "name";
  // A print form goes with its owner, whose name follows a kind letter.
  if (SameText(table, "prints")) granted = state.DbType() == "ms sql" ? "substring(sname,2,6)" : "substr(sname,2,6)";
  return " and " + IsGranted(state, granted, KindLetter(table));
}

std::string UpdatedSinceLastLogin(const ProviderState& state) {
  const std::string& dbtype = state.DbType();
  // PostgreSQL's to_date drops the time of day.
  const std::string date =
      dbtype == "postgre" ? ReplaceAll(state.gf.DbDateString, "to_date(", "to_timestamp(") : state.gf.DbDateString;
  const std::string updated = ReplaceAll(date, "':value'", "updatedon");
  const std::string login = ReplaceAll(date, "':value'", state.Literal(state.gf.lastlogintime));
  if (dbtype == "ms sql") return fmt::format("datediff(minute,{} , {}) > 0", login, updated);
  // A difference is no number on PostgreSQL, and only that of the years on MySQL.
  if (dbtype == "postgre" || dbtype == "mysql") return fmt::format("{} > {}", updated, login);
  return fmt::format("({} - {}) > 0", updated, login);
}

std::string ChangesQuery(const ProviderState& state, std::string_view table) {
  // Stamps with AM or PM do not convert.
  std::string readable = table == "qrprops" ? "" : "(updatedon not like '%M%') and ";
  if (table == "iviews" && state.DbType() != "ms sql") readable = ReplaceAll(readable, ") and", ")and");
  return fmt::format("select name,updatedon from {} where (blobno=1) and {}{} order by name", table, readable,
                     UpdatedSinceLastLogin(state));
}

/// Appends to each table of `changes` what `other` says of the definitions that it lists.
void AddOtherStamps(const XmlDocument& changes, const XmlDocument& other) {
  for (const XmlNode& table : changes.Root().Children()) {
    const XmlNode other_table = other.Root().Child(table.Name());
    for (const XmlNode& entry : table.Children()) {
      if (const XmlNode stamp = other_table.Child(entry.Name())) table.AddCopy(stamp);
    }
  }
}

XmlDocument RemoteGetAllStructDTime(ProviderState& state) {
  RemoteService& remote = state.remote;
  const StringList values{state.gf.lastlogintime};
  XmlDocument changes = remote.Call(requests::kGetAllStructDTime, values).Document();
  if (remote.ServersDiffer()) {
    AddOtherStamps(changes, remote.CallAgain(requests::kGetAllStructDTime, values).Document());
    if (const std::vector<XmlNode> tables = changes.Root().Children(); !tables.empty()) remote.s = tables.back().Name();
  }
  return changes;
}

}  // namespace

XmlDocument TQrProvider::GetAllStructures(const std::string& sname) {
  if (state_->gf.RemoteLogin) return RemoteGetAllStructures(*state_, sname);
  XmlDocument list = BareRoot();
  const std::string sql = fmt::format("select name,caption from {} where blobno=1{} order by {}", sname,
                                      AccessCondition(*state_, sname), state_->Lower("caption"));
  AddEntries(list.Root(), *state_->x, sql, "caption");
  state_->remote.CompleteList(list, requests::kServerStructures, {sname});
  return list;
}

XmlDocument TQrProvider::GetPrintForms(const std::string& sname) {
  if (state_->gf.RemoteLogin) return RemoteGetPrintForms(sname);
  XmlDocument list = BareRoot();
  // Each name once, but not by "distinct": a collation that ignores case would take `Inv` and `inv` for one form.
  const std::string sql =
      fmt::format("select caption,name,printdoctype from prints where {} = {} and blobno=1 order by caption",
                  state_->Lower("sname"), state_->LowerLiteral(sname));
  const XmlDocument stored = BareRoot();
  AddEntries(stored.Root(), *state_->x, sql, "caption");
  AddMissingEntries(list, stored);
  state_->remote.CompleteList(list, requests::kServerPrintForms, {LowerCase(sname)});
  return list;
}

XmlDocument TQrProvider::GetAllImages() {
  if (state_->gf.RemoteLogin) return state_->remote.Call(requests::kGetAllImages).Document();
  XmlDocument list = BareRoot();
  AddEntries(list.Root(), *state_->x, "select name from Images where blobno = 1 order by name", "");
  return list;
}

XmlDocument TQrProvider::GetAllStructDTime() {
  if (state_->gf.RemoteLogin) return RemoteGetAllStructDTime(*state_);
  XmlDocument changes = BareRoot();
  for (const std::string_view table : kStampedTables) {
    AddEntries(changes.Root().AddChild(table), *state_->x, ChangesQuery(*state_, table), "updatedon");
  }
  if (state_->remote.HasStructureServer()) {
    AddOtherStamps(changes, state_->remote.Call(requests::kServerStructDTime).Document());
  }
  return changes;
}

}  // namespace rvx
