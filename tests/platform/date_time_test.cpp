#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/error.h"
#include "support/errors.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

TEST(DateTime, CountsDaysFromTheEndOf1899) {
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(DateTimeToStr(-1.25), "29/12/1899 06:00:00");
  EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
  EXPECT_EQ(DateTimeToStr(36526.9999999999), "02/01/2000");
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  EXPECT_THROW(DecodeDate(1e18), EConvertError);
}

TEST(DateTime, WritesPatterns) {
  const TDateTime moment = EncodeDateTime({2024, 3, 5}, {15, 7, 2, 40});
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-MM-dd hh:mm:ss.zzz", "2024-03-05 15:07:02.040"}, {"d/m/yy h:n", "5/3/24 15:7"},
      {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},         {"hh:nn AM/PM", "03:07 PM"},
      {"\"day\" dd 'of' mm 'open", "day 05 of 03 open"},      {"", "05/03/2024 15:07:02"},
  };
  for (const auto& [pattern, text] : cases) EXPECT_EQ(FormatDateTime(pattern, moment), text);
  EXPECT_EQ(FormatDateTime("dd/mm hh:nn", moment, {.DateSeparator = '-', .TimeSeparator = '.'}), "05-03 15.07");
}

TEST(DateTime, ReadsInTheOrderOfTheShortDate) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_EQ(StrToDate(" 5/3/24 "), day);
  EXPECT_EQ(StrToDate("3/5/2024", {.ShortDateFormat = "mm/dd/yyyy"}), day);
  EXPECT_EQ(StrToDate("2024-03-05", {.DateSeparator = '-', .ShortDateFormat = "yyyy/mm/dd"}), day);
  EXPECT_EQ(StrToDateTime("05/03/2024 12:30:01.5 am"), day + EncodeTime(0, 30, 1, 500));
  EXPECT_EQ(StrToDateTime("18:00"), 0.75);
  for (const char* text : {"", "  /  /", "31/02/2024", "05/03/20245", "05/03/2024 24:00", "05-03-2024", "5/3/24 x"}) {
    EXPECT_FALSE(TryStrToDateTime(text)) << text;
  }
  EXPECT_EQ(test::ErrorOf([] { StrToDate("5"); }), "'5' is not a valid date");
}

TEST(DateTime, TakesTheRulesOfARealLocale) {
  const test::TempFolder locales;
  ASSERT_EQ(std::system(("localedef -i de_DE -f ISO-8859-1 " + (locales / "de_DE").string()).c_str()), 0);
  setenv("LOCPATH", locales.path().c_str(), 1);
  setenv("LC_ALL", "de_DE", 1);
  const TFormatSettings german = LocaleFormatSettings();
  setenv("LC_ALL", "C", 1);
  unsetenv("LOCPATH");

  EXPECT_EQ(FormatDateTime("ddddd mmmm", EncodeDate(2024, 10, 5), german), "05.10.2024 Oktober");
  EXPECT_EQ(german.DecimalSeparator, ',');
  EXPECT_EQ(german.ThousandSeparator, '.');
  EXPECT_EQ(DateToStr(EncodeDate(2024, 10, 5), LocaleFormatSettings()), "05/10/2024");
}

}  // namespace
}  // namespace rvx

// The C library's newlocale never frees its copy of LOCPATH.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }
