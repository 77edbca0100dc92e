#include "expr/evaluator.h"

#include <algorithm>

#include "expr/evaluation.h"
#include "expr/parser.h"
#include "expr/scanner.h"
#include "foundation/session.h"
#include "platform/error.h"

namespace rvx {

bool TEVAL::Evaluate(std::string_view Expr) {
  Program program;
  return Evaluate(Expr, program);
}

bool TEVAL::Evaluate(std::string_view text, Program& program) {
  Trace("   Evaluating ", text);
  gf.ErrorInActionExecution.clear();
  Error = 0;
  Evaluation evaluation(*this);
  try {
    if (program.generation != variables_.Generation()) program = Parse(text, *this);
    Value = evaluation.Run(program);
    while (evaluation.DynamicCompute) Value = evaluation.Run(Parse(Value, *this));
  } catch (const std::exception& error) {
    ExpressionType = evaluation.type();
    Fail(error.what());
    if (!gf.ErrorInActionExecution.empty()) throw Exception(gf.ErrorInActionExecution);
    return false;
  }
  ExpressionType = evaluation.type();
  Trace("   Result = ", Value);
  return true;
}

void TEVAL::Fail(std::string_view message) {
  Value.clear();
  ErrorMsg = message;
  Trace("   Error while evaluating - ", message);
}

std::string TEVAL::Eval(std::string_view Expr) {
  if (running_ != nullptr) running_->DynamicCompute = true;
  return std::string(Expr);
}

std::string TEVAL::VarsUsedInExpr(std::string_view Expr, const StringList& varnames) {
  std::string used;
  for (const Token& token : Scan(Expr)) {
    if (token.kind == Token::Kind::StrayBrace) throw Exception("Invalid expression");
    const auto is_token = [&](const std::string& name) { return SameText(name, token.text); };
    if (token.kind == Token::Kind::Word && std::ranges::any_of(varnames, is_token)) used += token.text + ',';
  }
  return used;
}

void TEVAL::RegisterFnc(std::string_view FncName, char FncType) {
  const TFunctions& function = functions_.emplace_back(TFunctions{LowerCase(FncName), FncType});
  functions_by_name_.emplace(function.Fname, &function);
}

const TFunctions* TEVAL::FindFunction(std::string_view name) const {
  const auto found = functions_by_name_.find(LowerCase(name));
  return found == functions_by_name_.end() ? nullptr : found->second;
}

std::string TEVAL::CallFunction(std::string_view FName, const TParamArray& FParam) {
  const BuiltInFunction* function = FindBuiltInFunction(FName);
  return function == nullptr ? std::string() : function->body(FunctionCall(*this, FParam));
}

TQrProvider& TEVAL::provider() const {
  if (qrn == nullptr) throw Exception("The evaluator has no database");
  return *qrn;
}

// The trace writer also collects lines for a component under test while it is not active.
bool TEVAL::Tracing() const { return gf.DoDebug.Active() || !gf.DoDebug.debugcomp.empty(); }

void TEVAL::WriteTrace(std::initializer_list<std::string_view> pieces) const {
  std::string line;
  for (const std::string_view piece : pieces) line += piece;
  gf.DoDebug.Msg(line);
}

void TEVAL::LogError(std::string_view routine, std::string_view message) const {
  gf.LogFailure("uParse", routine, message);
}

}  // namespace rvx
