#include "planning/netting.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "planning/explosion.h"

namespace rvx {
namespace {

/// The records of each item, of records ordered by item.
std::vector<std::span<TMRec>> ByItem(std::vector<TMRec>& records) {
  std::vector<std::span<TMRec>> items;
  for (auto first = records.begin(); first != records.end();) {
    const auto end = std::find_if(first, records.end(), [&](const TMRec& r) { return r.ItemId != first->ItemId; });
    items.emplace_back(first, end);
    first = end;
  }
  return items;
}

void NetItem(std::span<TMRec> records, Inventory& inventory) {
  const double item = records.front().ItemId;
  double available = inventory.GetStock(item);
  const StockParams params = inventory.GetStockParams(item);
  TDateTime previous = EncodeDate(1900, 1, 1);
  for (TMRec& record : records) {
    record.Safe = params.safety_stock;
    record.LSize = params.batch_size;
    if (record.ReqDate != previous) record.Receipts = inventory.GetScheduledReceipts(item, previous, record.ReqDate);
    previous = record.ReqDate;
    record.AvlQty = available + record.Receipts;
    record.FinalQty = std::max(record.DemandQty - record.AvlQty, 0.0);
    available = record.AvlQty + RoundUpToBatch(record.FinalQty, record.LSize) - record.DemandQty;
  }
}

/// The records of one item in date order. A changed requirement changes every later record, but those are netted
/// again only when one of them is asked for, which keeps a long plan from taking quadratic time.
class ItemLedger {
 public:
  explicit ItemLedger(std::span<TMRec> records) : records_(records), current_(records.size()) {}

  /// Answers the quantity to plan.
  double ApplyRequirement(TMRec& record, double requirement) {
    const std::size_t index = &record - records_.data();
    record.DemandQty = requirement;
    NetUpTo(index + 1);
    Net(record);
    current_ = index + 1;
    return record.FinalQty;
  }

  void Finish() { NetUpTo(records_.size()); }

 private:
  static void Net(TMRec& record) {
    record.FinalQty = RoundUpToBatch(std::max(record.DemandQty + record.Safe - record.AvlQty, 0.0), record.LSize);
  }

  void NetUpTo(std::size_t count) {
    for (; current_ < count; ++current_) {
      const TMRec& before = records_[current_ - 1];
      TMRec& record = records_[current_];
      record.AvlQty = before.AvlQty + before.FinalQty - before.DemandQty + record.Receipts;
      Net(record);
    }
  }

  std::span<TMRec> records_;
  /// How many of the first records are up to date; at least one.
  std::size_t current_;
};

}  // namespace

double RoundUpToBatch(double quantity, double batch) {
  // Binary fractions must not cost a whole batch: 0.07 / 0.01 is a little over 7.
  constexpr double kNoise = 1e-9;
  return batch == 0 ? quantity : std::ceil(quantity / batch - kNoise) * batch;
}

void NetRequirements(std::vector<TMRec>& records, Inventory& inventory) {
  std::ranges::sort(records, {}, [](const TMRec& r) { return std::tuple(r.ItemId, r.ReqDate, r.Recid); });
  for (const std::span<TMRec> item : ByItem(records)) NetItem(item, inventory);
}

void PlanLowerLevels(std::vector<TMRec>& records) {
  struct Step {
    TMRec* record;
    std::size_t ledger;
  };
  std::vector<ItemLedger> ledgers;
  std::vector<Step> steps;
  for (const std::span<TMRec> item : ByItem(records)) {
    for (TMRec& record : item) steps.push_back({&record, ledgers.size()});
    ledgers.emplace_back(item);
  }
  std::ranges::sort(steps, {}, [](const Step& step) { return step.record->Recid; });

  LevelStack<double> planned;
  for (const auto& [record, ledger] : steps) {
    if (record->Level <= 1) {
      planned.Reset(ledgers[ledger].ApplyRequirement(*record, record->DemandQty));
    } else {
      const double requirement = planned.ParentOf(record->Level) * record->BomQty;
      planned.Put(record->Level, ledgers[ledger].ApplyRequirement(*record, requirement));
    }
  }
  for (ItemLedger& ledger : ledgers) ledger.Finish();
}

}  // namespace rvx
