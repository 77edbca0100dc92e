// Amounts of money in English words. Printed forms rely on every blank, the double ones included.

#include <fmt/core.h>

#include <array>
#include <cmath>

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "foundation/session.h"
#include "platform/error.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr std::array<std::string_view, 20> kUnits = {"",         "One ",     "Two ",       "Three ",    "Four ",
                                                     "Five ",    "Six ",     "Seven ",     "Eight ",    "Nine ",
                                                     "Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                                                     "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
constexpr std::array<std::string_view, 10> kTens = {"",       "Ten ",   "Twenty ",  "Thirty ", "Forty ",
                                                    "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

struct Place {
  std::int64_t value;
  std::string_view singular;
  std::string_view plural;

  std::string_view Word(std::int64_t count) const { return count == 1 ? singular : plural; }
};

constexpr Place kIndianPlaces[] = {{10'000'000, "Crore ", "Crores "},
                                   {100'000, "Lakh ", "Lakhs "},
                                   {1000, "Thousand ", "Thousand "},
                                   {100, "Hundred ", "Hundred "}};
constexpr std::int64_t kIndianLimit = 1'000'000'000;

constexpr Place kInternationalPlaces[] = {{1'000'000'000'000, " Trillion ", " Trillions"},
                                          {1'000'000'000, " Billion ", " Billions"},
                                          {1'000'000, " Million ", " Millions"},
                                          {1000, " Thousand ", " Thousand "}};
/// As many as a number keeps.
constexpr int kMaxDigits = 15;

std::string BelowHundred(std::int64_t number) {
  return number < 20 ? std::string(kUnits[number]) : fmt::format("{}{}", kTens[number / 10], kUnits[number % 10]);
}

/// For a number below kIndianLimit. A session that counts in millions has no "and" after the hundreds.
std::string IndianWords(std::int64_t number, bool millions) {
  const bool joins_hundreds = !millions && number % 1000 > 100 && number % 100 != 0;
  std::string words;
  for (const Place& place : kIndianPlaces) {
    if (const std::int64_t count = number / place.value) words.append(BelowHundred(count)).append(place.Word(count));
    number %= place.value;
  }
  return words + (joins_hundreds ? " and " : "") + BelowHundred(number);
}

std::string NumberToWordsIntl(std::int64_t number, bool millions) {
  if (number == 0) return {};
  std::string words;
  for (const Place& place : kInternationalPlaces) {
    if (number == 0) break;
    const std::int64_t count = number / place.value;
    words += " " + IndianWords(count, millions);
    if (count != 0) words += place.Word(count);
    number %= place.value;
  }
  return words + " " + IndianWords(number, millions);
}

/// On the Indian scale as far as that goes.
std::string NumberToWords(std::int64_t number, bool millions) {
  return number < kIndianLimit ? IndianWords(number, millions) : NumberToWordsIntl(number, millions);
}

struct AmountInWords {
  bool negative;
  std::string whole;
  std::string fraction;

  std::string Sentence(std::string_view currency, std::string_view sub_currency) const {
    StringList parts;
    if (!whole.empty()) parts.push_back(fmt::format("{} {}", currency, whole));
    if (!fraction.empty()) parts.push_back(fmt::format("{} {}", sub_currency, fraction));
    return parts.empty() ? "" : fmt::format("{}{} only", negative ? "Minus " : "", Join(parts, " and "));
  }
};

/// Both parts come from the one rounded amount.
AmountInWords InWords(double amount, int decimals, bool international, bool millions) {
  if (decimals < 0 || decimals > kMaxDigits) throw Exception(fmt::format("Invalid decimal width {}", decimals));
  const StringList digits = Split(FloatToFixed(std::fabs(amount), decimals, InvariantFormatSettings()), ".");
  if (!IsDigits(digits[0]) || digits[0].size() > kMaxDigits) {
    throw Exception(fmt::format("The amount {} is too large to write in words", FloatToStr(amount)));
  }
  const std::int64_t whole = std::stoll(digits[0]);
  return {.negative = amount < 0,
          .whole = international ? NumberToWordsIntl(whole, millions) : NumberToWords(whole, millions),
          .fraction = NumberToWords(decimals == 0 ? 0 : std::stoll(digits[1]), millions)};
}

}  // namespace

std::string TEVAL::AmtWord(double Act_Num) const {
  return InWords(Act_Num, 2, gf.Millions, gf.Millions).Sentence("Rupees", "Paise");
}

std::string TEVAL::CurrAmtWord(double Act_Num, std::string_view CurcyName, std::string_view SubCurcyName, bool MRep,
                               int DecWidth) const {
  AmountInWords words = InWords(Act_Num, DecWidth, gf.Millions || MRep, gf.Millions);
  words.whole = Trim(words.whole);
  words.fraction = Trim(words.fraction);
  return words.Sentence(TrimView(CurcyName), SubCurcyName);
}

namespace builtin {

std::string AmtWord(const FunctionCall& call) { return call.eval.AmtWord(call.Number(0)); }

std::string CurrAmtWord(const FunctionCall& call) {
  const double amount = call.Number(0);
  const bool in_millions = StartsWithText(call.Text(3), "t");
  return call.eval.CurrAmtWord(amount, call.Text(1), call.Text(2), in_millions, call.WholeNumber(4));
}

}  // namespace builtin
}  // namespace rvx
