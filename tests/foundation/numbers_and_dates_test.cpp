#include <cstdlib>
#include <memory>

#include "fixtures.h"
#include "foundation/rounding.h"
#include "foundation/time_zone.h"

namespace rvx::test {
namespace {

using Numbers = SessionTest;
using Dates = SessionTest;

TEST(Rounding, WorksOnDecimalDigitsAndCutsNegatives) {
  const std::tuple<double, int, double> cases[] = {{1.0 / 3, 2, 0.33}, {1.005, 2, 1.01},   {1.235, 2, 1.24},
                                                   {9.995, 2, 10},     {-1.237, 2, -1.23}, {1.5, 2, 1.5},
                                                   {1250, -2, 1300},   {1.5e-20, 8, 0},    {1e300, 2, 1e300}};
  for (const auto& [number, decimals, rounded] : cases) {
    EXPECT_EQ(RealRound(number, decimals), rounded) << number;
    EXPECT_EQ(PRound(number, decimals), rounded) << number;
  }
  EXPECT_EQ(RealRound(0.1 + 0.2, 2), 0.3);
  EXPECT_EQ(PRound(0.1 + 0.2, 2), 0.1 + 0.2);
}

TEST_F(Numbers, AreGroupedByThreesOrByTwos) {
  const char* cases[][3] = {{"1234567.89", "1,234,567.89", "12,34,567.89"},
                            {" -1,2345 ", "-12,345", "-12,345"},
                            {"-123456", "-123,456", "-1,23,456"},
                            {"-123.4567", "-123.4567", "-123.4567"},
                            {"", "", ""}};
  for (const auto& [value, by_threes, by_twos] : cases) {
    gf.Millions = true;
    EXPECT_EQ(gf.InsertCommas(value), by_threes);
    gf.Millions = false;
    EXPECT_EQ(gf.InsertCommas(value), by_twos);
  }
}

TEST_F(Numbers, DecimalsAreCutAndNeverRounded) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"5", 1, "5.0"}, {"5.678", 2, "5.67"}, {"5.678", 0, "5.678"}, {"5.1", 8, "5.100000"}, {"", 2, ""}};
  for (const auto& [value, decimals, fixed] : cases) EXPECT_EQ(gf.FormatValue(value, decimals), fixed);
  EXPECT_EQ(gf.MakeFormatString(10, 2), "######0.00");
  EXPECT_EQ(gf.MakeFormatString(2, 2), "0.00");
  EXPECT_EQ(gf.MakeFormatString(3, 0), "###");
}

TEST_F(Numbers, BlankTextsReadAsZeroAndOthersMustConvert) {
  EXPECT_EQ(gf.strtofloatz(" ") + gf.strtointz(""), 0);
  EXPECT_EQ(gf.strtofloatz("1,234.5"), 1234.5);
  EXPECT_EQ(gf.strtointz("1,234"), 1234);
  EXPECT_EQ(gf.strtodtz(" "), EncodeDate(1900, 1, 1));
  EXPECT_THROW(gf.strtofloatz("1x"), EConvertError);
  EXPECT_THROW(gf.strtointz("3000000000"), EConvertError);
  EXPECT_THROW(gf.strtodtz("30/02/2024"), EConvertError);
  EXPECT_TRUE(gf.Isnumeral(""));
  EXPECT_FALSE(gf.Isnumeral("-1"));
  EXPECT_EQ(gf.IsEmptyValue(" NULL ", "c") + gf.IsEmptyValue("  /  /    ", "D"), "TT");
  EXPECT_EQ(gf.IsEmptyValue("0", "n") + gf.IsEmptyValue("/  /", "c"), "FF");
}

