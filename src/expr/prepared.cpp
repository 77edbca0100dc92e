// Expressions that are parsed once and evaluated many times.

#include <algorithm>
#include <utility>

#include "expr/evaluation.h"
#include "expr/evaluator.h"
#include "expr/parser.h"
#include "foundation/session.h"
#include "platform/error.h"

namespace rvx {
namespace {

/// Looks the program's names up again when variables have come or gone.
void UpdateNames(Program& program, const Variables& variables) {
  if (std::exchange(program.generation, variables.Generation()) == variables.Generation()) return;
  for (Operand& operand : program.operands) {
    if (operand.kind != Operand::Kind::Variable && operand.kind != Operand::Kind::UnknownName) continue;
    const auto position = variables.Find(operand.text);
    operand.kind = position ? Operand::Kind::Variable : Operand::Kind::UnknownName;
    operand.position = position.value_or(0);
  }
}

}  // namespace

int TEVAL::Prepare(std::string_view Expr) {
  Trace("   Evaluating ", Expr);
  Program& program = prepared_.emplace_back(Parse(Expr, *this));
  const int handle = static_cast<int>(prepared_.size()) - 1;
  gf.ErrorInActionExecution.clear();
  Error = 0;
  Value.clear();
  try {
    Evaluation(*this).Check(program);
    Trace("   Result = ");
  } catch (const Exception& error) {
    program.error = error.what();
    Fail(program.error);
  }
  // The user has been told once.
  program.unbalanced = false;
  return handle;
}

bool TEVAL::EvalPrepared(int handle) {
  Value.clear();
  if (handle < 0 || std::cmp_greater_equal(handle, prepared_.size())) return false;
  Program& program = prepared_[handle];
  UpdateNames(program, variables_);
  Evaluation evaluation(*this);
  std::string result = evaluation.RunPrepared(program);
  if (evaluation.DynamicCompute) return Evaluate(result);
  Value = std::move(result);
  ExpressionType = evaluation.type();
  return true;
}

bool TEVAL::IsFunctionUsed(std::string_view s) const {
  const auto is_wanted = [&](const Call& call) { return SameText(call.function->Fname, s); };
  return std::ranges::any_of(prepared_,
                             [&](const Program& each) { return std::ranges::any_of(each.calls, is_wanted); });
}

}  // namespace rvx
