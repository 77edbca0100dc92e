#include "expr/evaluator_fixture.h"
#include "foundation/text.h"

namespace rvx::test {
namespace {

using Syntax = EvaluatorFixture;

TEST_F(Syntax, LiteralsNumeralsAndLooseEnds) {
  ExpectResults({
      {"", "", 'v'},
      {"  007\t", "007", 'v'},
      {"{a b, (c) + 1}", "a b, (c) + 1", 'c'},
      {"{a{b}c}", "a{b}c"},
      {"x{a}y{ b}", "xay b"},
      {"{username}", "username"},
      {"{open", "open "},
      {"{~e~}", ""},
      {"1 2", ""},
      {"1, 2", ""},
      {"(1 + 2", "3"},
      {"2 * (1 + 2", "6"},
      {"UPPER ({a}, {ignored})", "A"},
      {"IsEmpty()", "T"},
      {"SubStr(Upper({abc} + Lower({DEF})), (1 + 1), GetLength({abc}))", "BCD", 'c'},
  });
}

TEST_F(Syntax, DataNeverActsAsSyntax) {
  for (const std::string data : {"+", "-", "*", "=", "$", "^", ",", "(", ")", "\x01", "\x02", "_v_1", "_xcall0"}) {
    eval.RegisterVar("data", 'c', data);
    ExpectResults({
        {"{" + data + "}", data},
        {"{a} + data + {b}", IsBlank(data) ? "ab" : "a" + data + "b"},
        {"{a} + Lower({" + data + "}) + {b}", "a" + data + "b"},
        {"findandreplace({a.b}, {.}, {" + data + "})", "a" + data + "b"},
    });
  }
}

TEST_F(Syntax, EmptyOperandsKeepTheirPlace) {
  ExpectResults({
      {"{} = {}", "1"},
      {"{} < {a}", "1"},
      {"Trim({ }) - 5", "-5"},
      {"{a} + Trim({ }) + {b}", "ab"},
      {"IIF(0, {}, {else})", "else"},
      {"IIF(0, , {else})", "else"},
  });
}

TEST_F(Syntax, MalformedExpressionsFailWithAMessage) {
  const int deep = 100'000;
  ExpectFailures({
      {"1 + }", "Invalid expression"},
      {"*", "The operator * has no operand"},
      {"Upper(-)", "The operator - has no operand"},
      {"-()", "The operator - has no operand"},
      {"Upper", "Missing ( after the function upper"},
      {"Date + 1", "Missing ( after the function date"},
      {"Upper({a}", "Missing ) after the arguments of upper"},
      {"Upper(" + RepeatString("1,", 20) + "1)", "More than 20 arguments for upper"},
      {RepeatString("(", deep) + "1" + RepeatString(")", deep), "More than 1000 nested parentheses"},
      {RepeatString("abs(", deep) + "1" + RepeatString(")", deep), "More than 1000 nested parentheses"},
  });
  ExpectResults({
      {"Upper(" + RepeatString("1,", 19) + "2)", "1"},
      {RepeatString("abs(", 1000) + "1" + RepeatString(")", 1000), "1"},
      {RepeatString("-", deep) + "1", "1"},
      {RepeatString("(1)+", deep) + "0", "100000"},
  });
}

TEST_F(Syntax, AnUnknownNameFailsBeforeAnyFunctionRuns) {
  EXPECT_EQ(ValueOf("Foo + RegVar({x}, {c}, {1})"), "failed: Foo is not defined");
  EXPECT_EQ(eval.GetVarValue("x"), "");
  EXPECT_EQ(ValueOf("2^3"), "failed: 2^3 is not defined");
  EXPECT_EQ(ValueOf("1 + " + std::string("\0x", 2)), "failed: \\0x is not defined");
  EXPECT_EQ(ValueOf("1 + \x01 + 1"), "failed: \x01 is not defined");
}

TEST_F(Syntax, ASurplusParenthesisIsShownToAUserAndFailsInAService) {
  EXPECT_EQ(ValueOf("(1 + 2)) * 5"), "3");
  EXPECT_THAT(dialogs.shown, testing::ElementsAre("Invalid Expression"));
  gf.IsService = true;
  ExpectFailures({{"(1 + 2))", "Invalid Expression"}});
  EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(Syntax, VarsUsedInExprListsEachUse) {
  EXPECT_EQ(TEVAL::VarsUsedInExpr("a + f(B) * a + {b} + c", {"a", "b"}), "a,B,a,");
}

}  // namespace
}  // namespace rvx::test
