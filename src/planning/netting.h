#pragma once

#include <vector>

#include "platform/date_time.h"

namespace rvx {

/// One row of the plan.
struct TMRec {
  /// Counts in explosion order.
  int Recid = 0;
  double ItemId = 0;
  TDateTime ReqDate = 0;
  int Level = 1;
  double BomQty = 0;
  /// The requirement: gross at first, and in the end what the parent's planned quantity asks for.
  double DemandQty = 0;

  /// Safety stock and batch size.
  double Safe = 0;
  double LSize = 0;
  /// What arrives after the item's previous row and up to this one.
  double Receipts = 0;
  /// What is at hand before this row, its receipts included.
  double AvlQty = 0;
  /// What must be made or bought.
  double FinalQty = 0;
};

struct StockParams {
  double safety_stock = 0;
  double batch_size = 0;
};

/// What the netting must know of an item.
class Inventory {
 public:
  virtual ~Inventory() = default;
  virtual double GetStock(double item) = 0;
  virtual StockParams GetStockParams(double item) = 0;
  /// What arrives after `from` and up to `to`.
  virtual double GetScheduledReceipts(double item, TDateTime from, TDateTime to) = 0;
};

/// The smallest whole number of batches that covers `quantity`; with a batch size of 0, the quantity itself.
double RoundUpToBatch(double quantity, double batch);

/// The first netting: orders the records by item and date, and sets each item's gross requirements against its
/// stock and receipts.
void NetRequirements(std::vector<TMRec>& records, Inventory& inventory);

/// The second netting, of records as the first left them: in explosion order, each component's requirement follows
/// its parent's planned quantity, and safety stock counts. Throws EImproperTree.
void PlanLowerLevels(std::vector<TMRec>& records);

}  // namespace rvx
