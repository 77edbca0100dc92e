#pragma once

#include <string>
#include <string_view>

namespace rvx {

class TEVAL;

constexpr bool IsOperator(char c) { return std::string_view("#$&*+-/<=>|").find(c) != std::string_view::npos; }

/// Reads both operands as `type`. An operator that the type lacks gives the empty text.
/// Throws for an operand that is no date, a divisor that is no number, and an overflow.
std::string ApplyOperator(std::string_view left, std::string_view right, char sign, char type, const TEVAL& evaluator);

}  // namespace rvx
