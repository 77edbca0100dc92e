#pragma once

// Every value of the expression language is a text with a type letter beside it.

#include <string_view>

namespace rvx {

constexpr char kCharacterType = 'c';
constexpr char kNumberType = 'n';
constexpr char kDateType = 'd';
/// Joined and compared like kCharacterType, with fewer operators.
constexpr char kLongTextType = 't';
/// The result of an action function. Operators treat it as kCharacterType.
constexpr char kActionType = 's';
/// A value that leaves the choice of the operators' type to its neighbours.
constexpr char kNoType = 'v';

constexpr std::string_view kTrue = "1";
constexpr std::string_view kFalse = "0";

/// Operators, functions and results read this text as the empty one.
constexpr std::string_view kEmptyMarker = "~e~";

constexpr std::string_view WithoutEmptyMarker(std::string_view value) {
  return value == kEmptyMarker ? std::string_view() : value;
}

}  // namespace rvx
