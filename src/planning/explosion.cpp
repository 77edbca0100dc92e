#include "planning/explosion.h"

namespace rvx {

Requirement Explosion::Next(const TreeNode& node) {
  if (!has_root_) {
    const Requirement root{quantity_, date_, date_ - node.lead_days};
    levels_.Reset(root);
    has_root_ = true;
    return root;
  }
  const Requirement& parent = levels_.ParentOf(node.level);
  const Requirement component{parent.quantity * node.bom_quantity, parent.planned, parent.planned - node.lead_days};
  levels_.Put(node.level, component);
  return component;
}

}  // namespace rvx
