#pragma once

// Filter conditions as texts of the expression language. Nothing is checked, and an unknown operator gives an empty
// text. A value that begins with ":" names a variable.

#include <string>
#include <string_view>

namespace rvx {

/// From a sentence such as "amount Greater Than 100": the field, "-" and a test that yields T or F.
std::string ConvertToExprSet(std::string_view sentence);

/// A test that yields T or F. `type` is a type letter, `op` words such as "less than" or "less_than" in any case, and
/// `upper_value` the second bound of "between".
std::string ConvertToExpr(std::string_view field, std::string_view type, std::string_view op, std::string_view value,
                          std::string_view upper_value);

/// The bare condition. The words of `op` must be separated by spaces.
std::string GetCondStr(std::string_view field, std::string_view type, std::string_view op, std::string_view value,
                       std::string_view upper_value);

}  // namespace rvx
