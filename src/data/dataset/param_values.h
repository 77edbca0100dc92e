#pragma once

// Parameter values from regional text. What cannot be read is logged under `tag` and replaced, never thrown.

#include <optional>
#include <string>
#include <string_view>

#include "data/command.h"
#include "data/dataset/database_link.h"
#include "platform/date_time.h"

namespace rvx {

struct ParamText {
  std::string_view text;
  char letter;
};

/// A number in the regional format as the database reads it: without blanks, with "." as its decimal separator and
/// every digit. None for a text that is no number.
std::optional<std::string> NumberText(std::string_view text);
/// 0 for an empty or unreadable text.
double ReadParamNumber(std::string_view text, const DatabaseLink& link, std::string_view tag);
/// The session's dummy date for an unreadable text.
TDateTime ReadParamDate(std::string_view text, const DatabaseLink& link, std::string_view tag);

/// Assigns and traces the value unless the parameter holds it already, and answers whether it did. A date also has
/// the statement rewritten. Throws for a position that the statement lacks.
bool AssignByLetter(Command& command, int position, ParamText value, const DatabaseLink& link, std::string_view tag);

}  // namespace rvx
