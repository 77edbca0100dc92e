#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

using Operators = EvaluatorFixture;

TEST_F(Operators, OnNumbers) {
  eval.RegisterVar("none", 'c', " ");
  ExpectResults({
      {"1 + 2", "3", 'n'},
      {"10 / 4", "2.5"},
      {"1 / 3", "0.333333333333333"},
      {"5 / 0", "0"},
      {"0.1 + 0.2 - 0.3", "0"},
      {"100.1 - 100", "0.1"},
      {"1.5 * 4", "6"},
      {"10 > 9", "1"},
      {"10 < 9", "0"},
      {"1.0 = 1", "1"},
      {"1.0 # 1", "0"},
      {"1 & 2", "0"},
      {"2 | 1", "1"},
      {"1 $ 12", ""},
      {"{ NULL } + 1", "1"},
      {"none + 1", "1"},
      {"{1,250.5 kg} + 1", "1251.5"},
      {"{(5)} + 1", "6"},
      {"1.2.3 + 1", "1", 'n', "Val"},
  });
  ExpectFailures({
      {"1 / 1.2.3", "'1.2.3' is not a valid floating point value"},
      {"{1E308} * 10", "Floating point overflow"},
  });
}

TEST_F(Operators, OnTexts) {
  eval.RegisterVar("memo", 't', "abc");
  ExpectResults({
      {"{x} + {y}", "xy", 'c'},    {"1 + {2}", "12", 'c'}, {"{null} + {y}", "y"},
      {"{b} > {a}", "1"},          {"{10} < {9}", "1"},    {"{z} < {é}", "1"},
      {"{a} = {A}", "0"},          {"{a} # {A}", "1"},     {"{abc} $ {xabcx}", "1"},
      {"{xabcx} $ {abc}", "0"},    {"{} $ {abc}", "0"},    {"{1} & {1}", "1"},
      {"{0} | {T}", "0"},          {"{5} - {3}", ""},      {"{a} + Trim({ b })", "ab", 's'},
      {"{x} + memo", "xabc", 't'}, {"{b} $ memo", "1"},    {"{abc} = memo", "1"},
      {"{1} | memo", "1"},         {"{b} > memo", ""},     {"{1} & memo", ""},
  });
}

TEST_F(Operators, OnDates) {
  eval.RegisterVar("early", 'd', "31/01/2024");
  eval.RegisterVar("late", 'd', "01/03/2024");
  eval.RegisterVar("unset", 'd', "  /  /    ");
  eval.RegisterVar("stamp", 'd', "01/03/2024 10:00");
  ExpectResults({
      {"late - early", "30", 'd'},
      {"early + unset", "45324"},
      {"late > early", "1"},
      {"late < early", "0"},
      {"{1/3/2024} = late", "0"},
      {"{1/3/2024} # late", "1"},
      {"{01/01/1900} = unset", "1"},
      {"late > early & late > unset", "1"},
      {"late * early", ""},
  });
  ExpectFailures({{"stamp > early", "'01/03/2024 10:00' is not a valid date"}});
}

TEST_F(Operators, ComparisonsBindTightestAndGroupFromTheRight) {
  ExpectResults({
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 3 - 2", "5"},
      {"12 / 2 / 3", "2"},
      {"2 * 3 > 4", "0"},
      {"1 + 1 = 2", "1"},
      {"1 | 0 & 0", "1"},
      {"1 + 0 & 1", "1"},
      {"2 = 2 = 1", "0"},
  });
}

TEST_F(Operators, ASignAppliesToTheOperandAfterIt) {
  eval.RegisterVar("untyped", 'v', "4");
  ExpectResults({
      {"-5", "-5", 'n'},
      {"3 * -2", "-6"},
      {"3 - -2", "5"},
      {"3-2", "1"},
      {"3 * +2", "6"},
      {"--5", "5"},
      {"-0", "0"},
      {"-(1 + 2) * 2", "-6"},
      {"(1) - 2", "-1"},
      {"-2 > -3", "1"},
      {"-untyped", "-4", 'n'},
      {"-abs(-3) + 1", "-2"},
      {"mod(7, -4)", "3"},
      {"5 -", "5"},
      {"5 + -", "5"},
  });
}

}  // namespace
}  // namespace rvx::test
