#pragma once

#include "platform/numbers.h"

namespace rvx {

/// Rounds the decimal digits of a positive number half up, and cuts a negative one toward zero.
inline double RealRound(double number, int decimals) {
  return RoundDecimal(number, decimals, number < 0 ? Rounding::TowardZero : Rounding::HalfAwayFromZero);
}

/// Like RealRound, but a number that is written with fewer decimals comes back untouched.
double PRound(double number, int decimals);

}  // namespace rvx
