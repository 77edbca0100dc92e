#include <algorithm>

#include "foundation/session.h"
#include "foundation/text.h"
#include "platform/numbers.h"

namespace rvx {

void TGeneralFunctions::QrnGetLocaleInfo() {
  TFormatSettings settings = LocaleFormatSettings();
  LocDecimalSeparator = settings.DecimalSeparator;
  LocThousandSeparator = settings.ThousandSeparator;
  if (CurrencySeparator.empty() || CurrencySeparator == LocThousandSeparator) return;

  settings.ThousandSeparator = CurrencySeparator.front();
  settings.DecimalSeparator = CurrencySeparator == "." ? ',' : '.';
  LocThousandSeparator = CurrencySeparator;
  LocDecimalSeparator = settings.DecimalSeparator;
  FormatSettings() = settings;
}

std::string TGeneralFunctions::RemoveCommas(std::string_view text) const {
  return ReplaceAll(text, LocThousandSeparator, "");
}

std::string TGeneralFunctions::InsertCommas(std::string_view value) const {
  std::string text = RemoveCommas(TrimView(value));
  const std::size_t first_digit = text.starts_with('-') ? 1 : 0;
  std::size_t boundary = std::min(text.find(LocDecimalSeparator, first_digit), text.size());
  for (std::size_t group = 3; boundary > first_digit + group; group = Millions ? 3 : 2) {
    boundary -= group;
    text.insert(boundary, LocThousandSeparator);
  }
  return text;
}

std::string TGeneralFunctions::FormatValue(std::string_view value, int decimals) const {
  std::string text(value);
  if (text.empty() || decimals == 0) return text;
  const std::size_t position = CharPos(text, LocDecimalSeparator);
  if (position == 0) return text + LocDecimalSeparator + RepeatString("0", decimals);
  return CopyChars(text + "00000", 1, static_cast<long long>(position) + decimals);
}

std::string TGeneralFunctions::MakeFormatString(int width, int decimals) const {
  if (decimals <= 0) return RepeatString("#", width);
  return RepeatString("#", width - decimals - 2) + "0" + LocDecimalSeparator + RepeatString("0", decimals);
}

double TGeneralFunctions::strtofloatz(std::string_view text) const {
  return IsBlank(text) ? 0 : StrToFloat(RemoveCommas(text));
}

int TGeneralFunctions::strtointz(std::string_view text) const {
  return IsBlank(text) ? 0 : StrToInt(RemoveCommas(text));
}

bool TGeneralFunctions::Isnumeral(std::string_view text) const {
  return text.find_first_not_of(numbers) == std::string_view::npos;
}

}  // namespace rvx
