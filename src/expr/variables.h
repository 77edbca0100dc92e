#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rvx {

struct Variable {
  /// In lower case.
  std::string name;
  char type = 'c';
  std::string value;
  /// A number that was given no value and holds "0" in its place.
  bool defaulted = false;
};

/// An evaluator's variables in the order of registration. Names ignore case.
class Variables {
 public:
  std::optional<int> Find(std::string_view name) const;
  /// Appends `variable` and answers its position. When the name is known, only the value is taken.
  int Store(Variable variable);
  /// Becomes a copy of `source`.
  void Assign(const Variables& source);

  /// Throws for a position that holds no variable.
  const Variable& At(int position) const;
  Variable& At(int position);
  const std::vector<Variable>& All() const { return variables_; }

  /// Changes whenever the set of names does, so that positions found earlier can be known to hold.
  std::size_t Generation() const { return generation_; }

 private:
  std::size_t Checked(int position) const;

  std::vector<Variable> variables_;
  std::unordered_map<std::string, int> positions_;
  std::size_t generation_ = 0;
};

}  // namespace rvx
