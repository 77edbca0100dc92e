#include <algorithm>

#include "foundation/session.h"
#include "foundation/sql_text.h"
#include "foundation/text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

/// Which group of a database's date text is which.
struct DateOrder {
  std::string_view dbtype;
  int day, month, year;
};

constexpr DateOrder kDateOrders[] = {{"oracle", 0, 1, 2}, {"ms sql", 1, 0, 2}, {"mysql", 2, 1, 0}};

using DateGroups = std::array<std::string, 3>;

/// The first three groups of `text`. Those that it lacks are empty.
template <typename EndsGroup>
DateGroups CutIntoGroups(std::string_view text, EndsGroup ends_group) {
  DateGroups groups;
  std::size_t index = 0;
  for (const char c : text) {
    if (!ends_group(c)) {
      groups[index] += c;
    } else if (++index == groups.size()) {
      break;
    }
  }
  return groups;
}

int MonthNumber(const std::string& group, const TFormatSettings& settings) {
  const auto& names = settings.ShortMonthNames;
  const auto name = std::ranges::find(names, group);
  return name == names.end() ? StrToInt(group) : static_cast<int>(name - names.begin()) + 1;
}

/// The typed digit groups, filled with zeros to the lengths of the session's date pattern.
DateGroups NormalizeDateDigits(std::string_view typed, const SessionFormats& formats) {
  std::string text(typed);
  std::erase_if(text, [](char c) { return IsBlank(c); });
  DateGroups groups = CutIntoGroups(text, [](char c) { return !IsDigit(c); });
  for (std::string& group : groups) {
    const int length = static_cast<int>(group.size());
    if (length == 0) continue;
    const bool is_short_year = length > formats.DayLen && length < formats.DayLen + formats.MonLen;
    group = LeftPad(group, is_short_year ? formats.YearLen : formats.DayLen, '0');
  }
  return groups;
}

}  // namespace

std::string DummyDateOf(const TFormatSettings& settings) {
  StringList parts;
  bool in_field = false;
  for (const char c : settings.ShortDateFormat) {
    const char field = LowerCase(c);
    const bool starts_field = !in_field && (field == 'd' || field == 'm' || field == 'y');
    in_field = IsLetter(c);
    if (starts_field) parts.emplace_back(field == 'y' ? "1900" : "01");
  }
  if (parts.size() != 3) parts = {"01", "01", "1900"};
  return Join(parts, {&settings.DateSeparator, 1});
}

TDateTime TGeneralFunctions::strtodtz(std::string_view text) const {
  return StrToDateTime(IsBlank(text) ? DummyDate : text);
}

std::string TGeneralFunctions::IsEmptyValue(std::string_view value, std::string_view data_type) const {
  const std::string_view text = TrimView(value);
  const char separator = ShortDateFormat.DateSeparator;
  const bool is_blank_date = SameText(data_type, "d") && text == std::string{separator, ' ', ' ', separator};
  return text.empty() || SameText(text, "null") || is_blank_date ? "T" : "F";
}

std::string TGeneralFunctions::DateLiteral(std::string_view dbtype, TDateTime moment) const {
  return ReplaceAll(DbDateString, ":value", ConvertToDBDateTime(dbtype, moment));
}

std::string TGeneralFunctions::ToShortDateFormat(std::string_view dbtype, std::string_view date) const {
  const auto order = std::ranges::find(kDateOrders, dbtype, &DateOrder::dbtype);
  if (order == std::end(kDateOrders)) return {};
  const DateGroups groups = CutIntoGroups(date, [](char c) { return c == '-' || c == '.' || c == '/'; });
  const int day = StrToInt(groups[order->day]);
  const int month = MonthNumber(groups[order->month], ShortDateFormat);
  const int year = StrToInt(groups[order->year]);
  return DateToStr(EncodeDate(year, month, day), ShortDateFormat);
}

TDateTime TGeneralFunctions::GetAutoFilledDate(std::string_view typed, TDateTime today) {
  if (const auto whole = TryStrToDate(typed)) return *whole;

  const DateGroups pattern = CutIntoGroups(ShortDateFormat.ShortDateFormat,
                                           [&](char c) { return c == '/' || c == ShortDateFormat.DateSeparator; });
  DayLen = static_cast<int>(pattern[0].size());
  MonLen = static_cast<int>(pattern[1].size());
  YearLen = static_cast<int>(pattern[2].size());

  const CalendarDate now = DecodeDate(today);
  auto [day_text, month_text, year_text] = NormalizeDateDigits(typed, *this);
  if (year_text.size() == 2 && YearLen == 4) year_text.insert(0, std::to_string(now.year / 100));

  const int year = TryStrToInt(year_text).value_or(now.year);
  int month = TryStrToInt(month_text).value_or(now.month);
  int day = TryStrToInt(day_text).value_or(now.day);
  if (month > 12) month = now.month;
  if (month > 0 && day > DaysInMonth(year, month)) day = now.day;
  return EncodeDate(year, month, day);
}

}  // namespace rvx
