#pragma once

// Numbers as text. The Try forms answer nothing where the others throw EConvertError.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace rvx {

/// Leading spaces, a sign, then decimal digits, or hexadecimal ones after "$" or "0x". Nothing may follow.
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);
int StrToInt(std::string_view text);

/// A sign, digits with the decimal separator, and an exponent, between optional blanks. No thousand separators,
/// and no infinity or NaN.
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());

/// The shortest form with up to 15 significant digits: "12", "0.5", "1E15", "1.5E-7".
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
/// The fewest digits that read back as `value`, with "." and without an exponent: 7e36 gives 7 and 36 zeros.
std::string ShortestPlainText(double value);
/// The currency form: rounded to four decimals, without trailing zeros or an exponent.
std::string CurrToStr(double value, const TFormatSettings& settings = FormatSettings());
/// Exactly `decimals` decimals, with halves of the 15-digit form rounded away from zero: 1.005 gives "1.01".
std::string FloatToFixed(double value, int decimals, const TFormatSettings& settings = FormatSettings());

enum class Rounding { HalfAwayFromZero, TowardZero };

/// Rounds the digits of the 15-digit form, so binary fractions play no part. `decimals` may be negative.
double RoundDecimal(double value, int decimals, Rounding rounding = Rounding::HalfAwayFromZero);

/// The whole part. Throws EConvertError when it does not fit.
std::int64_t Trunc(double value);

}  // namespace rvx
