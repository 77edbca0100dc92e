#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

using Registry = EvaluatorFixture;

/// The type letter, a colon and the value.
std::string Typed(TEVAL& evaluator, std::string_view name) {
  const std::string value = evaluator.GetVarValue(name);
  return evaluator.LastVarType + ":" + value;
}

TEST_F(Registry, KeepsTheFirstTypeAndCleansNumbers) {
  const int position = eval.RegisterVar("Amount", 'N', "Rs 1,234.50");
  EXPECT_EQ(Typed(eval, "AMOUNT"), "n:1234.50");
  EXPECT_EQ(eval.RegisterVar("amount", 'c', "a,b"), position);
  EXPECT_EQ(Typed(eval, "amount"), "n:a,b");
  eval.SetVarValue(position, 'N', "-1,000");
  eval.SetVarValue(-1, 'c', "ignored");
  EXPECT_EQ(Typed(eval, "amount"), "n:-1000");
  EXPECT_THROW(eval.SetVarValue(position + 1, 'c', "x"), Exception);
  EXPECT_EQ(Typed(eval, "unknown"), ":");
}

TEST_F(Registry, AResultWithAnExponentKeepsItsValue) {
  eval.EvalExps({"small := 15 / 100000000", "large := 100000000 * 100000000"});
  EXPECT_EQ(ValueOf("small * large"), "1500000000");
}

TEST_F(Registry, TellsANumberWithoutAValueFromZero) {
  eval.RegisterVar("unset", 'n', "");
  eval.RegisterVar("zero", 'n', "0");
  eval.RegisterVar("mask", 'd', "  /  /    ");
  eval.RegisterVar("broken", 'n', "1.2.3");
  ExpectResults({
      {"unset", "0", 'n'},
      {"IsVarEmpty({UNSET})", "T", 's'},
      {"IsVarEmpty({zero})", "F"},
      {"IsVarEmpty({mask})", "T"},
      {"IsVarEmpty({unknown})", "T"},
      {"RegVar({unset}, {number}, {0})", ""},
      {"IsVarEmpty({unset})", "F"},
  });
  ExpectFailures({{"IsVarEmpty({broken})", "'1.2.3' is not a valid floating point value"}});
}

TEST_F(Registry, AVariableHidesAFunctionAndIsNotedWhenUsed) {
  eval.RegisterVar("Date", 'c', "mine");
  EXPECT_EQ(ValueOf("DATE + date + ApprovalStatus"), "minemine");
  EXPECT_THAT(eval.Varsused, testing::ElementsAre("date", "approvalstatus"));
}

TEST_F(Registry, StartsFromTheSession) {
  gf.username = "asha";
  gf.SiteNo = 7;
  gf.SesCount = 12;
  gf.finyrst = EncodeDate(2024, 4, 1);
  gf.AppVars = {"SiteNo=9", "limit=1,500", "LIMIT=2", "no value", "note=a=b", "qrn_datemode=1", "qrn_dataexchange=YES"};
  gf.AppVarTypes = "cNn";
  gf.multilingual = true;
  TEVAL fresh(gf);
  EXPECT_EQ(Typed(fresh, "USERNAME"), "c:asha");
  EXPECT_EQ(Typed(fresh, "_connectno"), "c:12");
  EXPECT_EQ(Typed(fresh, "finyrst"), "d:01/04/2024");
  EXPECT_EQ(Typed(fresh, "siteno"), "n:9");
  EXPECT_EQ(Typed(fresh, "limit"), "n:1500");
  EXPECT_EQ(Typed(fresh, "note"), "c:a=b");
  EXPECT_EQ(gf.datemode, "8907mode");
  EXPECT_TRUE(gf.qrndataexchange);

  gf.AppVars.reset();
  const TEVAL plain(gf);
  EXPECT_EQ(gf.datemode, "8909mode");
  EXPECT_FALSE(gf.qrndataexchange);
  EXPECT_TRUE(gf.multilingual);
  EXPECT_EQ(plain.FunctionList().size(), 75);
}

TEST_F(Registry, FollowsADecimalComma) {
  UseDecimalComma();
  TEVAL comma(gf);
  comma.RegisterVar("x", 'n', "1.234,5");
  ASSERT_TRUE(comma.Evaluate("x / 2"));
  EXPECT_EQ(comma.Value, "617,25");
  EXPECT_FALSE(comma.Evaluate("1.5"));
}

}  // namespace
}  // namespace rvx::test
