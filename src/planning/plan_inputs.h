#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "planning/explosion.h"
#include "planning/netting.h"

namespace rvx {

class TDBManager;
class TGeneralFunctions;
class TQrProvider;
class TXDS;

struct Demand {
  std::string item;
  /// None when the demand table has no such column.
  std::optional<std::string> bill;
  double quantity = 0;
  TDateTime date = 0;
};

/// A row of a bill's tree. The texts go into the plan as they are.
struct TreeRow {
  TreeNode node;
  std::string item, tree_id;
};

/// Reads what a plan is made from, with the statements of the application's "bom" properties or the default ones.
/// Database failures throw.
class PlanInputs : public Inventory {
 public:
  /// Shows a message when the properties have no "mrp" element; every query that is configurable then fails.
  explicit PlanInputs(TQrProvider& provider);
  ~PlanInputs() override;

  std::vector<Demand> OpenDemand(TDateTime start, TDateTime end);
  /// In tree order; empty for an item without a bill. Each bill is read once.
  const std::vector<TreeRow>& OpenBOMTree(const Demand& demand);

  double GetStock(double item) override;
  StockParams GetStockParams(double item) override;
  double GetScheduledReceipts(double item, TDateTime from, TDateTime to) override;

 private:
  std::string FindBOMId(const std::string& item);
  std::vector<TreeRow> ReadTree(const std::string& bill);
  void OpenForItem(TXDS& query, double item);
  void TraceDate(std::string_view label, TDateTime date) const;

  TDBManager& dbm_;
  TGeneralFunctions& gf_;
  std::unique_ptr<TXDS> bill_, tree_, receipts_, stock_, stock_params_;
  /// By item and by bill.
  std::map<std::string, std::string> bills_;
  std::map<std::string, std::vector<TreeRow>> trees_;
};

}  // namespace rvx
