#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

using NumberFunctions = EvaluatorFixture;

TEST_F(NumberFunctions, Results) {
  ExpectResults({
      {"Power(2, 10)", "1024", 'n'},
      {"Power(2, 0.5)", "1.4142"},
      {"Power(0.5, 5)", "0.0312"},
      {"Power(1.00004, 1000)", "1"},
      {"Power(-8, 0.5)", "0", 'n', "EvaluatePower"},
      {"Power(10, 15)", "0", 'n', "EvaluatePower"},
      {"abs({ -1.50 })", "1.5", 'n'},
      {"Val({(1,250.50)})", "-1250.5", 'n'},
      {"Val()", "0"},
      {"Val({abc})", "0", 'n', "CallFunction"},
      {"Val({(})", "0", 'n', "CallFunction"},
      {"Str(1.50)", "1.5", 'c'},
      {"mod(-7, 3)", "-1", 'n'},
      {"mod(-2147483648, -1)", "0"},
      {"QrnCeil(-1.5)", "-1", 'n'},
      {"QrnCeil(3000000000.1)", "3000000001"},
      {"QrnFloor(-1.5)", "-2", 'n'},
  });
  ExpectFailures({
      {"mod(1, 0)", "Division by zero"},
      {"abs({x})", "'x' is not a valid floating point value"},
      {"QrnFloor({1E300})", "'1E300' is not a valid integer value"},
      {"Power({1E15}, 1)", "'1E15' is not a valid currency value"},
  });
}

TEST_F(NumberFunctions, Rounding) {
  ExpectResults({
      {"Round(2.345, 2)", "2.35", 'n'},
      {"Round(1.005, 2)", "1.01"},
      {"Round(1 / 3, 2)", "0.33"},
      {"Round(-1.26, 1)", "-1.2"},
      {"Round(1234.5, -1)", "1230"},
      {"Round(7, 2)", "7"},
      {"Rnd(12.34, 5)", "12.35", 'n'},
      {"Rnd(12.32, 5)", "12.35"},
      {"Rnd(12.319, 5)", "12.3"},
      {"Rnd(12.5, 100)", "13"},
      {"Rnd(12.34, 1)", "12.34"},
      {"Rnd(0.29, 1)", "0.29"},
      {"Rnd(0.57, 5)", "0.6"},
      {"Rnd(-12.34, 5)", "-12.3"},
  });
  ExpectFailures({{"Rnd(1, 0)", "Floating point division by zero"}, {"Rnd({1E308}, 5)", "Floating point overflow"}});
}

TEST_F(NumberFunctions, AmountsInWords) {
  ExpectResults({
      {"AmtWord(0)", "", 'c'},
      {"AmtWord(0.5)", "Paise Fifty  only"},
      {"AmtWord(1234.56)", "Rupees One Thousand Two Hundred  and Thirty Four  and Paise Fifty Six  only"},
      {"AmtWord(1234.999)", "Rupees One Thousand Two Hundred  and Thirty Five  only"},
      {"AmtWord(100005.05)", "Rupees One Lakh Five  and Paise Five  only"},
      {"AmtWord(10000200)", "Rupees One Crore Two Hundred  only"},
      {"AmtWord(123456719)",
       "Rupees Twelve Crores Thirty Four Lakhs Fifty Six Thousand Seven Hundred  and Nineteen  only"},
      {"AmtWord(2000000000)", "Rupees   Two  Billions  only"},
      {"AmtWord(-21)", "Minus Rupees Twenty One  only"},
      {"CurrAmtWord(1234.56, { Dollars }, {Cents}, {f}, 2)",
       "Dollars One Thousand Two Hundred  and Thirty Four and Cents Fifty Six only", 'c'},
      {"CurrAmtWord(1234.56, {Dollars}, {Cents}, {True}, 2)",
       "Dollars One  Thousand  Two Hundred  and Thirty Four and Cents Fifty Six only"},
      {"CurrAmtWord(0.75, {Dollars}, {Cents}, {t}, 2)", "Cents Seventy Five only"},
      {"CurrAmtWord(12.5, {Dinars}, {Fils}, {}, 3)", "Dinars Twelve and Fils Five Hundred only"},
      {"CurrAmtWord(6.5, {Euro}, {Cents}, {}, 0)", "Euro Seven only"},
      {"CurrAmtWord(9.999, {Euro}, {Cents}, {}, 2)", "Euro Ten only"},
  });
  ExpectFailures({
      {"CurrAmtWord(1, {a}, {b}, {}, -1)", "Invalid decimal width -1"},
      {"AmtWord({1E15})", "The amount 1E15 is too large to write in words"},
  });

  gf.Millions = true;
  ExpectResults({
      {"AmtWord(0)", ""},
      {"AmtWord(0.5)", "Paise Fifty  only"},
      {"AmtWord(1234)", "Rupees     One  Thousand  Two Hundred Thirty Four  only"},
      {"AmtWord(2001000)", "Rupees    Two  Millions One  Thousand   only"},
      {"AmtWord(5000000)", "Rupees    Five  Millions  only"},
  });
}

}  // namespace
}  // namespace rvx::test
