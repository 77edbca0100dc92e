// Runs each input as a script, and each of its lines as an expression, directly and prepared.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "expr/evaluator.h"
#include "foundation/session.h"
#include "fuzz.h"
#include "platform/error.h"

namespace rvx {
namespace {

constexpr std::string_view kFileFunctions[] = {"clonedir",  "clonefile", "createfile", "removefile",   "xcopydir",
                                               "xcopyfile", "deletedir", "exportsql",  "savesqlresult"};
/// With these, two evaluations of one expression may differ.
constexpr std::string_view kUnsteadyFunctions[] = {"eval", "regvar", "date", "time", "ctod", "nowstring"};
/// Every loop condition is made to call this function, and so fails when the calls are used up.
constexpr std::string_view kLoopGuard = "loopguard";

constexpr int kMaxCalls = 200;
constexpr std::size_t kMaxValueSize = 2000;

/// An evaluator that touches no file and no database, and keeps an input's time and memory bounded.
class ConfinedEvaluator : public TEVAL {
 public:
  explicit ConfinedEvaluator(TGeneralFunctions& session) : TEVAL(session) {
    RegisterFnc(kLoopGuard, kNoType);
    RegisterVar("n", kNumberType, "12.5");
    RegisterVar("c", kCharacterType, "text");
    RegisterVar("d", kDateType, "31/01/2024");
    RegisterVar("t", kLongTextType, "");
    SetProgress = [this](const std::string&) { Limit(Value); };
  }

  std::string CallFunction(std::string_view name, const TParamArray& arguments) override {
    if (--calls_left < 0) throw Exception("too many calls");
    if (name == kLoopGuard) return std::string(kTrue);
    if (std::ranges::count(kFileFunctions, name) > 0) return {};
    std::ranges::for_each(arguments, Limit);
    return TEVAL::CallFunction(name, arguments);
  }

  int calls_left = kMaxCalls;

 private:
  static void Limit(const std::string& value) {
    if (value.size() > kMaxValueSize) throw Exception("too long");
  }
};

void CompareWithPrepared(ConfinedEvaluator& evaluator, const std::string& expression) {
  const int handle = evaluator.Prepare(expression);
  evaluator.calls_left = kMaxCalls;
  const bool succeeded = evaluator.Evaluate(expression);
  const std::string value = evaluator.Value;
  const auto is_used = [&](std::string_view name) {
    return ContainsText(expression, name) && evaluator.IsFunctionUsed(name);
  };
  const bool must_agree = succeeded && std::ranges::none_of(kUnsteadyFunctions, is_used);
  evaluator.calls_left = kMaxCalls;
  try {
    evaluator.EvalPrepared(handle);
    if (must_agree && evaluator.Value != value) std::abort();
  } catch (const Exception&) {
    if (must_agree) std::abort();
  }
}

void RunAsScript(ConfinedEvaluator& evaluator, StringList lines) {
  for (std::string& line : lines) {
    if (StartsWithText(TrimView(line), "while "))
      line = "while " + std::string(kLoopGuard) + "() & " + Trim(line).substr(6);
  }
  evaluator.calls_left = kMaxCalls;
  try {
    evaluator.EvalExps(lines);
  } catch (const Exception&) {
    return;  // Failing is a proper outcome.
  }
}

}  // namespace

void Fuzz(std::string_view input) {
  if (ContainsText(input, kLoopGuard)) return;
  TGeneralFunctions session;
  // A service shows no messages and writes no log.
  session.IsService = session.DoDebug.isservice = true;
  ConfinedEvaluator evaluator(session);
  const StringList lines = SplitLines(input);
  RunAsScript(evaluator, lines);
  for (const std::string& line : lines) CompareWithPrepared(evaluator, line);
}

}  // namespace rvx
