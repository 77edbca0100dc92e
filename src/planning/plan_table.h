#pragma once

#include <memory>
#include <vector>

#include "planning/plan_inputs.h"

namespace rvx {

/// The table MRPTABLE. Database failures throw.
class PlanTable {
 public:
  explicit PlanTable(TDBManager& dbm);
  ~PlanTable();

  void Clear();
  /// Rows are numbered from 1 in the order in which they are appended.
  void AppendMRPRow(const TreeRow& row, const Requirement& requirement);
  /// The rows as the table holds them, which may be rounded.
  std::vector<TMRec> ReadRecords();
  /// Writes the netted quantities of every row, or of none.
  void WriteResults(const std::vector<TMRec>& records);

 private:
  void Trace(const TreeRow& row, const Requirement& requirement) const;

  TDBManager& dbm_;
  std::unique_ptr<TXDS> table_;
  int next_id_ = 1;
};

}  // namespace rvx
