#pragma once

#include <array>
#include <string>

namespace rvx {

/// The regional rules for numbers and dates. The defaults are those of the C locale.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  /// In the pattern language of FormatDateTime, so "/" and ":" stand for the separators above.
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  /// Sunday first.
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
};

/// The rules of the locale that the environment names (LC_ALL, LC_NUMERIC, LC_TIME, LANG), read afresh.
TFormatSettings LocaleFormatSettings();

/// The process-wide rules, which every conversion uses unless it is given others. They start as the locale's and
/// may be assigned, from the main thread only.
TFormatSettings& FormatSettings();

/// Rules that never change, for texts that a program reads: SQL, stored forms, wire formats.
const TFormatSettings& InvariantFormatSettings();

}  // namespace rvx
