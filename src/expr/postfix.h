#pragma once

#include <vector>

#include "expr/program.h"

namespace rvx {

struct PostfixConversion {
  Postfix postfix;
  /// A ")" had no partner, and what follows it was dropped.
  bool unbalanced = false;
};

/// Tells signs from operators and orders both by precedence. Parentheses that are left open close at the end.
PostfixConversion InfixToPostfix(std::vector<Symbol> infix);

}  // namespace rvx
