// Moving dates, and measuring between them.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "expr/functions/fallback.h"
#include "foundation/session.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

namespace chrono = std::chrono;

/// In whole milliseconds, since the difference of two binary fractions may fall just short of a minute.
chrono::milliseconds Elapsed(std::string_view from, std::string_view to) {
  const TDateTime start = StrToDateTime(from);
  return chrono::round<chrono::milliseconds>(chrono::duration<double, chrono::days::period>(StrToDateTime(to) - start));
}

bool IsWorkingDay(TDateTime date) {
  const int weekday = DayOfWeek(date);
  return weekday != 1 && weekday != 7;
}

}  // namespace

TDateTime TEVAL::AddToDate(TDateTime Dt, int count) const {
  return WithFallback(*this, "AddToDate", EncodeDate(1900, 12, 30), [&] {
    DecodeDate(Dt + count);  // Throws outside the calendar.
    return Dt + count;
  });
}

std::string TEVAL::AddToTime(std::string_view /*Timestr*/, double /*AddTime*/) { return {}; }

TDateTime TEVAL::AddToMonth(TDateTime Dt, int N) const {
  const CalendarDate date = DecodeDate(Dt);
  const long long months = std::max(date.year * 12LL + date.month - 1 + N, 0LL);
  return ValidEncodeDate(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1, date.day);
}

TDateTime TEVAL::LastDayOfMonth(TDateTime Dt) {
  const CalendarDate date = DecodeDate(Dt);
  return EncodeDate(date.year, date.month, DaysInMonth(date.year, date.month));
}

TDateTime TEVAL::ValidEncodeDate(int y, int m, int d) const {
  for (int attempt = 1; attempt < 4 && d > 0; ++attempt, --d) {
    try {
      return EncodeDate(y, m, d);
    } catch (const EConvertError& error) {
      LogError("ValidEncodeDate", error.what());
    }
  }
  return EncodeDate(y, m, d);
}

double TEVAL::DaysElapsed(std::string_view D1, std::string_view D2) const {
  return WithFallback(*this, "DaysElapsed", 0, [&] {
    return static_cast<double>(chrono::duration_cast<chrono::days>(Elapsed(D1, D2)).count());
  });
}

double TEVAL::TimeElapsed(std::string_view T1, std::string_view T2) const {
  return WithFallback(*this, "TimeElapsed", 0, [&] {
    const chrono::milliseconds elapsed = Elapsed(T1, T2);
    // Only the whole days carry the sign.
    const auto days = chrono::duration_cast<chrono::days>(elapsed);
    const chrono::hh_mm_ss rest(chrono::abs(elapsed - days));
    const auto hours = static_cast<double>((days + rest.hours()).count());
    return hours + std::copysign(static_cast<double>(rest.minutes().count()) / 100, hours);
  });
}

int TEVAL::Days360(TDateTime StartDate, TDateTime EndDate, std::string_view Method) {
  const CalendarDate start = DecodeDate(StartDate);
  const CalendarDate end = DecodeDate(EndDate);
  const bool cuts_end = SameText(Method, "t") || SameText(Method, "true") || start.day >= 30;
  const int days = (cuts_end ? std::min(end.day, 30) : end.day) - std::min(start.day, 30);
  return (end.year - start.year) * 360 + (end.month - start.month) * 30 + days;
}

// The methods differ only in how they number the days of the week, and so count alike.
std::int64_t TEVAL::NetWorkDays(TDateTime StartDate, TDateTime EndDate, int Holidays, std::string_view /*Method*/) {
  const std::int64_t days = StartDate > EndDate ? 0 : Trunc(EndDate - StartDate) + 1;
  std::int64_t working_days = days / 7 * 5;
  for (int i = 0; i < days % 7; ++i) working_days += IsWorkingDay(StartDate + i) ? 1 : 0;
  return working_days - Holidays;
}

namespace builtin {

std::string AddToDate(const FunctionCall& call) {
  const std::string fallback = DateToStr(EncodeDate(1990, 1, 1), call.eval.gf.ShortDateFormat);
  return WithFallback(call.eval, "CallFunction", fallback, [&] {
    const TDateTime date = call.Date(0);
    return DateToStr(call.eval.AddToDate(date, call.WholeNumber(1)));
  });
}

std::string AddToTime(const FunctionCall& call) { return TEVAL::AddToTime(call.Text(0), call.Number(1)); }

std::string AddToMonth(const FunctionCall& call) {
  const TDateTime date = call.DateTime(0);
  return DateTimeToStr(call.eval.AddToMonth(date, call.WholeNumber(1)));
}

std::string LastDayOfMonth(const FunctionCall& call) { return DateTimeToStr(TEVAL::LastDayOfMonth(call.DateTime(0))); }

std::string ValidEncodeDate(const FunctionCall& call) {
  const auto [year, month, day] = call.WholeNumbers<3>(0);
  return DateTimeToStr(call.eval.ValidEncodeDate(year, month, day));
}

std::string DaysElapsed(const FunctionCall& call) {
  return FloatToStr(call.eval.DaysElapsed(call.Text(0), call.Text(1)));
}

std::string TimeElapsed(const FunctionCall& call) {
  return FloatToStr(call.eval.TimeElapsed(call.Text(0), call.Text(1)));
}

std::string Days360(const FunctionCall& call) {
  const TDateTime start = call.Date(0);
  return std::to_string(TEVAL::Days360(start, call.Date(1), call.Text(2)));
}

std::string NetWorkDays(const FunctionCall& call) {
  const TDateTime start = call.Date(0);
  const TDateTime end = call.Date(1);
  return std::to_string(TEVAL::NetWorkDays(start, end, call.WholeNumber(2), call.Text(3)));
}

}  // namespace builtin
}  // namespace rvx
