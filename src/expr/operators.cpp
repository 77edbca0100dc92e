#include "expr/operators.h"

#include <cmath>

#include "expr/evaluator.h"
#include "expr/value_type.h"
#include "foundation/session.h"
#include "platform/date_time.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

std::string Truth(bool holds) { return std::string(holds ? kTrue : kFalse); }

bool IsNull(std::string_view operand) { return operand.size() >= 4 && SameText(TrimView(operand), "null"); }

std::string ApplyLogic(std::string_view left, std::string_view right, char sign) {
  if (sign == '&') return Truth(left == kTrue && right == kTrue);
  if (sign == '|') return Truth(left == kTrue || right == kTrue);
  return {};
}

/// The decimal number that `value` was read from, in extended precision. In a double, the error of 100.1 is large
/// enough to show in the 15 digits of 100.1 - 100.
long double Extended(double value) {
  double scale = 1;
  for (int decimals = 0; decimals <= 15 && std::fabs(value * scale) < 1e15; ++decimals, scale *= 10) {
    const double digits = std::rint(value * scale);
    if (digits / scale == value) return static_cast<long double>(digits) / scale;
  }
  return value;
}

std::string NumberText(long double value) {
  const auto result = static_cast<double>(value);
  if (!std::isfinite(result)) throw Exception("Floating point overflow");
  return FloatToStr(result);
}

std::string ApplyToNumbers(std::string_view left, std::string_view right, char sign, const TEVAL& evaluator) {
  if (IsBlank(left) || IsNull(left)) left = "0";
  if (IsBlank(right) || IsNull(right)) right = "0";
  if (sign == '&' || sign == '|' || sign == '$') return ApplyLogic(left, right, sign);
  if (sign == '/' && StrToFloat(right) == 0) return "0";
  const long double a = Extended(evaluator.Val(left));
  const long double b = Extended(evaluator.Val(right));
  if (sign == '+') return NumberText(a + b);
  if (sign == '-') return NumberText(a - b);
  if (sign == '*') return NumberText(a * b);
  if (sign == '/') return NumberText(a / b);
  if (sign == '>') return Truth(a > b);
  if (sign == '<') return Truth(a < b);
  return Truth((a == b) == (sign == '='));
}

std::string ApplyToTexts(std::string_view left, std::string_view right, char sign) {
  if (IsNull(left)) left = {};
  if (IsNull(right)) right = {};
  if (sign == '+') return std::string(left).append(right);
  if (sign == '>') return Truth(left > right);
  if (sign == '<') return Truth(left < right);
  if (sign == '=') return Truth(left == right);
  if (sign == '#') return Truth(left != right);
  if (sign == '$') return Truth(!left.empty() && Contains(right, left));
  return ApplyLogic(left, right, sign);
}

std::string ApplyToDates(std::string_view left, std::string_view right, char sign, const TGeneralFunctions& gf) {
  if (gf.IsEmptyValue(left, "d") == "T") left = gf.DummyDate;
  if (gf.IsEmptyValue(right, "d") == "T") right = gf.DummyDate;
  if (sign == '=') return Truth(left == right);
  if (sign == '#') return Truth(left != right);
  if (sign != '+' && sign != '-' && sign != '>' && sign != '<') return ApplyLogic(left, right, sign);
  const TDateTime a = StrToDate(left);
  const TDateTime b = StrToDate(right);
  if (sign == '+') return FloatToStr(a + b);
  if (sign == '-') return FloatToStr(a - b);
  return Truth(sign == '>' ? a > b : a < b);
}

}  // namespace

std::string ApplyOperator(std::string_view left, std::string_view right, char sign, char type, const TEVAL& evaluator) {
  left = WithoutEmptyMarker(left);
  right = WithoutEmptyMarker(right);
  switch (LowerCase(type)) {
    case kNumberType:
      return ApplyToNumbers(left, right, sign, evaluator);
    case kCharacterType:
    case kActionType:
      return ApplyToTexts(left, right, sign);
    case kLongTextType:
      return sign == '&' || sign == '<' || sign == '>' ? "" : ApplyToTexts(left, right, sign);
    case kDateType:
      return ApplyToDates(left, right, sign, evaluator.gf);
    default:
      return {};
  }
}

}  // namespace rvx
