#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

using DateFunctions = EvaluatorFixture;

TEST_F(DateFunctions, Conversions) {
  ExpectResults({
      {"DTOC({5/3/2024 10:30})", "05/03/2024", 'c'},
      {"CTOD({ 5/3/2024 })", "05/03/2024", 'd'},
      {"CMonthYear({5/3/2024})", "March 2024", 'c'},
      {"MandY({5/3/2024})", "Mar 2024", 'c'},
      {"FormatDateTime({yyyy-mm-dd hh:nn}, {5/3/2024 9:05})", "2024-03-05 09:05", 'c'},
      {"dayofdate({5/3/2024 10:30})", "5", 'n'},
      {"monthofdate({5/3/2024})", "3", 'n'},
      {"yearofdate({5/3/2024})", "2024", 'n'},
      {"MakeDate(29, 2, 2024)", "29/02/2024", 'd'},
      {"MakeDate(31, 4, 2024)", "", 'd', "CallFunction"},
      {"ValidEncodeDate(2023, 2, 31)", "28/02/2023", 'd', "ValidEncodeDate"},
  });
  ExpectFailures({
      {"MakeDate({x}, 4, 2024)", "'x' is not a valid integer value"},
      {"ValidEncodeDate(2023, 2, 32)", "There is no day 29 in month 2 of the year 2023"},
      {"ValidEncodeDate(2023, 2, -2147483648)", "There is no day -2147483648 in month 2 of the year 2023"},
  });
}

TEST_F(DateFunctions, TheClock) {
  const TDateTime before = Today();
  const TDateTime today = StrToDate(ValueOf("Date()"));
  const TDateTime fallback = StrToDate(ValueOf("CTOD({nonsense})"));
  const auto is_today = testing::AnyOf(before, Today());
  EXPECT_THAT(today, is_today);
  EXPECT_THAT(fallback, is_today);
  EXPECT_THAT(TakeLog(), testing::StartsWith("\\uParse\\CTOD - "));
  EXPECT_THAT(ValueOf("Time()"), testing::MatchesRegex("..:..:.."));
}

TEST_F(DateFunctions, AValueOutsideTheCalendarGivesAFallback) {
  EXPECT_EQ(eval.DTOC(1e9), "");
  EXPECT_EQ(eval.MandY(1e9), "");
  EXPECT_EQ(eval.CMonthYear(1e9), "Invalid Date");
  EXPECT_EQ(SplitLines(TakeLog()).size(), 3);
}

TEST_F(DateFunctions, Moving) {
  ExpectResults({
      {"AddToDate({1/3/2024}, -1)", "29/02/2024", 'd'},
      {"AddToDate({1/3/2024 10:00}, 1)", "01/01/1990", 'd', "CallFunction"},
      {"AddToDate({1/3/2024}, 2147483647)", "30/12/1900", 'd', "AddToDate"},
      {"AddToMonth({15/11/2023 10:00}, 14)", "15/01/2025", 'd'},
      {"AddToMonth({31/1/2024}, 1)", "29/02/2024", 'd', "ValidEncodeDate"},
      {"AddToMonth({31/1/2024}, -11)", "28/02/2023", 'd', "ValidEncodeDate"},
      {"LastDayOfMonth({3/2/2024 10:00})", "29/02/2024", 'd'},
      {"AddToTime({10:00}, 1)", "", 'c'},
  });
  ExpectFailures({
      {"AddToTime({10:00}, {x})", "'x' is not a valid floating point value"},
      {"AddToMonth({15/1/2024}, -2147483648)", "There is no day 12 in month 1 of the year 0"},
  });
}

TEST_F(DateFunctions, Measuring) {
  ExpectResults({
      {"DaysElapsed({1/3/2024 12:00}, {3/3/2024 11:00})", "1", 'n'},
      {"DaysElapsed({3/3/2024}, {1/3/2024 12:00})", "-1"},
      {"DaysElapsed({1/3/1985 08:00}, {1/3/1995 08:00})", "3652"},
      {"DaysElapsed({x}, {1/3/2024})", "0", 'n', "DaysElapsed"},
      {"TimeElapsed({10:00}, {12:05:59})", "2.05", 'n'},
      {"TimeElapsed({1/3/2024 23:00}, {2/3/2024 01:30})", "2.3"},
      {"TimeElapsed({1/3/2024 10:00}, {2/3/2024 12:05})", "26.05"},
      {"TimeElapsed({10:00}, {x})", "0", 'n', "TimeElapsed"},
      {"Days360({31/1/2023}, {31/3/2024}, {f})", "420", 'n'},
      {"Days360({30/1/2024}, {31/3/2024}, {f})", "60"},
      {"Days360({15/1/2024}, {31/3/2024}, {f})", "76"},
      {"Days360({15/1/2024}, {31/3/2024}, {True})", "75"},
      {"NetWorkDays({4/3/2024}, {10/3/2024}, 2, {t})", "3", 'n'},
      {"NetWorkDays({1/3/2024}, {11/3/2024}, 0, {f})", "7"},
      {"NetWorkDays({11/3/2024}, {1/3/2024}, 1, {f})", "-1"},
  });
}

TEST_F(DateFunctions, TimeElapsedLosesNoMinuteUnderAnySeparator) {
  for (int minute = 10; minute < 60; ++minute) {
    EXPECT_DOUBLE_EQ(eval.TimeElapsed("1/3/2024 7:00", "1/3/2024 8:" + std::to_string(minute)), 1 + minute / 100.0);
  }
  UseDecimalComma();
  ExpectResults({{"TimeElapsed({10:00}, {12:05})", "2,05"}});
}

}  // namespace
}  // namespace rvx::test
