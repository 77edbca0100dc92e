#include <fmt/core.h>

#include "platform/date_time.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace rvx {
namespace {

struct Number {
  int value = 0;
  int digits = 0;
};

/// Takes a text apart from the left. Spaces may stand around every number and separator.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(TrimView(text)) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Take(std::string_view word) {
    if (!StartsWithText(rest_, word)) return false;
    rest_ = TrimView(rest_.substr(word.size()));
    return true;
  }

  bool Take(char c) { return Take({&c, 1}); }

  /// One to four digits.
  std::optional<Number> TakeNumber() {
    Number number;
    for (const char c : rest_.substr(0, 5)) {
      if (!IsDigit(c)) break;
      number = {number.value * 10 + (c - '0'), number.digits + 1};
    }
    if (number.digits == 0 || number.digits > 4) return std::nullopt;
    rest_ = TrimView(rest_.substr(number.digits));
    return number;
  }

  /// One to three numbers with `separator` between them; none when a number is missing.
  std::vector<Number> TakeNumbers(char separator) {
    std::vector<Number> numbers;
    do {
      const auto number = TakeNumber();
      if (!number) return {};
      numbers.push_back(*number);
    } while (numbers.size() < 3 && Take(separator));
    return numbers;
  }

 private:
  std::string_view rest_;
};

int FullYear(Number year) {
  if (year.digits > 2) return year.value;
  const int earliest = DecodeDate(Today()).year - 50;
  return earliest + (year.value - earliest % 100 + 100) % 100;
}

std::optional<TDateTime> TakeDate(Reader& reader, const TFormatSettings& settings) {
  const std::vector<Number> numbers = reader.TakeNumbers(settings.DateSeparator);
  if (numbers.size() < 2) return std::nullopt;
  const std::string_view pattern = settings.ShortDateFormat;
  const bool has_year = numbers.size() == 3;
  const bool year_first = has_year && FindText(pattern, "y") < FindText(pattern, "m");
  const bool day_first = FindText(pattern, "d") < FindText(pattern, "m");
  const int first = numbers[year_first ? 1 : 0].value;
  const int second = numbers[year_first ? 2 : 1].value;
  const int year = has_year ? FullYear(numbers[year_first ? 0 : 2]) : DecodeDate(Today()).year;
  return day_first ? TryEncodeDate(year, second, first) : TryEncodeDate(year, first, second);
}

std::optional<TDateTime> TakeFinalTime(Reader& reader, const TFormatSettings& settings) {
  std::vector<Number> numbers = reader.TakeNumbers(settings.TimeSeparator);
  if (numbers.empty()) return std::nullopt;
  std::optional<Number> fraction = Number{0, 3};
  if (numbers.size() == 3 && (reader.Take('.') || reader.Take(settings.DecimalSeparator))) {
    fraction = reader.TakeNumber();
  }
  if (!fraction || fraction->digits > 3) return std::nullopt;
  for (; fraction->digits < 3; ++fraction->digits) fraction->value *= 10;
  numbers.resize(3);

  int hour = numbers[0].value;
  if (const bool afternoon = reader.Take("pm"); afternoon || reader.Take("am")) {
    if (hour > 12) return std::nullopt;
    hour = hour % 12 + (afternoon ? 12 : 0);
  }
  if (!reader.AtEnd() || hour > 23 || numbers[1].value > 59 || numbers[2].value > 59) return std::nullopt;
  return EncodeTime(hour, numbers[1].value, numbers[2].value, fraction->value);
}

TDateTime Required(std::optional<TDateTime> value, std::string_view text, std::string_view kind) {
  if (!value) throw EConvertError(fmt::format("'{}' is not a valid {}", text, kind));
  return *value;
}

}  // namespace

std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings) {
  Reader reader(text);
  const auto date = TakeDate(reader, settings);
  return reader.AtEnd() ? date : std::nullopt;
}

std::optional<TDateTime> TryStrToTime(std::string_view text, const TFormatSettings& settings) {
  Reader reader(text);
  return TakeFinalTime(reader, settings);
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings) {
  Reader reader(text);
  const auto date = TakeDate(reader, settings);
  if (!date) return TryStrToTime(text, settings);
  if (reader.AtEnd()) return date;
  const auto time = TakeFinalTime(reader, settings);
  if (!time) return std::nullopt;
  return *date < 0 ? *date - *time : *date + *time;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
  return Required(TryStrToDate(text, settings), text, "date");
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
  return Required(TryStrToDateTime(text, settings), text, "date and time");
}

}  // namespace rvx
