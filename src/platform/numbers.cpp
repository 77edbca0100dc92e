#include "platform/numbers.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/error.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr int kPrecision = 15;

/// A finite number as 0.`digits` times ten to the power `point`. Zero has no digits; no others end in 0.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;

  int size() const { return static_cast<int>(digits.size()); }
  char DigitAt(int index) const { return index >= 0 && index < size() ? digits[index] : '0'; }
};

void DropTrailing(char digit, std::string& digits) { digits.erase(digits.find_last_not_of(digit) + 1); }

/// With `precision` significant digits, or else the fewest that read back as `value`.
Decimal ToDecimal(double value, std::optional<int> precision = kPrecision) {
  char text[32] = {};  // d.dddddddddddddde+dd
  const double size = std::fabs(value);
  char* const end = text + sizeof text - 1;
  const auto [written_end, error] = precision
                                        ? std::to_chars(text, end, size, std::chars_format::scientific, *precision - 1)
                                        : std::to_chars(text, end, size, std::chars_format::scientific);
  std::string_view written(text, written_end);
  written = written.substr(0, written.find('e'));
  Decimal number{.negative = value < 0, .digits = std::string(written.substr(0, 1))};
  if (written.size() > 2) number.digits += written.substr(2);
  number.point = static_cast<int>(std::strtol(text + written.size() + 1, nullptr, 10)) + 1;
  DropTrailing('0', number.digits);
  if (number.digits.empty()) number.point = 0;
  return number;
}

Decimal Rounded(Decimal number, int decimals, Rounding rounding) {
  const int kept = number.point + std::clamp(decimals, -1000, 1000);
  if (kept >= number.size()) return number;
  const bool up = rounding == Rounding::HalfAwayFromZero && number.DigitAt(kept) >= '5';
  number.digits.resize(std::max(kept, 0));
  DropTrailing(up ? '9' : '0', number.digits);
  if (!up) return number.digits.empty() ? Decimal{} : number;
  if (number.digits.empty()) return {number.negative, "1", number.point + 1};
  ++number.digits.back();
  return number;
}

/// Without an exponent, and with at least `least_decimals` decimals.
std::string PlainForm(const Decimal& number, int least_decimals, char separator) {
  std::string text = number.negative ? "-" : "";
  if (number.point <= 0) text += '0';
  for (int i = 0; i < number.point; ++i) text += number.DigitAt(i);
  const int decimals = std::max(number.size() - number.point, least_decimals);
  if (decimals > 0) text += separator;
  for (int i = 0; i < decimals; ++i) text += number.DigitAt(number.point + i);
  return text;
}

std::string NonFiniteForm(double value) { return std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF"; }

/// Takes a sign off the front and answers whether it was a minus.
bool TakeSign(std::string_view& text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return negative;
}

template <typename Number, typename Form>
std::optional<Number> ReadWhole(std::string_view text, Form form) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, form);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  const bool negative = TakeSign(text);
  const std::size_t hex_prefix = text.starts_with('$') ? 1 : StartsWithText(text, "0x") ? 2 : 0;
  const auto size = ReadWhole<std::uint64_t>(text.substr(hex_prefix), hex_prefix > 0 ? 16 : 10);
  const std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  if (!size || *size > largest + (negative ? 1 : 0)) return std::nullopt;
  return static_cast<std::int64_t>(negative ? 0 - *size : *size);
}

std::optional<int> TryStrToInt(std::string_view text) {
  const auto value = TryStrToInt64(text);
  if (!value || !std::in_range<int>(*value)) return std::nullopt;
  return static_cast<int>(*value);
}

int StrToInt(std::string_view text) {
  if (const auto value = TryStrToInt(text)) return *value;
  throw EConvertError(fmt::format("'{}' is not a valid integer value", text));
}

std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings) {
  text = TrimView(text);
  const bool negative = TakeSign(text);
  if (text.empty() || (!IsDigit(text.front()) && text.front() != settings.DecimalSeparator)) return std::nullopt;
  std::string with_point;
  if (settings.DecimalSeparator != '.') {
    if (Contains(text, ".")) return std::nullopt;
    with_point = ReplaceAll(text, {&settings.DecimalSeparator, 1}, ".");
    text = with_point;
  }
  const auto value = ReadWhole<double>(text, std::chars_format::general);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  if (const auto value = TryStrToFloat(text, settings)) return *value;
  throw EConvertError(fmt::format("'{}' is not a valid floating point value", text));
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFiniteForm(value);
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<std::int64_t>(value));
  Decimal number = ToDecimal(value);
  const int exponent = number.point - 1;
  if (exponent >= -5 && exponent < kPrecision) return PlainForm(number, 0, settings.DecimalSeparator);
  number.point = 1;
  return fmt::format("{}E{}", PlainForm(number, 0, settings.DecimalSeparator), exponent);
}

std::string ShortestPlainText(double value) {
  if (!std::isfinite(value)) return NonFiniteForm(value);
  return PlainForm(ToDecimal(value, std::nullopt), 0, '.');
}

std::string CurrToStr(double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFiniteForm(value);
  return PlainForm(Rounded(ToDecimal(value), 4, Rounding::HalfAwayFromZero), 0, settings.DecimalSeparator);
}

std::string FloatToFixed(double value, int decimals, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFiniteForm(value);
  const Decimal number = Rounded(ToDecimal(value), decimals, Rounding::HalfAwayFromZero);
  return PlainForm(number, decimals, settings.DecimalSeparator);
}

double RoundDecimal(double value, int decimals, Rounding rounding) {
  if (!std::isfinite(value)) return value;
  const std::string text = PlainForm(Rounded(ToDecimal(value), decimals, rounding), 0, '.');
  return TryStrToFloat(text, InvariantFormatSettings()).value_or(value);
}

std::int64_t Trunc(double value) {
  if (std::fabs(value) < 0x1p63) return static_cast<std::int64_t>(value);
  throw EConvertError(fmt::format("'{}' is not a valid integer value", FloatToStr(value)));
}

}  // namespace rvx
