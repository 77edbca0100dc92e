#include "provider/checked_input.h"

#include <fmt/core.h>

#include <cmath>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace rvx {

std::string CheckedFileName(std::string_view name) {
  if (!IsPlainFileName(name)) throw Exception(fmt::format("'{}' is not a valid file name", name));
  return std::string(name);
}

std::string CheckedRecordId(std::string_view text) {
  if (!TryStrToFloat(text, InvariantFormatSettings()))
    throw Exception(fmt::format("'{}' is not a valid record id", text));
  return std::string(text);
}

// FloatToStr would write a 16-digit id with an exponent.
std::string RecordIdText(double id) { return id == std::trunc(id) ? fmt::format("{:.0f}", id) : fmt::format("{}", id); }

}  // namespace rvx
