#pragma once

#include <string>
#include <vector>

#include "expr/program.h"

namespace rvx {

/// The working state of one evaluation, which is the evaluator's innermost for its lifetime. Failures are thrown.
class Evaluation {
 public:
  explicit Evaluation(TEVAL& evaluator);
  Evaluation(const Evaluation&) = delete;
  Evaluation& operator=(const Evaluation&) = delete;
  ~Evaluation();

  /// Reads every variable first, so a function that assigns one does not change what the expression sees.
  std::string Run(const Program& program);
  /// Reads each variable when it is needed, takes an unknown name for its own text, and ends at a call of Eval.
  std::string RunPrepared(const Program& program);
  /// Throws the program's error. A surplus ")" is one only in a service: a user is told and the work goes on.
  void Check(const Program& program) const;

  /// The type letter that was set last.
  char type() const { return type_; }

  /// The result is to be evaluated once more.
  bool DynamicCompute = false;

 private:
  struct TypedText {
    std::string text;
    char type = kNoType;
  };

  void Start(const Program& program);
  TypedText Read(const Operand& operand);
  void RunCall(const Call& call);
  void CheckOutcome(const Call& call) const;
  std::string EvaluatePostfix(const Postfix& postfix);
  void Apply(const Symbol& symbol, char& current_type);

  TEVAL& evaluator_;
  Evaluation* outer_;
  int depth_;

  const Program* program_ = nullptr;
  bool prepared_ = false;
  char type_ = kNoType;
  /// One for each of the program's operands.
  std::vector<TypedText> values_;
  std::vector<std::string> stack_;
};

}  // namespace rvx
