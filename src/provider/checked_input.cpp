#include "provider/checked_input.h"

#include <fmt/core.h>

#include <cmath>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/strings.h"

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

void CheckPathLength(std::string_view path, PathLimitText wording) {
  if (CharCount(path) <= 255) return;
  throw Exception(
      std::string("The file name (filepath+filename) is larger than is supported by the file system.It should have ") +
      (wording == PathLimitText::OneFile ? "lesss" : "less") + " than 255 characters.");
}

}  // namespace rvx
