#pragma once

// Dates and times of the years 1 to 9999. The Try forms answer nothing where the others throw EConvertError.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace rvx {

/// Days since 30 December 1899, local time, with the time of day as the fraction. Before that day the fraction
/// still counts forward from midnight: -1.25 is 29 December 1899, 06:00.
using TDateTime = double;

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(const CalendarDate& date, const TimeOfDay& time);

/// Both round to the millisecond first, and throw for a value outside the calendar.
CalendarDate DecodeDate(TDateTime value);
TimeOfDay DecodeTime(TDateTime value);

int DaysInMonth(int year, int month);
/// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

/// The system's clock, which every date of the program reads.
std::chrono::system_clock::time_point WallClock();
/// Moves WallClock, and Now with it, by `shift` from the system's clock, as a bad clock sync would. For tests.
void ShiftWallClock(std::chrono::system_clock::duration shift);

TDateTime Now();
TDateTime Today();
TDateTime LocalDateTime(std::time_t time);

/// Writes `value` by a pattern whose letters may be of either case:
///   d dd ddd dddd   day, day name         m mm mmm mmmm   month, month name (minutes right after an hour)
///   yy yyyy         year                  h hh n nn s ss  hour, minutes, seconds;  z zzz  milliseconds
///   am/pm  a/p      a 12-hour clock       ddddd  tt  c    short date, long time, both as DateTimeToStr
///   / :             the separators        '...' "..."     literal text, like every other character
/// An empty pattern is "c".
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
/// The short date, then a space and the long time unless it is midnight.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

/// Three numbers in the order of the short date pattern, or two for a day of this year. A year of one or two digits
/// lies within 50 years of today.
std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings());
/// Hours, then optional minutes, seconds, milliseconds and "AM" or "PM".
std::optional<TDateTime> TryStrToTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
/// A date, a time, or a date followed by a time.
std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());

}  // namespace rvx
