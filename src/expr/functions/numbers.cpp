#include "platform/numbers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "expr/functions/fallback.h"
#include "foundation/rounding.h"
#include "foundation/session.h"

namespace rvx {
namespace {

/// A currency value is a 64-bit count of ten-thousandths.
constexpr double kCurrencyScale = 10000;
constexpr double kCurrencyLimit = 0x1p63 / kCurrencyScale;

double ReadCurrency(std::string_view text) {
  const double value = StrToFloat(text);
  if (std::fabs(value) >= kCurrencyLimit) throw EConvertError(fmt::format("'{}' is not a valid currency value", text));
  return RoundDecimal(value, 4);
}

/// Drops the first and the last character, whatever they are.
std::string_view WithoutParentheses(std::string_view text) {
  return text.size() < 2 ? std::string_view() : text.substr(1, text.size() - 2);
}

}  // namespace

double TEVAL::Val(std::string_view StrNum) const {
  const std::string plain = gf.RemoveCommas(StrNum);
  if (plain.empty()) return 0;
  const std::string_view text = plain.starts_with('(') ? WithoutParentheses(plain) : plain;
  return WithFallback(*this, "Val", 0, [&] { return StrToFloat(text.substr(0, text.find(' '))); });
}

bool TEVAL::Isnumeral(std::string_view s) const {
  return std::ranges::all_of(s, [this](char c) { return IsNumeralCharacter(c); });
}

std::string TEVAL::GetNumber(std::string_view s) const {
  std::string number;
  std::ranges::copy_if(s, std::back_inserter(number), [this](char c) { return IsNumeralCharacter(c); });
  return number;
}

std::string TEVAL::Str(double Num) { return FloatToStr(Num); }

double TEVAL::Rnd(double Frm, int RV) {
  if (RV == 0) throw Exception("Floating point division by zero");
  const double hundredths = RoundDecimal(Frm * 100, 0, Rounding::TowardZero);
  if (!std::isfinite(hundredths)) throw Exception("Floating point overflow");
  const double remainder = std::fmod(hundredths, RV);
  // Half an odd step is cut to a whole number, and stored expressions rely on it.
  const int half_step = RV / 2;
  const bool up = remainder != 0 && remainder >= half_step;
  return (hundredths - remainder + (up ? RV : 0)) / 100;
}

double TEVAL::Round(double Num, int D) { return RealRound(Num, D); }

std::int64_t TEVAL::QrnCeil(double val) { return Trunc(std::ceil(val)); }

std::int64_t TEVAL::QrnFloor(double val) { return Trunc(std::floor(val)); }

namespace builtin {

std::string AbsValue(const FunctionCall& call) { return FloatToStr(std::fabs(call.Number(0))); }
std::string Str(const FunctionCall& call) { return TEVAL::Str(call.Number(0)); }
std::string QrnCeil(const FunctionCall& call) { return std::to_string(TEVAL::QrnCeil(call.Number(0))); }
std::string QrnFloor(const FunctionCall& call) { return std::to_string(TEVAL::QrnFloor(call.Number(0))); }

std::string Rnd(const FunctionCall& call) {
  const double value = call.Number(0);
  return FloatToStr(TEVAL::Rnd(value, call.WholeNumber(1)));
}

std::string Round(const FunctionCall& call) {
  const double value = call.Number(0);
  return FloatToStr(TEVAL::Round(value, call.WholeNumber(1)));
}

std::string EvaluatePower(const FunctionCall& call) {
  const double base = ReadCurrency(call.Text(0));
  const double power = std::pow(base, ReadCurrency(call.Text(1)));
  if (std::fabs(power) < kCurrencyLimit) return CurrToStr(std::rint(power * kCurrencyScale) / kCurrencyScale);
  call.eval.LogError("EvaluatePower", "Invalid floating point operation");
  return "0";
}

std::string Val(const FunctionCall& call) {
  if (call.Text(0).empty()) return "0";
  const std::string text = call.eval.gf.RemoveCommas(call.Text(0));
  return FloatToStr(WithFallback(call.eval, "CallFunction", 0, [&] {
    return text.starts_with('(') ? -StrToFloat(WithoutParentheses(text)) : StrToFloat(text);
  }));
}

std::string ModValue(const FunctionCall& call) {
  const auto [dividend, divisor] = call.WholeNumbers<2>(0);
  if (divisor == 0) throw Exception("Division by zero");
  return std::to_string(std::int64_t{dividend} % divisor);
}

}  // namespace builtin
}  // namespace rvx