/// A session made under a locale that is built for the test, whose rules also become the process's.
std::unique_ptr<TGeneralFunctions> SessionIn(const std::string& locale) {
  const TempFolder locales;
  // Without the code set in its name, a locale is looked for in its traditional one.
  const std::string name = locale + ".UTF-8";
  const std::string build = "localedef -i " + locale + " -f UTF-8 " + (locales / name).string();
  if (std::system(build.c_str()) != 0) throw Exception("Cannot build the locale " + locale);
  setenv("LOCPATH", locales.path().c_str(), 1);
  setenv("LC_ALL", name.c_str(), 1);
  auto gf = std::make_unique<TGeneralFunctions>();
  FormatSettings() = LocaleFormatSettings();
  setenv("LC_ALL", "C", 1);
  unsetenv("LOCPATH");
  return gf;
}

TEST_F(Dates, AnEmptyDateIsReadInYearFirstLocales) {
  for (const auto& [locale, dummy] : {std::pair{"sv_SE", "1900-01-01"}, std::pair{"ja_JP", "1900/01/01"}}) {
    SCOPED_TRACE(locale);
    const auto there = SessionIn(locale);
    EXPECT_EQ(there->DummyDate, dummy);
    EXPECT_EQ(there->strtodtz(" "), EncodeDate(1900, 1, 1));
  }
}

TEST_F(Numbers, TheApplicationsSeparatorOverridesTheLocales) {
  gf.QrnGetLocaleInfo();
  EXPECT_EQ(gf.LocThousandSeparator + gf.LocDecimalSeparator, ",.");
  gf.CurrencySeparator = ".";
  gf.QrnGetLocaleInfo();
  EXPECT_EQ(gf.InsertCommas(gf.FormatValue("1234", 1)), "1.234,0");
  EXPECT_EQ(gf.strtofloatz("1.234,5"), 1234.5);
}

TEST_F(Dates, OfADatabaseAreRewrittenInTheShortPattern) {
  EXPECT_EQ(gf.ToShortDateFormat("oracle", "5-Mar-2024"), "05/03/2024");
  EXPECT_EQ(gf.ToShortDateFormat("ms sql", "3/5/2024/x"), "05/03/2024");
  EXPECT_EQ(gf.ToShortDateFormat("mysql", "2024.03.05"), "05/03/2024");
  EXPECT_EQ(gf.ToShortDateFormat("postgre", "2024-03-05"), "");
  for (const char* date : {"5-MAR-2024", "31-2-2024", "5-3", ""}) {
    EXPECT_THROW(gf.ToShortDateFormat("oracle", date), EConvertError) << date;
  }
}

TEST_F(Dates, PartlyTypedAreCompletedFromToday) {
  const TDateTime today = EncodeDate(2023, 7, 20);
  const char* cases[][2] = {{"1/2/2003", "01/02/2003"}, {"5", "05/07/2023"},     {"", "20/07/2023"},
                            {"31/2", "20/02/2023"},     {"4/13", "04/07/2023"},  {" 4/  /9", "04/07/2009"},
                            {"4-5-99", "04/05/2099"},   {"//2001", "20/07/2001"}};
  for (const auto& [typed, date] : cases) EXPECT_EQ(DateToStr(gf.GetAutoFilledDate(typed, today)), date) << typed;
  EXPECT_EQ(std::tie(gf.DayLen, gf.MonLen, gf.YearLen), std::tuple(2, 2, 4));
  for (const char* typed : {"0", "1/0", "1/1/99999", "31/2"}) {
    EXPECT_THROW(gf.GetAutoFilledDate(typed, EncodeDate(2023, 7, 30)), EConvertError) << typed;
  }
}

TEST_F(Dates, ShiftByTheTimeZone) {
  setenv("TZ", "EAST-5:30", 1);
  const TDateTime local = EncodeDateTime({2024, 3, 5}, {2, 0, 0});
  EXPECT_EQ(DateTimeToStr(LocaleToGMT(local)), "04/03/2024 20:30:00");
  EXPECT_EQ(DateTimeToStr(GMTToLocale(local)), "05/03/2024 07:30:00");
  unsetenv("TZ");
}

}  // namespace
}  // namespace rvx::test

// The C library's newlocale never frees its copy of LOCPATH.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }
