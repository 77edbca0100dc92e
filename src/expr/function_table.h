#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace rvx {

class TEVAL;

constexpr std::size_t kMaxArguments = 20;
/// The arguments of a call. Those that the call leaves out are empty.
using TParamArray = std::array<std::string, kMaxArguments>;

/// A function that expressions may call.
struct TFunctions {
  /// In lower case.
  std::string Fname;
  /// The type letter of every result.
  char FType = 's';
};

/// What the body of a built-in function sees of its call. Arguments count from 0, and a reader throws EConvertError
/// for a text that it cannot read.
class FunctionCall {
 public:
  FunctionCall(TEVAL& evaluator, const TParamArray& arguments) : eval(evaluator), arguments_(arguments) {}

  const std::string& Text(std::size_t index) const;
  /// The text or, when it begins with ":", the value of the variable that the rest names.
  std::string TextOrVariable(std::size_t index) const;
  int WholeNumber(std::size_t index) const;
  /// Neighbouring arguments, read from left to right.
  template <std::size_t Count>
  std::array<int, Count> WholeNumbers(std::size_t first) const {
    std::array<int, Count> numbers{};
    for (int& number : numbers) number = WholeNumber(first++);
    return numbers;
  }
  double Number(std::size_t index) const;
  /// Refuses a time of day.
  TDateTime Date(std::size_t index) const;
  TDateTime DateTime(std::size_t index) const;

  TEVAL& eval;

 private:
  const TParamArray& arguments_;
};

struct BuiltInFunction {
  std::string_view name;
  char type;
  /// What it throws fails the evaluation.
  std::string (*body)(const FunctionCall& call);
};

/// In the order of registration.
std::span<const BuiltInFunction> BuiltInFunctions();
/// In any case; null for another name.
const BuiltInFunction* FindBuiltInFunction(std::string_view name);

}  // namespace rvx
