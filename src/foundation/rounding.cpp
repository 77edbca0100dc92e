#include "foundation/rounding.h"

#include "platform/strings.h"

namespace rvx {

double PRound(double number, int decimals) {
  const std::string text = FloatToStr(number, InvariantFormatSettings());
  const std::size_t point = text.find('.');
  const int written = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return written < decimals && !Contains(text, "E") ? number : RealRound(number, decimals);
}

}  // namespace rvx
