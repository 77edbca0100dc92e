#pragma once

#include <vector>

#include "platform/date_time.h"
#include "platform/error.h"

namespace rvx {

/// A row of a bill-of-materials tree that has no parent.
class EImproperTree : public Exception {
 public:
  EImproperTree() : Exception("Improper bom tree") {}
};

/// One value for the latest row of each level of a tree that is walked in tree order. The root has level 1.
template <typename Value>
class LevelStack {
 public:
  void Reset(const Value& root) { slots_.assign(1, root); }

  const Value& ParentOf(int level) const {
    if (level < 2 || static_cast<std::size_t>(level) > slots_.size() + 1) throw EImproperTree();
    return slots_[level - 2];
  }

  /// For a level that has a parent.
  void Put(int level, const Value& value) {
    if (static_cast<std::size_t>(level) > slots_.size()) slots_.emplace_back();
    slots_[level - 1] = value;
  }

 private:
  std::vector<Value> slots_;
};

struct TreeNode {
  int level = 1;
  /// How many go into one of the parent.
  double bom_quantity = 0;
  int lead_days = 0;
};

/// How much of an item is needed by when, before stock is taken into account, and when work on it must start.
struct Requirement {
  double quantity = 0;
  TDateTime required = 0;
  TDateTime planned = 0;
};

/// Spreads one demand over the rows of its tree.
class Explosion {
 public:
  Explosion(double quantity, TDateTime date) : quantity_(quantity), date_(date) {}

  /// The requirement of the next row in tree order; the first is the root. Throws EImproperTree.
  Requirement Next(const TreeNode& node);

 private:
  double quantity_;
  TDateTime date_;
  bool has_root_ = false;
  LevelStack<Requirement> levels_;
};

}  // namespace rvx
