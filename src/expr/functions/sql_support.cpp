#include "expr/functions/sql_support.h"

#include <algorithm>

#include "data/db_manager.h"
#include "foundation/session.h"
#include "provider/provider.h"

namespace rvx {

std::unique_ptr<TXDS> BufferedQuery(const TEVAL& eval, std::string_view sql) {
  return eval.provider().dbm.BufferedQuery(sql);
}

void RunStatement(const TEVAL& eval, TXDS& statement) {
  if (eval.gf.RemoteLogin) {
    statement.open();
  } else {
    statement.execsql();
  }
}

void BindVariables(TEVAL& eval, TXDS& query) {
  int position = 0;
  for (const std::string& name : query.CDS->Params().Names()) {
    const std::string value = eval.GetVarValue(name);
    query.AssignParam(position++, value.empty() && eval.LastVarType == "n" ? "0" : value, eval.LastVarType);
  }
}

std::string ReportFailure(const TEVAL& eval, std::string_view routine, const std::exception& failure) {
  eval.LogError(routine, failure.what());
  eval.Trace("   ", failure.what());
  return failure.what();
}

StringList ListItems(std::string_view list) {
  StringList items = Split(list, ",");
  for (std::string& item : items) item = Trim(item);
  items.erase(std::ranges::find(items, ""), items.end());
  return items;
}

bool IsTrueFlag(std::string_view flag) { return SameText(flag, "t") || SameText(flag, "true"); }

std::string TEVAL::ReplaceBraces(std::string_view text) {
  // A value may bring in further references. This many of them can only come from one that refers to itself.
  constexpr int kMostIndirectReferences = 1000;
  auto allowed = std::ranges::count(text, '{') + kMostIndirectReferences;
  std::string result(text);
  for (auto opening = result.find('{'); opening != std::string::npos; opening = result.find('{', opening)) {
    const auto closing = result.find('}');
    if (closing == std::string::npos || closing < opening) throw Exception("Invalid sql " + result);
    if (allowed-- == 0) throw Exception("Invalid sql " + std::string(text) + " (a variable refers to itself)");
    result.replace(opening, closing - opening + 1, GetVarValue(result.substr(opening + 1, closing - opening - 1)));
  }
  return result;
}

void TEVAL::ReplaceParams(TXDS& Q) {
  if (Contains(Q.CDS->CommandText(), "{")) Q.CDS->SetCommandText(ReplaceBraces(Q.CDS->CommandText()));
  Q.GetParamNames();
  BindVariables(*this, Q);
}

}  // namespace rvx
