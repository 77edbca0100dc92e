// setdeps: works out which stored variables depend on which.

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "data/connection.h"
#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "foundation/session.h"
#include "platform/sql/sql_literal.h"

namespace rvx {
namespace {

struct StoredVariable {
  std::string name;
  std::string expression;
  /// The variables that use this one, directly or through others.
  StringList dependants;
};

using StoredVariables = std::vector<StoredVariable>;

StoredVariable* Find(StoredVariables& variables, std::string_view name) {
  const auto found = std::ranges::find_if(variables, [name](const auto& v) { return SameText(v.name, name); });
  return found == variables.end() ? nullptr : &*found;
}

void AddOnce(StringList& names, const std::string& name) {
  if (std::ranges::none_of(names, [&](const std::string& known) { return SameText(known, name); })) {
    names.push_back(name);
  }
}

StoredVariables ReadDirtyVariables(TEVAL& eval, std::string_view table) {
  const auto query = BufferedQuery(
      eval, fmt::format("select varname,expr,deps,dirty from {} where {}(dirty) = 't'", table, eval.gf.SQLLower));
  query->open();
  StoredVariables variables;
  for (TClientDataSet& rows = *query->CDS; !rows.Eof(); rows.Next()) {
    const std::string name = rows.FieldByName("varname").AsString();
    // The expressions are evaluated only to see what they read, so any value will do.
    eval.RegisterVar(name, 'n', "0");
    StoredVariable* variable = Find(variables, name);
    if (variable == nullptr) variable = &variables.emplace_back(StoredVariable{name});
    if (IsBlank(variable->expression)) variable->expression = rows.FieldByName("expr").AsString();
  }
  return variables;
}

StringList VariablesReadBy(TEVAL& eval, const std::string& expression) {
  StringList of_the_caller = std::exchange(eval.Varsused, {});
  const bool evaluated = eval.Evaluate(expression);
  StringList read = std::exchange(eval.Varsused, std::move(of_the_caller));
  if (!evaluated) throw Exception(eval.ErrorMsg);
  return read;
}

void MarkWhatItUses(TEVAL& eval, StoredVariables& variables, const std::string& root) {
  StringList reached = {root};
  for (std::size_t i = 0; i < reached.size(); ++i) {
    const StoredVariable* user = Find(variables, reached[i]);
    if (user == nullptr || IsBlank(user->expression)) continue;
    for (const std::string& name : VariablesReadBy(eval, user->expression)) {
      if (StoredVariable* used = Find(variables, name)) AddOnce(used->dependants, root);
      AddOnce(reached, name);
    }
  }
}

void Store(const TEVAL& eval, std::string_view table, const StoredVariable& variable) {
  const auto update = BufferedQuery(eval, "");
  const TConnection& connection = *update->Connection;
  update->CDS->SetCommandText(fmt::format("update {} set deps = {}, dirty = 'f' where varname = {} and {}(dirty)= 't'",
                                          table, SqlLiteral(connection.DbType, Join(variable.dependants, ",")),
                                          SqlLiteral(connection.DbType, variable.name), eval.gf.SQLLower));
  RunStatement(eval, *update);
}

}  // namespace

void TEVAL::SetDeps(std::string_view TableName) {
  StoredVariables variables = ReadDirtyVariables(*this, TableName);
  for (const StoredVariable& root : variables) MarkWhatItUses(*this, variables, root.name);
  try {
    for (const StoredVariable& variable : variables) Store(*this, TableName, variable);
  } catch (const Exception& failure) {
    ReportFailure(*this, "SetDeps", failure);
  }
}

std::string builtin::SetDeps(const FunctionCall& call) {
  call.eval.SetDeps(call.Text(0));
  return "";
}

}  // namespace rvx
