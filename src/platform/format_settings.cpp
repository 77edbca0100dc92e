#include "platform/format_settings.h"

#include <langinfo.h>

#include <clocale>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/strings.h"

namespace rvx {
namespace {

using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;

/// The environment's locale for one category; none for C, POSIX and a locale that is not installed.
Locale UserLocale(int category, int mask) {
  Locale locale(newlocale(mask, "", nullptr), freelocale);
  if (!locale) return locale;
  const std::string_view name = nl_langinfo_l(_NL_LOCALE_NAME(category), locale.get());
  if (name == "C" || name == "POSIX" || name.starts_with("C.")) locale.reset();
  return locale;
}

void ReadNumberRules(locale_t locale, TFormatSettings& settings) {
  if (std::string_view(nl_langinfo_l(RADIXCHAR, locale)) == ",") {
    settings.DecimalSeparator = ',';
    settings.ThousandSeparator = '.';
  }
  // A separator of several bytes is some kind of narrow space.
  const std::string_view thousands = nl_langinfo_l(THOUSEP, locale);
  if (!thousands.empty()) settings.ThousandSeparator = thousands.size() == 1 ? thousands.front() : ' ';
}

/// Takes the order of the fields and the separator from a strftime pattern. The year always gets four digits,
/// because dates travel as text and must come back the same.
void ReadDatePattern(std::string_view pattern, TFormatSettings& settings) {
  if (pattern == "%F") pattern = "%Y-%m-%d";
  if (pattern == "%D") pattern = "%m/%d/%y";
  StringList fields;
  std::string separators;
  bool in_field = false;
  for (const char c : pattern) {
    if (!in_field && Contains("./-", {&c, 1})) separators += c;
    if (in_field && (c == 'd' || c == 'e')) fields.emplace_back("dd");
    if (in_field && (c == 'm' || LowerCase(c) == 'b')) fields.emplace_back("mm");
    if (in_field && LowerCase(c) == 'y') fields.emplace_back("yyyy");
    in_field = c == '%' || (in_field && Contains("-EO", {&c, 1}));
  }
  if (fields.size() == 3) settings.ShortDateFormat = Join(fields, "/");
  if (!separators.empty()) settings.DateSeparator = separators.front();
}

template <std::size_t Count>
void ReadNames(locale_t locale, nl_item first, std::array<std::string, Count>& names) {
  for (std::string& name : names) name = nl_langinfo_l(first++, locale);
}

void ReadDateRules(locale_t locale, TFormatSettings& settings) {
  ReadDatePattern(nl_langinfo_l(D_FMT, locale), settings);
  ReadNames(locale, ABMON_1, settings.ShortMonthNames);
  ReadNames(locale, MON_1, settings.LongMonthNames);
  ReadNames(locale, ABDAY_1, settings.ShortDayNames);
  ReadNames(locale, DAY_1, settings.LongDayNames);
}

}  // namespace

TFormatSettings LocaleFormatSettings() {
  TFormatSettings settings;
  if (const Locale locale = UserLocale(LC_NUMERIC, LC_NUMERIC_MASK)) ReadNumberRules(locale.get(), settings);
  if (const Locale locale = UserLocale(LC_TIME, LC_TIME_MASK)) ReadDateRules(locale.get(), settings);
  return settings;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = LocaleFormatSettings();
  return settings;
}

const TFormatSettings& InvariantFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

}  // namespace rvx
