#include "foundation/text.h"

#include <algorithm>

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "foundation/session.h"

namespace rvx {

std::string TEVAL::IsEmpty(std::string_view value) {
  return IsBlank(value) || SameText(TrimView(value), "null") ? "T" : "F";
}

std::string TEVAL::IsEmptyValue(std::string_view Value, std::string_view DataType) const {
  return gf.IsEmptyValue(Value, DataType);
}

std::string TEVAL::Upper(std::string_view Str) { return UpperCase(Str); }

std::string TEVAL::Lower(std::string_view Str) { return LowerCase(Str); }

std::string TEVAL::Stuff(std::string_view Str1, std::string_view Str2, int P) const {
  Trace("   Executing Stuff()");
  Trace("   Parameters :");
  Trace("   Param 1 - ", Str1);
  Trace("   Param 2 - ", Str2);
  if (static_cast<long long>(CharCount(Str1)) < P || Str2.empty()) {
    Trace("   Position is out of focus or Param 2 is empty.");
    return {};
  }
  const std::size_t offset = CopyChars(Str1, 1, P - 1LL).size();
  return std::string(Str1).insert(offset, Str2);
}

std::string TEVAL::SubStr(std::string_view S, int Sposn, int Num) {
  return SameText(S, "null") ? std::string() : CopyChars(S, Sposn, Num);
}

std::string TEVAL::TrimSpace(std::string_view s) { return ReplaceAll(s, " ", ""); }

std::string TEVAL::Lpad(std::string_view str, int Width, char padChar) {
  return LeftPad(str, Width, padChar == 0 ? ' ' : padChar);
}

std::string TEVAL::Rpad(std::string_view str, int Width, char padChar) {
  return Pad(str, Width, padChar == 0 ? ' ' : padChar);
}

std::string TEVAL::IIF(bool BoolExpression, std::string_view True_Res, std::string_view False_Res) {
  return std::string(BoolExpression ? True_Res : False_Res);
}

namespace builtin {

std::string IsEmpty(const FunctionCall& call) { return TEVAL::IsEmpty(call.Text(0)); }
std::string IsEmptyValue(const FunctionCall& call) { return call.eval.IsEmptyValue(call.Text(0), call.Text(1)); }
std::string Upper(const FunctionCall& call) { return TEVAL::Upper(call.Text(0)); }
std::string Lower(const FunctionCall& call) { return TEVAL::Lower(call.Text(0)); }
std::string Stuff(const FunctionCall& call) { return call.eval.Stuff(call.Text(0), call.Text(1), call.WholeNumber(2)); }
std::string GetLength(const FunctionCall& call) { return std::to_string(CharCount(call.Text(0))); }
std::string Trim(const FunctionCall& call) { return rvx::Trim(call.Text(0)); }
std::string TrimSpace(const FunctionCall& call) { return TEVAL::TrimSpace(call.Text(0)); }
std::string DoFindAndReplace(const FunctionCall& call) { return ReplaceAll(call.Text(0), call.Text(1), call.Text(2)); }
std::string NowString(const FunctionCall& call) { return call.eval.gf.NowString(); }
std::string Nothing(const FunctionCall&) { return {}; }

// Stored expressions rely on an empty condition holding.
std::string IIF(const FunctionCall& call) { return TEVAL::IIF(call.Text(0) != kFalse, call.Text(1), call.Text(2)); }

std::string SubStr(const FunctionCall& call) {
  const auto [start, count] = call.WholeNumbers<2>(1);
  return TEVAL::SubStr(call.Text(0), start, count);
}

std::string ExtractNum(const FunctionCall& call) {
  const std::string& text = call.Text(0);
  const auto is_numeric = [&](char c) {
    return IsDigit(c) || c == '-' || call.eval.gf.LocDecimalSeparator == std::string_view(&c, 1);
  };
  const auto first = std::ranges::find_if(text, is_numeric);
  return {first, std::find_if_not(first, text.end(), is_numeric)};
}

}  // namespace builtin
}  // namespace rvx
