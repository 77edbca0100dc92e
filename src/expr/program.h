#pragma once

// An expression in the form in which it is run: flat lists, so that nothing recurses however deep it nests.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "expr/function_table.h"
#include "expr/value_type.h"

namespace rvx {

struct Operand {
  enum class Kind { Literal, Numeral, Variable, UnknownName, Call, Untyped };

  Kind kind = Kind::Untyped;
  /// The value, or the name as it is written.
  std::string text;
  /// Of a variable, in the registry.
  int position = 0;
};

/// A token of the infix or the postfix form. Data stands apart, among the operands, and so never acts as syntax.
struct Symbol {
  enum class Kind { Operand, Operator, Sign, Open, Close };

  Kind kind = Kind::Operand;
  /// The character of an operator or a sign.
  char sign = 0;
  /// The index of an operand in its program.
  std::size_t operand = 0;
};

using Postfix = std::vector<Symbol>;

struct Call {
  const TFunctions* function = nullptr;
  std::vector<Postfix> arguments;
  /// The operand that receives the result.
  std::size_t result = 0;
};

struct Program {
  /// In the order of the text.
  std::vector<Operand> operands;
  /// From the last in the text to the first, so that each finds the calls in its arguments done.
  std::vector<Call> calls;
  Postfix result;

  /// Why the expression cannot be run; empty when it can.
  std::string error;
  /// A ")" had no partner, and what follows it was dropped.
  bool unbalanced = false;
  /// The generation of the variables in which the names were looked up; none before the first time.
  std::optional<std::size_t> generation;
};

}  // namespace rvx
