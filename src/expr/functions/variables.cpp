#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "platform/numbers.h"

namespace rvx {

std::string TEVAL::IsVarEmpty(std::string_view VarName) const {
  const auto position = variables_.Find(VarName);
  if (!position) return "T";
  const Variable& variable = variables_.At(*position);
  const bool is_zero = variable.type == kNumberType && (variable.value.empty() || StrToFloat(variable.value) == 0);
  return is_zero && variable.defaulted ? "T" : IsEmptyValue(variable.value, {&variable.type, 1});
}

namespace builtin {

std::string Eval(const FunctionCall& call) { return call.eval.Eval(call.Text(0)); }
std::string IsVarEmpty(const FunctionCall& call) { return call.eval.IsVarEmpty(call.Text(0)); }

std::string RegVar(const FunctionCall& call) {
  const std::string& type = call.Text(1);
  call.eval.RegisterVar(call.Text(0), type.empty() ? kCharacterType : type.front(), call.Text(2));
  return {};
}

}  // namespace builtin
}  // namespace rvx
