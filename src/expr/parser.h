#pragma once

#include <cstddef>
#include <string_view>

#include "expr/program.h"

namespace rvx {

/// The deepest that parentheses and calls may nest.
constexpr std::size_t kMaxNesting = 1000;

/// Looks the names up in `evaluator` and evaluates nothing. A malformed expression gives a program with an error.
Program Parse(std::string_view expression, TEVAL& evaluator);

}  // namespace rvx
