#pragma once

#include "platform/date_time.h"

namespace rvx {

/// Both shift by the offset that is in force now, whatever the date of `value`.
TDateTime LocaleToGMT(TDateTime value);
TDateTime GMTToLocale(TDateTime value);

}  // namespace rvx
