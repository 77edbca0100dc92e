// TQrProvider: the pages of the menu, and the definitions that take part in workflows.

#include <fmt/core.h>

#include <algorithm>
#include <limits>
#include <set>

#include "foundation/text.h"
#include "provider/definition_names.h"
#include "provider/lists.h"
#include "provider/page_header.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/remote/structures.h"
#include "provider/role_filter.h"

namespace rvx {
namespace {

constexpr const char* kNoRoles = "User Roles not defined for this user";
constexpr const char* kInMenuOrder = " order by ordno ,levelno ";

struct PageList {
  /// All pages of the list, in no order.
  std::string_view select;
  /// The same with the column that the order needs, for lists of names that are joined into a union.
  std::string_view union_select;
  /// Some databases take no more than 1000 names in a list, and each row brings up to two.
  std::size_t rows_in_a_list;
  std::string_view attributes;
};

constexpr PageList kMenu{
    .select =
        "select name,caption,type,visible,img,parent,levelno,category,pagetype from qrpages where blobno=1 and "
        "(pagetype <> 'web' or pagetype is null)",
    .union_select =
        " select name,caption,type,visible,img,parent,ordno,levelno,category,pagetype from qrpages where "
        "blobno=1 and (pagetype <> 'web' or pagetype is null)",
    .rows_in_a_list = 499,
    .attributes = "img,visible,parent,levelno,pagetype,type"};

constexpr PageList kDesigner{
    .select = "select name,caption,type,visible,img,parent,levelno,category from qrpages where blobno=1",
    .rows_in_a_list = std::numeric_limits<std::size_t>::max(),
    .attributes = "img,visible,parent"};

/// The pages that the user's roles grant and their direct parents, as lists of literals.
StringList GrantedPages(ProviderState& state, const PageList& list) {
  TXDS& pages = *state.x;
  pages.SetSqlText(fmt::format(
      "{} and {}{}", list.select,
      ExactlyIn(
          state, "name",
          fmt::format("(SELECT SNAME FROM QRUSERACCESS WHERE RNAME IN ({}) and stype = 'p' )", state.gf.inuserroles)),
      kInMenuOrder));
  StringList name_lists;
  for (pages.open(); !pages.eof();) {
    std::set<std::string> seen;
    StringList names;
    for (std::size_t row = 0; row < list.rows_in_a_list && !pages.eof(); ++row, pages.next()) {
      for (const char* column : {"name", "parent"}) {
        const std::string name = pages.fieldbyname(column).AsString();
        if (seen.insert(name).second) names.push_back(state.Literal(name));
      }
    }
    name_lists.push_back(Join(names, ","));
  }
  return name_lists;
}

std::string PageStatement(ProviderState& state, const PageList& list) {
  if (HasDefaultRole(state.gf.userroles)) return std::string(list.select) + kInMenuOrder;
  StringList selects = IsBlank(state.gf.inuserroles) ? StringList() : GrantedPages(state, list);
  if (selects.empty()) throw Exception(kNoRoles);
  // The names were read from the rows, and stand for those rows alone.
  const auto named = [&](const std::string& names) { return ExactlyIn(state, "name", "( " + names + " )"); };
  if (list.union_select.empty()) return fmt::format("{} and {}{}", list.select, named(selects.front()), kInMenuOrder);
  for (std::string& names : selects) names = fmt::format("{} and {} ", list.union_select, named(names));
  return fmt::format("select * from ({}) a {}", Join(selects, " Union "), kInMenuOrder);
}

bool MaySee(const TGeneralFunctions& gf, const std::string& category) {
  const auto is_category = [&](const std::string& allowed) { return SameText(allowed, category); };
  return category.empty() || gf.pageaccess.empty() || std::ranges::any_of(LeadingFields(gf.pageaccess), is_category);
}

const char* GroupOf(std::string_view type, std::string_view level) {
  if (type != "h") return "false";
  return level == "0" ? "true" : level == "1" ? "pop" : "subpop";
}

XmlDocument BuildPageList(ProviderState& state, const PageList& list) {
  XmlDocument document = BareRoot();
  document.Root().SetAttribute("updatedon", state.servertime);
  TXDS& pages = *state.x;
  const auto column = [&](std::string_view name) { return pages.fieldbyname(name).AsString(); };
  pages.SetSqlText(PageStatement(state, list));
  state.remote.s.clear();
  for (pages.open(); !pages.eof(); pages.next()) {
    if (!MaySee(state.gf, column("category"))) continue;
    const XmlNode page = document.Root().AddChild(column("name"), column("caption"));
    page.SetAttribute("group", GroupOf(column("type"), column("levelno")));
    for (const std::string& attribute : Split(list.attributes, ",")) page.SetAttribute(attribute, column(attribute));
  }
  pages.close();
  return document;
}

std::string WorkflowStatement(const ProviderState& state) {
  const std::string flag = state.Lower("workflow");
  const std::string order = state.Lower("caption");
  if (HasDefaultRole(state.gf.userroles)) {
    return fmt::format("select name,caption,workflow from tstructs where blobno=1 and {} = 't' order by {}", flag,
                       order);
  }
  return fmt::format("select name,caption from tstructs where blobno=1 and {}='t' and {} order by {}", flag,
                     IsGranted(state, "name", "t"), order);
}

}  // namespace

XmlDocument BuildPageOrder(ProviderState& state) { return BuildPageList(state, kMenu); }

XmlDocument TQrProvider::GetPageOrderXMLForPageDesign() { return BuildPageList(*state_, kDesigner); }

XmlDocument TQrProvider::GetPage(const std::string& name, const std::string& caption, const std::string& purpose) {
  if (!state_->gf.RemoteLogin) return GetStructure("qrpages", name, caption, purpose);
  ClearPageHeader(*this);
  XmlDocument page = RemoteGetStructure(*state_, "qrpages", name, caption, "");
  for (const PageHeaderField& header : kPageHeader) this->*header.field = page.Root().Attribute(header.attribute);
  return page;
}

XmlDocument TQrProvider::GetAllWorkFlowTStructs() {
  ProviderState& state = *state_;
  if (state.gf.RemoteLogin) return state.remote.CallForList(requests::kGetAllWorkFlowTStructs, {state.gf.userroles});
  XmlDocument list = BareRoot();
  AddEntries(list.Root(), *state.x, WorkflowStatement(state), "caption");
  state.remote.CompleteList(list, requests::kServerWorkFlowTStructs, {"tstructs"});
  return list;
}

}  // namespace rvx
