#include "expr/variables.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "expr/evaluator.h"
#include "foundation/session.h"
#include "platform/error.h"
#include "platform/numbers.h"

namespace rvx {

std::optional<int> Variables::Find(std::string_view name) const {
  const auto found = positions_.find(LowerCase(name));
  if (found == positions_.end()) return std::nullopt;
  return found->second;
}

int Variables::Store(Variable variable) {
  const auto [entry, is_new] = positions_.try_emplace(variable.name, static_cast<int>(variables_.size()));
  if (is_new) {
    variables_.push_back(std::move(variable));
    ++generation_;
  } else {
    variables_[entry->second].value = std::move(variable.value);
    variables_[entry->second].defaulted = variable.defaulted;
  }
  return entry->second;
}

void Variables::Assign(const Variables& source) {
  variables_ = source.variables_;
  positions_ = source.positions_;
  ++generation_;
}

const Variable& Variables::At(int position) const { return variables_[Checked(position)]; }

Variable& Variables::At(int position) { return variables_[Checked(position)]; }

std::size_t Variables::Checked(int position) const {
  if (position >= 0 && std::cmp_less(position, variables_.size())) return static_cast<std::size_t>(position);
  throw Exception(fmt::format("There is no variable at position {}", position));
}

int TEVAL::RegisterVar(std::string_view VarName, char VarType, std::string_view Value) {
  if (VarName.empty()) return -1;
  const bool numeric = LowerCase(VarType) == kNumberType;
  return variables_.Store({.name = LowerCase(VarName),
                           .type = LowerCase(VarType),
                           .value = numeric ? CleanNumber(Value) : std::string(Value),
                           .defaulted = numeric && Value.empty()});
}

void TEVAL::SetVarValue(int posn, char VarType, std::string_view value) {
  if (posn < 0) return;
  Variable& variable = variables_.At(posn);
  const bool numeric = LowerCase(VarType) == kNumberType;
  if (numeric && value.empty()) variable.defaulted = true;
  variable.value = numeric ? CleanNumber(value) : std::string(value);
}

std::string TEVAL::CleanNumber(std::string_view text) const {
  if (text.empty()) return "0";
  // Without its letter, a result such as 1E15 would become another number.
  if (Contains(text, "E")) {
    const auto number = TryStrToFloat(text);
    if (number && FloatToStr(*number) == text) return std::string(text);
  }
  return GetNumber(gf.RemoveCommas(text));
}

std::string TEVAL::GetVarValue(std::string_view VarName) {
  const auto position = variables_.Find(VarName);
  LastVarType.clear();
  if (!position) return {};
  const Variable& variable = variables_.At(*position);
  LastVarType = variable.type;
  return variable.value;
}

void TEVAL::Assign(const TEVAL& source) { variables_.Assign(source.variables_); }

bool TEVAL::IsVariable(std::string_view token) {
  const auto position = variables_.Find(token);
  if (!position) return false;
  const std::string& name = variables_.At(*position).name;
  if (std::ranges::find(Varsused, name) == Varsused.end()) Varsused.push_back(name);
  return true;
}

}  // namespace rvx
