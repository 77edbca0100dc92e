#include "expr/evaluation.h"

#include <fmt/core.h>

#include <utility>

#include "expr/evaluator.h"
#include "expr/operators.h"
#include "foundation/session.h"
#include "platform/desktop.h"
#include "platform/error.h"

namespace rvx {
namespace {

/// Evaluations inside functions use the machine's stack.
constexpr int kMaxDepth = 64;

}  // namespace

Evaluation::Evaluation(TEVAL& evaluator)
    : evaluator_(evaluator), outer_(std::exchange(evaluator.running_, this)), depth_(outer_ ? outer_->depth_ + 1 : 1) {}

Evaluation::~Evaluation() { evaluator_.running_ = outer_; }

std::string Evaluation::Run(const Program& program) {
  Start(program);
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = Read(program.operands[i]);
  Check(program);
  for (const Call& call : program.calls) {
    RunCall(call);
    CheckOutcome(call);
  }
  return EvaluatePostfix(program.result);
}

std::string Evaluation::RunPrepared(const Program& program) {
  prepared_ = true;
  Start(program);
  Check(program);
  for (const Call& call : program.calls) {
    RunCall(call);
    if (call.function->Fname == "eval") return std::move(values_[call.result].text);
  }
  return EvaluatePostfix(program.result);
}

void Evaluation::Check(const Program& program) const {
  if (!program.error.empty()) throw Exception(program.error);
  if (!program.unbalanced) return;
  const std::string message = "Invalid Expression";
  if (evaluator_.gf.IsService) throw Exception(message);
  CurrentDialogs().ShowMessage(message);
}

void Evaluation::Start(const Program& program) {
  if (depth_ > kMaxDepth) throw Exception(fmt::format("More than {} nested evaluations", kMaxDepth));
  program_ = &program;
  type_ = kNoType;
  DynamicCompute = false;
  values_.resize(program.operands.size());
  stack_.reserve(program.operands.size());
}

Evaluation::TypedText Evaluation::Read(const Operand& operand) {
  switch (operand.kind) {
    case Operand::Kind::Variable: {
      const Variable& variable = evaluator_.variables().At(operand.position);
      evaluator_.Trace("   ", prepared_ ? variable.name : operand.text, " = ", variable.value);
      type_ = variable.type;
      return {IsBlank(variable.value) ? std::string() : variable.value, variable.type};
    }
    case Operand::Kind::Literal:
      type_ = kCharacterType;
      return {operand.text, kCharacterType};
    case Operand::Kind::UnknownName:
      // A message ends at its first NUL byte, so that is written out.
      if (!prepared_) throw Exception(ReplaceAll(operand.text, {"\0", 1}, "\\0") + " is not defined");
      [[fallthrough]];
    case Operand::Kind::Numeral:
      return {operand.text, kNumberType};
    default:
      return {operand.text, kNoType};
  }
}

void Evaluation::RunCall(const Call& call) {
  TParamArray arguments;
  for (std::size_t i = 0; i < call.arguments.size(); ++i) arguments[i] = EvaluatePostfix(call.arguments[i]);
  const TFunctions& function = *call.function;
  if (!prepared_) evaluator_.Trace("   Calling function ", function.Fname);
  values_[call.result] = {evaluator_.CallFunction(function.Fname, arguments), function.FType};
  evaluator_.Trace("   Result of ", function.Fname, " = ", values_[call.result].text);
  type_ = function.FType;
}

/// Throws the failure that a function has reported without throwing it.
void Evaluation::CheckOutcome(const Call& call) const {
  const TGeneralFunctions& gf = evaluator_.gf;
  const std::string& name = call.function->Fname;
  const std::string& result = values_[call.result].text;
  if (gf.IsService && !result.empty() && (name == "bulkexecute" || name == "savesqlresult")) throw Exception(result);
  if (!gf.ErrorInActionExecution.empty()) throw Exception(gf.ErrorInActionExecution);
}

std::string Evaluation::EvaluatePostfix(const Postfix& postfix) {
  stack_.clear();
  char current_type = kActionType;
  for (const Symbol& symbol : postfix) {
    if (symbol.kind != Symbol::Kind::Operand) {
      Apply(symbol, current_type);
      continue;
    }
    const Operand& operand = program_->operands[symbol.operand];
    TypedText& value = values_[symbol.operand];
    if (prepared_ && operand.kind != Operand::Kind::Call) value = Read(operand);
    if (value.type != kNoType) current_type = value.type;
    stack_.push_back(std::move(value.text));
  }
  if (stack_.size() != 1 || stack_.back() == kEmptyMarker) return {};
  return std::move(stack_.back());
}

void Evaluation::Apply(const Symbol& symbol, char& current_type) {
  if (stack_.empty()) throw Exception(fmt::format("The operator {} has no operand", symbol.sign));
  const bool is_sign = symbol.kind == Symbol::Kind::Sign;
  const bool negates = is_sign && symbol.sign == '-';
  if (negates) current_type = kNumberType;
  type_ = current_type;
  if (is_sign) {
    if (negates) stack_.back() = ApplyOperator("0", stack_.back(), '-', kNumberType, evaluator_);
    return;
  }
  std::string right;
  if (stack_.size() > 1) {
    right = std::move(stack_.back());
    stack_.pop_back();
  }
  stack_.back() = ApplyOperator(stack_.back(), right, symbol.sign, current_type, evaluator_);
}

}  // namespace rvx
