#include "platform/date_time.h"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "platform/error.h"

namespace rvx {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
constexpr int kFirstDay = (chrono::sys_days(chrono::year(1) / 1 / 1) - kDayZero).count();
constexpr int kLastDay = (chrono::sys_days(chrono::year(9999) / 12 / 31) - kDayZero).count();
constexpr int kMillisecondsPerDay = 86'400'000;

/// Read by any thread.
std::atomic<chrono::system_clock::rep> clock_shift{0};

struct Moment {
  chrono::sys_days day;
  int milliseconds;
};

Moment ToMoment(TDateTime value) {
  double day = 0;
  const double milliseconds = std::round(std::fabs(std::modf(value, &day)) * kMillisecondsPerDay);
  if (milliseconds == kMillisecondsPerDay) ++day;
  if (std::isnan(day) || day < kFirstDay || day > kLastDay) {
    throw EConvertError(fmt::format("'{}' is not a valid date and time", value));
  }
  return {kDayZero + chrono::days(static_cast<int>(day)), static_cast<int>(milliseconds) % kMillisecondsPerDay};
}

TDateTime LocalMoment(std::time_t time, int millisecond) {
  std::tm local{};
  localtime_r(&time, &local);
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                        {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), millisecond});
}

}  // namespace

int DaysInMonth(int year, int month) {
  return static_cast<int>(static_cast<unsigned>((chrono::year(year) / month / chrono::last).day()));
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return static_cast<TDateTime>((chrono::sys_days(chrono::year(year) / month / day) - kDayZero).count());
}

TDateTime EncodeDate(int year, int month, int day) {
  if (const auto date = TryEncodeDate(year, month, day)) return *date;
  throw EConvertError(fmt::format("There is no day {} in month {} of the year {}", day, month, year));
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (std::min({hour, minute, second, millisecond}) < 0 || hour > 23 || minute > 59 || second > 59 ||
      millisecond > 999) {
    throw EConvertError(fmt::format("'{}:{:02}:{:02}' is not a valid time", hour, minute, second));
  }
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMillisecondsPerDay;
}

TDateTime EncodeDateTime(const CalendarDate& date, const TimeOfDay& time) {
  const TDateTime day = EncodeDate(date.year, date.month, date.day);
  const TDateTime fraction = EncodeTime(time.hour, time.minute, time.second, time.millisecond);
  return day < 0 ? day - fraction : day + fraction;
}

CalendarDate DecodeDate(TDateTime value) {
  const chrono::year_month_day date(ToMoment(value).day);
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

TimeOfDay DecodeTime(TDateTime value) {
  const int time = ToMoment(value).milliseconds;
  return {time / 3'600'000, time / 60'000 % 60, time / 1000 % 60, time % 1000};
}

int DayOfWeek(TDateTime value) { return static_cast<int>(chrono::weekday(ToMoment(value).day).c_encoding()) + 1; }

chrono::system_clock::time_point WallClock() {
  return chrono::system_clock::now() + chrono::system_clock::duration(clock_shift.load());
}

void ShiftWallClock(chrono::system_clock::duration shift) { clock_shift = shift.count(); }

TDateTime Now() {
  const auto since_epoch = chrono::floor<chrono::milliseconds>(WallClock().time_since_epoch());
  const auto seconds = chrono::floor<chrono::seconds>(since_epoch);
  return LocalMoment(seconds.count(), static_cast<int>((since_epoch - seconds).count()));
}

TDateTime Today() { return std::trunc(Now()); }

TDateTime LocalDateTime(std::time_t time) { return LocalMoment(time, 0); }

}  // namespace rvx
