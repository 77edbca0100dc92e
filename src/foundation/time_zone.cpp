#include "foundation/time_zone.h"

#include "platform/host.h"

namespace rvx {
namespace {

constexpr double kMinutesPerDay = 24 * 60;

}  // namespace

TDateTime LocaleToGMT(TDateTime value) { return value + GetTimeZoneBias() / kMinutesPerDay; }

TDateTime GMTToLocale(TDateTime value) { return value - GetTimeZoneBias() / kMinutesPerDay; }

}  // namespace rvx
