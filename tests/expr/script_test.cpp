#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

class Scripts : public EvaluatorFixture {
 protected:
  struct Case {
    /// With ";" between the lines.
    std::string script;
    /// What it leaves in the text variable `out`.
    std::string out;
  };

  void Run(const std::string& script) { eval.EvalExps(Split(script, ";")); }

  void ExpectOutputs(std::initializer_list<Case> cases) {
    for (const Case& each : cases) {
      TEVAL fresh(gf);
      fresh.RegisterVar("out", 'c', "");
      fresh.EvalExps(Split(each.script, ";"));
      EXPECT_EQ(fresh.GetVarValue("out"), each.out) << each.script;
    }
  }
};

TEST_F(Scripts, Lines) {
  ExpectOutputs({
      {"out := {a};;   ;  // out := {b}", "a"},
      {"out := {a}; {the end;out := {b}", "a"},
      {"x := 1;out := x + 1", "2"},
      {"x := 1;out := x + x", "11"},
      {"x := 1 + 0;out := x + x", "2"},
      {"out := {a := b}", "a := b"},
      {"RegVar({out}, {c}, {a := {b}})", "a := {b}"},
      {"out := {a};out := unknown", ""},
      {"if(0);out := {not a keyword}", "not a keyword"},
  });
}

TEST_F(Scripts, Conditions) {
  const std::string chain = ";If a = 1;out := {one};ELSEIF a = 2;out := {two};else;out := {other};end;out := out + {.}";
  ExpectOutputs({
      {"a := 1" + chain, "one."},
      {"a := 2" + chain, "two."},
      {"a := 7" + chain, "other."},
      {"if 1;elseif RegVar({out}, {c}, {evaluated});end", ""},
      {"if 2;out := {only 1 holds};end", ""},
      {"elseif 1;out := {a};end", ""},
      {"else;out := {a};end", ""},
      {"if 0;if 1;out := {a};end;out := out + {b};end", "ab"},
  });
}

TEST_F(Scripts, Loops) {
  ExpectOutputs({
      {"x := 1;while x < 5;x := x + 1;endloop;out := x", "5"},
      {"i := 0;while i < 2;i := i + 1;j := 0;while j < 2;j := j + 1;out := out + i + j;endloop;endloop", "11122122"},
      {"x := 0;while x < 9;x := x + 1;if x = 3;break;end;out := out + x;endloop;out := out + {.}", "12."},
      {"i := 0;while i < 2;i := i + 1;while 1;break;endloop;out := out + i;endloop", "12"},
      {"while 1;break;while 1;out := {inner};endloop;out := {outer};endloop;out := out + {.}", "."},
      {"while 0;while 1;out := {inner};endloop;out := {outer};endloop;out := out + {.}", "."},
      {"if 0;while 1;if 1;end;out := {body};endloop;out := {branch};end;out := out + {.}", "."},
      {"while 1;break;{;endloop;out := {after the end}", ""},
      {"while 0;out := {no foot}", ""},
      // A name that is unknown in the first round is found in the second.
      {"i := 0;while i < 2;i := i + 1;out := late;late := {found};endloop", "found"},
  });
}

TEST_F(Scripts, AFailureIsLoggedAndEndsTheRun) {
  gf.Qrn_logstr = "site";
  EXPECT_EQ(ErrorOf([&] { Run("a := 1;b := {@error*No stock};c := 1"); }), "@error*No stock");
  EXPECT_EQ(TakeLog(), "site\\uParse\\EvalExprSet - @error*No stock\r\n");
  EXPECT_EQ(eval.GetVarValue("a") + eval.GetVarValue("b") + eval.GetVarValue("c"), "1");
  EXPECT_EQ(ErrorOf([&] { Run("endloop"); }), "endloop without while");
  EXPECT_EQ(ErrorOf([&] { Run("break;while 1;out := {body};endloop;out := {after}"); }), "endloop without while");
  EXPECT_EQ(eval.GetVarValue("out"), "");

  eval.raiseonactionerr = true;
  EXPECT_EQ(ErrorOf([&] { Run("a := unknown"); }), "");
  EXPECT_EQ(eval.ErrorMsg, "unknown is not defined");
  EXPECT_EQ(eval.GetVarValue("a"), "1");
  gf.ErrorInActionExecution = "refused earlier";
  EXPECT_EQ(ErrorOf([&] { Run("if 1"); }), "refused earlier");
}

TEST_F(Scripts, StartsAtAnyLineAndReportsProgress) {
  const StringList script = {"a := 1", "if 1", "b := 2", "end"};
  StringList reports;
  eval.SetProgress = [&](const std::string& text) { reports.push_back(text); };
  eval.ExprSet = &script;
  eval.EvalExprSet(1);
  EXPECT_THAT(reports, testing::ElementsAre("Evaluating Line 2", ""));
  EXPECT_EQ(eval.GetVarValue("a") + eval.GetVarValue("b"), "2");
}

}  // namespace
}  // namespace rvx::test
