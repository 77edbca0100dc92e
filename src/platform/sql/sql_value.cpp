#include "platform/sql/sql_value.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

/// The number in the `count` characters at `offset`, or -1.
int DigitsAt(std::string_view text, std::size_t offset, std::size_t count) {
  if (text.size() < offset + count) return -1;
  int number = 0;
  for (const char c : text.substr(offset, count)) {
    if (!IsDigit(c)) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::optional<TimeOfDay> ParseTime(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  TimeOfDay time{DigitsAt(text, 0, 2), DigitsAt(text, 3, 2), DigitsAt(text, 6, 2)};
  const auto below = [](int number, int limit) { return number >= 0 && number < limit; };
  if (!below(time.hour, 24) || !below(time.minute, 60) || !below(time.second, 60)) return std::nullopt;
  text.remove_prefix(8);
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    for (int weight = 100; !text.empty() && IsDigit(text[0]); weight /= 10, text.remove_prefix(1)) {
      time.millisecond += (text[0] - '0') * weight;
    }
  }
  const bool only_a_zone_follows = text.find_first_not_of("+-:0123456789 Z") == std::string_view::npos;
  return only_a_zone_follows ? std::optional(time) : std::nullopt;
}

}  // namespace

SqlValue SqlValue::Number(double number) {
  if (!std::isfinite(number)) throw EConvertError("A number for the database must be finite");
  // A fixed form would spell out every binary digit of a large number: 7e36 as 6999999999999999559074698669743669248.
  return {Kind::Number, ShortestPlainText(number)};
}

SqlValue SqlValue::DateTime(TDateTime value) { return {Kind::DateTime, SqlDateTimeText(value)}; }

std::string SqlDateTimeText(TDateTime value) {
  const CalendarDate date = DecodeDate(value);
  const TimeOfDay time = DecodeTime(value);
  const std::string text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", date.year, date.month, date.day,
                                       time.hour, time.minute, time.second);
  return time.millisecond == 0 ? text : fmt::format("{}.{:03}", text, time.millisecond);
}

std::optional<TDateTime> TryParseSqlDateTime(std::string_view text) {
  if (const auto time = ParseTime(text)) return EncodeTime(time->hour, time->minute, time->second, time->millisecond);
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const CalendarDate date{DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2)};
  const std::optional<TDateTime> day = TryEncodeDate(date.year, date.month, date.day);
  if (!day || text.size() == 10) return day;
  const auto time = text[10] == ' ' || text[10] == 'T' ? ParseTime(text.substr(11)) : std::nullopt;
  return time ? std::optional(EncodeDateTime(date, *time)) : std::nullopt;
}

}  // namespace rvx
