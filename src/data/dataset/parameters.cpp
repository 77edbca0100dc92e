#include "data/parameters.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "platform/error.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

auto Named(std::string_view name) {
  return [name](const TParam& param) { return SameText(param.Name, name); };
}

}  // namespace

std::string TParam::AsString() const {
  std::string text = value_;
  if (DataType == ftFloat) std::ranges::replace(text, '.', FormatSettings().DecimalSeparator);
  return text;
}

void TParam::SetAsFloat(double number) {
  // An integer column does not take an exponent.
  const bool whole = number == std::trunc(number) && std::abs(number) < 1e18;
  // FloatToStr stops at 15 digits, which would round the cents off a large amount.
  Set(ftFloat, whole ? std::to_string(Trunc(number)) : fmt::format("{}", number));
}

void TParam::Set(TFieldType type, std::string_view value) {
  DataType = type;
  value_ = value;
  Bound = true;
}

void TParams::Reset(const StringList& names) {
  params_.clear();
  appearances_.clear();
  for (const std::string& name : names) {
    const auto index = static_cast<std::size_t>(std::ranges::find_if(params_, Named(name)) - params_.begin());
    appearances_.push_back(index);
    if (index == params_.size()) params_.emplace_back(name);
  }
}

StringList TParams::Names() const {
  StringList names;
  for (const std::size_t index : appearances_) names.push_back(params_[index].Name);
  return names;
}

TParam& TParams::ParamByName(std::string_view name) {
  const auto found = std::ranges::find_if(params_, Named(name));
  if (found == params_.end()) throw Exception("Parameter '" + std::string(name) + "' not found");
  return *found;
}

std::size_t TParams::IndexAt(int position) const {
  if (position < 0 || position >= Count()) {
    throw Exception("The statement has no parameter at position " + std::to_string(position));
  }
  return appearances_[static_cast<std::size_t>(position)];
}

}  // namespace rvx
