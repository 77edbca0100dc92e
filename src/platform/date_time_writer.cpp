#include <algorithm>

#include "platform/date_time.h"
#include "platform/strings.h"

namespace rvx {
namespace {

/// Writes one moment by one pattern, a field at a time.
class PatternWriter {
 public:
  PatternWriter(TDateTime value, const TFormatSettings& settings)
      : value_(value), date_(DecodeDate(value)), time_(DecodeTime(value)), settings_(settings) {}

  std::string Write(std::string_view pattern) {
    while (!pattern.empty()) pattern.remove_prefix(WriteNext(pattern));
    return std::move(text_);
  }

 private:
  /// Writes what `pattern` starts with and answers its length.
  std::size_t WriteNext(std::string_view pattern) {
    const char c = LowerCase(pattern.front());
    if (c == '\'' || c == '"') return WriteLiteral(pattern);
    if (StartsWithText(pattern, "am/pm")) return WriteHalfOfDay(pattern, 2);
    if (StartsWithText(pattern, "a/p")) return WriteHalfOfDay(pattern, 1);
    if (!Contains("cdhmnstyz", {&c, 1})) {
      text_ += c == '/' ? settings_.DateSeparator : c == ':' ? settings_.TimeSeparator : pattern.front();
      return 1;
    }
    std::size_t count = 1;
    while (count < pattern.size() && LowerCase(pattern[count]) == c) ++count;
    WriteField(c == 'm' && after_hour_ && count <= 2 ? 'n' : c, count, pattern.substr(count));
    after_hour_ = c == 'h';
    return count;
  }

  std::size_t WriteLiteral(std::string_view pattern) {
    const auto end = std::min(pattern.find(pattern.front(), 1), pattern.size());
    text_ += pattern.substr(1, end - 1);
    return std::min(end + 1, pattern.size());
  }

  std::size_t WriteHalfOfDay(std::string_view pattern, std::size_t size) {
    text_ += pattern.substr(time_.hour < 12 ? 0 : size + 1, size);
    return 2 * size + 1;
  }

  void WriteField(char letter, std::size_t count, std::string_view rest) {
    const std::size_t width = std::min<std::size_t>(count, 2);
    switch (letter) {
      case 'y':
        return count <= 2 ? WriteNumber(date_.year % 100, 2) : WriteNumber(date_.year, 4);
      case 'm':
        return WriteMonth(count);
      case 'd':
        return WriteDay(count);
      case 'h':
        return WriteNumber(UsesTwelveHours(rest) ? (time_.hour + 11) % 12 + 1 : time_.hour, width);
      case 'n':
        return WriteNumber(time_.minute, width);
      case 's':
        return WriteNumber(time_.second, width);
      case 'z':
        return WriteNumber(time_.millisecond, std::min<std::size_t>(count, 3));
      case 't':
        text_ += count == 1 ? FormatDateTime("hh:nn", value_, settings_) : TimeToStr(value_, settings_);
        return;
      default:
        text_ += DateTimeToStr(value_, settings_);
    }
  }

  static bool UsesTwelveHours(std::string_view rest) {
    rest = rest.substr(0, rest.find_first_of("hH"));
    return ContainsText(rest, "am/pm") || ContainsText(rest, "a/p");
  }

  void WriteMonth(std::size_t count) {
    if (count <= 2) return WriteNumber(date_.month, count);
    text_ += (count == 3 ? settings_.ShortMonthNames : settings_.LongMonthNames)[date_.month - 1];
  }

  void WriteDay(std::size_t count) {
    if (count <= 2) return WriteNumber(date_.day, count);
    const auto& names = count == 3 ? settings_.ShortDayNames : settings_.LongDayNames;
    text_ += count <= 4 ? names[DayOfWeek(value_) - 1] : DateToStr(value_, settings_);
  }

  void WriteNumber(int number, std::size_t width) {
    const std::string digits = std::to_string(number);
    text_.append(width - std::min(width, digits.size()), '0').append(digits);
  }

  TDateTime value_;
  CalendarDate date_;
  TimeOfDay time_;
  const TFormatSettings& settings_;
  std::string text_;
  bool after_hour_ = false;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings) {
  return PatternWriter(value, settings).Write(pattern.empty() ? "c" : pattern);
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  const TimeOfDay time = DecodeTime(value);
  if (time.hour == 0 && time.minute == 0 && time.second == 0) return DateToStr(value, settings);
  return DateToStr(value, settings) + ' ' + TimeToStr(value, settings);
}

}  // namespace rvx
