#include <algorithm>

#include "data/db_manager.h"
#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "provider/provider.h"

namespace rvx {
namespace {

/// Takes a quoted literal off the front. One that is empty or never closed takes all the rest.
std::string TakeLiteral(std::string_view& list) {
  list.remove_prefix(1);
  const auto closing = list.find('\'');
  const std::size_t size = closing == 0 || closing == std::string_view::npos ? list.size() : closing;
  std::string literal(list.substr(0, size));
  list.remove_prefix(std::min(size + 1, list.size()));
  return literal;
}

std::string_view TakeName(std::string_view& list) {
  const std::string_view name = list.substr(0, list.find(','));
  list.remove_prefix(name.size());
  return name;
}

/// Turns a list of literals and variable names into their values, each followed by "~".
std::string InputValues(TEVAL& eval, std::string_view list) {
  std::string values;
  while (!list.empty()) {
    if (list.starts_with(',')) list.remove_prefix(1);
    values += (list.starts_with('\'') ? TakeLiteral(list) : eval.GetVarValue(TakeName(list))) + '~';
  }
  return Trim(values);
}

void RegisterOutputs(TEVAL& eval, std::string_view outputs) {
  for (const std::string& output : Split(outputs, "~")) {
    const auto sign = output.find('=');
    if (output.empty()) break;
    if (sign != std::string::npos) eval.RegisterVar(output.substr(0, sign), 'c', output.substr(sign + 1));
  }
}

}  // namespace

std::string TEVAL::doStoredProc(std::string_view name, std::string_view invars, std::string_view outvars) {
  Trace("   Starting doStoreProc");
  Trace("   Proc Name : ", name);
  try {
    TXDS procedure("sp", provider().dbm.Connection, gf);
    RegisterOutputs(*this, procedure.StoredProcExec(name, InputValues(*this, invars), outvars));
  } catch (const Exception& failure) {
    LogError("doStoredProc", failure.what());
    Trace("   Error Message : ", failure.what());
  }
  return "false";
}

std::string builtin::DoStoredProc(const FunctionCall& call) {
  return call.eval.doStoredProc(call.Text(0), call.Text(1), call.Text(2));
}

}  // namespace rvx
