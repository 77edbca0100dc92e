// The evaluator: a script loop against the same loop in bash and tclsh, and prepared against direct evaluation.

#include <fmt/core.h>

#include "expr/evaluator.h"
#include "foundation/session.h"
#include "harness.h"
#include "platform/error.h"
#include "platform/numbers.h"

namespace rvx::bench {
namespace {

constexpr int kRounds = 1'000'000;
constexpr long long kSum = kRounds * (kRounds + 1LL) / 2;
constexpr int kEvaluations = 300'000;

void RunScriptLoop() {
  TGeneralFunctions session;
  TEVAL evaluator(session);
  evaluator.EvalExps({"i := Val(0)", "sum := Val(0)", fmt::format("while i < {}", kRounds), "i := i + 1",
                      "sum := sum + i", "endloop"});
  if (evaluator.GetVarValue("sum") != std::to_string(kSum)) throw Exception("The script's sum is wrong");
}

void RunBashLoop() {
  Shell(fmt::format("bash -c 'i=0; sum=0; while ((i < {})); do ((i = i + 1)); ((sum = sum + i)); done; ((sum == {}))'",
                    kRounds, kSum));
}

void RunTclLoop() {
  Shell(fmt::format(
      "echo 'set i 0; set sum 0; while {{$i < {}}} {{set i [expr {{$i + 1}}]; set sum [expr {{$sum + $i}}]}}; "
      "exit [expr {{$sum != {}}}]' | tclsh",
      kRounds, kSum));
}

void ComparePrepared(const std::string& expression) {
  TGeneralFunctions session;
  TEVAL evaluator(session);
  evaluator.RegisterVar("rate", kNumberType, FloatToStr(12.5));
  evaluator.RegisterVar("quantity", kNumberType, "3");
  const int handle = evaluator.Prepare(expression);
  const auto repeated = [&evaluator](auto evaluate) {
    return [&evaluator, evaluate] {
      for (int i = 0; i < kEvaluations; ++i) {
        if (!evaluate()) throw Exception(evaluator.ErrorMsg);
      }
    };
  };
  Compare(expression, {"EvalPrepared", repeated([&] { return evaluator.EvalPrepared(handle); })},
          {"Evaluate", repeated([&] { return evaluator.Evaluate(expression); })}, 0.5);
}

}  // namespace
}  // namespace rvx::bench

int main() {
  using namespace rvx::bench;
  const char* loop = "script loop of 1,000,000 rounds";
  Compare(loop, {"rvx", RunScriptLoop}, {"bash", RunBashLoop}, 0.5);
  Compare(loop, {"rvx", RunScriptLoop}, {"tclsh", RunTclLoop}, 0);
  ComparePrepared("(rate * quantity) + 10 / 4");
  ComparePrepared("IIF(quantity > 2, Round(rate * quantity, 2), 0)");
}
