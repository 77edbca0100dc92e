#include "platform/numbers.h"

#include <gtest/gtest.h>

#include "support/errors.h"

namespace rvx {
namespace {

TEST(Numbers, WritesFifteenSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0"},        {0.1 + 0.2, "0.3"}, {-1.0 / 3, "-0.333333333333333"}, {999999999999999, "999999999999999"},
      {1e15, "1E15"},     {1.5e-7, "1.5E-7"}, {0.99999999999999994, "1"},       {0.00001, "0.00001"},
      {-2e300, "-2E300"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStr(value), text);
  EXPECT_EQ(CurrToStr(2.0 / 3), "0.6667");
  EXPECT_EQ(CurrToStr(0), "0");
}

TEST(Numbers, WritesTheFewestDigitsThatReadBackAsTheSameNumberWithoutAnExponent) {
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-12345678901234.56, "-12345678901234.56"},
      {7e36, "7000000000000000000000000000000000000"},
      {1e-10, "0.0000000001"},
      {9007199254740993.0, "9007199254740992"},
      {-2.5, "-2.5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(ShortestPlainText(value), text);
}

TEST(Numbers, RoundsOnDecimalDigits) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{1.005, 2, "1.01"}, {9.995, 2, "10.00"}, {-0.004, 2, "0.00"}, {0.5, 0, "1"},
               {0.05, 0, "0"},     {-2.5, 0, "-3"},     {1250, -2, "1300"},  {0, 2, "0.00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToFixed(c.value, c.decimals), c.text);
    EXPECT_EQ(RoundDecimal(c.value, c.decimals), StrToFloat(c.text));
  }
  EXPECT_EQ(RoundDecimal(-1.237, 2, Rounding::TowardZero), -1.23);
}

TEST(Numbers, ReadsOnlyWholeNumberTexts) {
  EXPECT_EQ(StrToInt(" -2147483648"), -2147483648);
  EXPECT_EQ(StrToInt("$00FF"), 255);
  EXPECT_EQ(StrToFloat(" +.5e1 "), 5);
  for (const char* text : {"", "-", "1 ", "1.0", "--1", "2147483648"}) EXPECT_FALSE(TryStrToInt(text)) << text;
  for (const char* text : {"", ".", "1,000", "inf", "nan", "1e999", "1e", "+-1", "0x1"}) {
    EXPECT_FALSE(TryStrToFloat(text)) << text;
  }
  EXPECT_EQ(test::ErrorOf([] { StrToInt("ten"); }), "'ten' is not a valid integer value");
  EXPECT_EQ(test::ErrorOf([] { Trunc(1e30); }), "'1E30' is not a valid integer value");
}

TEST(Numbers, FollowsADecimalComma) {
  const TFormatSettings comma{.DecimalSeparator = ',', .ThousandSeparator = '.'};
  EXPECT_EQ(FloatToStr(1.5, comma), "1,5");
  EXPECT_EQ(StrToFloat("1,5", comma), 1.5);
  EXPECT_FALSE(TryStrToFloat("1.5", comma));
}

}  // namespace
}  // namespace rvx
