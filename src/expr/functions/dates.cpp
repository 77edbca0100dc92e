// Reading, writing and taking apart dates.

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "expr/functions/fallback.h"

namespace rvx {

std::string TEVAL::DTOC(TDateTime PDate) const {
  return WithFallback(*this, "DTOC", "", [&] { return DateToStr(PDate); });
}

std::string TEVAL::CMonthYear(TDateTime Dt) const {
  return WithFallback(*this, "CMonthYear", "Invalid Date", [&] { return FormatDateTime("mmmm yyyy", Dt); });
}

std::string TEVAL::MandY(TDateTime PDateTime) const {
  return WithFallback(*this, "MandY", "", [&] { return FormatDateTime("mmm yyyy", PDateTime); });
}

TDateTime TEVAL::CTOD(std::string_view PDate) const {
  return WithFallback(*this, "CTOD", Now(), [&] { return StrToDate(TrimView(PDate)); });
}

namespace builtin {

std::string DTOC(const FunctionCall& call) { return call.eval.DTOC(call.DateTime(0)); }
std::string CMonthYear(const FunctionCall& call) { return call.eval.CMonthYear(call.DateTime(0)); }
std::string MandY(const FunctionCall& call) { return call.eval.MandY(call.DateTime(0)); }
std::string CTOD(const FunctionCall& call) { return DateToStr(call.eval.CTOD(call.Text(0))); }
std::string Date(const FunctionCall&) { return DateToStr(Today()); }
std::string Time(const FunctionCall&) { return TimeToStr(Now()); }
std::string DayOfDate(const FunctionCall& call) { return std::to_string(DecodeDate(call.DateTime(0)).day); }
std::string MonthOfDate(const FunctionCall& call) { return std::to_string(DecodeDate(call.DateTime(0)).month); }
std::string YearOfDate(const FunctionCall& call) { return std::to_string(DecodeDate(call.DateTime(0)).year); }
std::string FormatDateTime(const FunctionCall& call) { return rvx::FormatDateTime(call.Text(0), call.DateTime(1)); }

std::string MakeDate(const FunctionCall& call) {
  const auto day_month_year = call.WholeNumbers<3>(0);
  return WithFallback(call.eval, "CallFunction", "", [&] {
    const auto [day, month, year] = day_month_year;
    return DateToStr(EncodeDate(year, month, day));
  });
}

}  // namespace builtin
}  // namespace rvx
