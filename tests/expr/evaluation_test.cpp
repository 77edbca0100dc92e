#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;

/// An evaluator with functions of a host.
class HostEvaluator : public TEVAL {
 public:
  explicit HostEvaluator(TGeneralFunctions& session) : TEVAL(session) {
    RegisterFnc("Inner", 'n');
    RegisterFnc("Note", 's');
    RegisterFnc("Refuse", 's');
  }

  std::string CallFunction(std::string_view name, const TParamArray& arguments) override {
    if (name == "inner") return Evaluate(arguments[0]) ? Value : throw Exception(ErrorMsg);
    if (name == "bulkexecute") return arguments[0];
    if (name == "note") notes += arguments[0];
    if (name == "refuse") gf.ErrorInActionExecution = arguments[0];
    return TEVAL::CallFunction(name, arguments);
  }

  std::string notes;
};

class Evaluating : public EvaluatorFixture {
 protected:
  HostEvaluator host{gf};
};

TEST_F(Evaluating, TracesEachStep) {
  eval.RegisterVar("x", 'c', "a");
  const int handle = eval.Prepare("Upper(X)");
  StartTracing();
  eval.Evaluate("Upper(X)");
  eval.Evaluate("y");
  EXPECT_THAT(TakeTrace(),
              ElementsAre("   Evaluating Upper(X)", "   X = a", "   Calling function upper", "   Result of upper = A",
                          "   Result = A", "   Evaluating y", "   Error while evaluating - y is not defined"));
  eval.EvalPrepared(handle);
  EXPECT_THAT(TakeTrace(), ElementsAre("   x = a", "   Result of upper = A"));
}

TEST_F(Evaluating, ReadsVariablesFirstAndCallsFromRightToLeft) {
  host.RegisterVar("x", 'c', "old");
  ASSERT_TRUE(host.Evaluate("Note({a}) + x + Note({b}, Note({c})) + RegVar({x}, {c}, {new})"));
  EXPECT_EQ(host.Value, "old");
  EXPECT_EQ(host.notes, "cba");
}

TEST_F(Evaluating, EvalEvaluatesTheResultAgain) {
  ExpectResults({{"Eval({1 + } + {2})", "3", 'n'}, {"Eval({Eval({2 * 3})})", "6"}});
  EXPECT_EQ(ValueOf("Eval({1 +}) + { 2}"), "3");
  EXPECT_FALSE(eval.EvalPrepared(eval.Prepare("Eval({nothing})")));
  EXPECT_EQ(eval.ErrorMsg, "nothing is not defined");
}

TEST_F(Evaluating, AFunctionMayEvaluateOnItsOwnEvaluator) {
  ASSERT_TRUE(host.Evaluate("100 + Inner({2 * Inner({Eval({3 + 4})})}) * abs(-2)"));
  EXPECT_EQ(host.Value, "128");
  ASSERT_TRUE(host.Evaluate("Inner({1}) + Eval({ + 1})"));
  EXPECT_EQ(host.Value, "2");

  host.RegisterVar("again", 'c', "Inner(again)");
  EXPECT_FALSE(host.Evaluate("Inner(again)"));
  EXPECT_EQ(host.ErrorMsg, "More than 64 nested evaluations");
}

TEST_F(Evaluating, AnActionsErrorIsThrownAndStopsFurtherCalls) {
  EXPECT_EQ(ErrorOf([&] { host.Evaluate("Note({a}) + Refuse({locked})"); }), "locked");
  EXPECT_EQ(host.ErrorMsg, "locked");
  EXPECT_EQ(host.notes, "");
  EXPECT_TRUE(host.Evaluate("1"));
}

TEST_F(Evaluating, TheResultOfABatchIsAnErrorInAService) {
  EXPECT_TRUE(host.Evaluate("bulkexecute({no table})"));
  gf.IsService = true;
  EXPECT_TRUE(host.Evaluate("bulkexecute({})"));
  EXPECT_FALSE(host.Evaluate("bulkexecute({no table})"));
  EXPECT_EQ(host.ErrorMsg, "no table");
}

TEST_F(Evaluating, APreparedExpressionFollowsItsVariables) {
  const int position = eval.RegisterVar("x", 'n', "1");
  const int handle = eval.Prepare("mod(10, x) + later");
  const auto value = [&] { return eval.EvalPrepared(handle) ? eval.Value : "failed"; };
  eval.RegisterVar("later", 'n', "100");
  EXPECT_EQ(value(), "100");
  eval.SetVarValue(position, 'n', "0");
  EXPECT_EQ(ErrorOf(value), "Division by zero");
  eval.SetVarValue(position, 'n', "4");
  EXPECT_EQ(value(), "102");

  host.RegisterVar("later", 'n', "200");
  host.RegisterVar("x", 'n', "7");
  eval.Assign(host);
  EXPECT_EQ(value(), "203");
}

TEST_F(Evaluating, PreparingCallsNothingAndAcceptsUnknownNames) {
  const int handle = host.Prepare("Note({a}) + Upper(stranger)");
  EXPECT_EQ(host.notes, "");
  EXPECT_TRUE(host.IsFunctionUsed("UPPER"));
  EXPECT_FALSE(host.IsFunctionUsed("lower"));
  ASSERT_TRUE(host.EvalPrepared(handle));
  EXPECT_EQ(host.Value, "STRANGER");
  EXPECT_FALSE(host.EvalPrepared(-1));
  EXPECT_EQ(host.Value, "");
  EXPECT_FALSE(host.EvalPrepared(handle + 1));
}

}  // namespace
}  // namespace rvx::test
