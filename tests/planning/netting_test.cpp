#include "planning/netting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "planning/explosion.h"

namespace rvx {
namespace {

/// Every item has the same stock, parameters and receipts.
struct UniformInventory : Inventory {
  double GetStock(double) override { return stock; }
  StockParams GetStockParams(double) override { return params; }
  double GetScheduledReceipts(double, TDateTime from, TDateTime to) override {
    double sum = 0;
    for (const auto& [date, quantity] : receipts) sum += date > from && date <= to ? quantity : 0;
    return sum;
  }

  double stock = 0;
  StockParams params;
  std::map<TDateTime, double> receipts;
};

TEST(Netting, PlansTwoDemandsOfTen) {
  const struct {
    const char* what;
    double stock;
    StockParams params;
    double receipt;
    std::vector<double> planned_and_available;
  } cases[] = {
      {"stock is carried forward", 25, {}, 0, {0, 25, 0, 15}},
      {"the rest of a batch is too", 3, {.batch_size = 5}, 0, {10, 3, 10, 3}},
      {"safety stock is built once", 0, {.safety_stock = 5}, 0, {15, 0, 10, 5}},
      {"a receipt between the two counts", 0, {}, 10, {10, 0, 0, 10}},
  };
  for (const auto& c : cases) {
    UniformInventory inventory;
    inventory.stock = c.stock;
    inventory.params = c.params;
    inventory.receipts = {{110, c.receipt}};
    std::vector<TMRec> plan = {{.Recid = 1, .ReqDate = 101, .DemandQty = 10},
                               {.Recid = 2, .ReqDate = 120, .DemandQty = 10}};
    NetRequirements(plan, inventory);
    PlanLowerLevels(plan);
    EXPECT_EQ((std::vector{plan[0].FinalQty, plan[0].AvlQty, plan[1].FinalQty, plan[1].AvlQty}),
              c.planned_and_available)
        << c.what;
  }
  EXPECT_DOUBLE_EQ(RoundUpToBatch(0.07, 0.01), 0.07);
}

/// The second netting at its plainest: every requirement nets all later rows of its item at once.
void PlanEagerly(std::vector<TMRec>& plan) {
  double parent = 0;
  for (int id = 1; id <= static_cast<int>(plan.size()); ++id) {
    const auto first = std::ranges::find(plan, id, &TMRec::Recid);
    if (first->Level > 1) first->DemandQty = parent * first->BomQty;
    for (auto row = first; row != plan.end() && row->ItemId == first->ItemId; ++row) {
      if (row != first) row->AvlQty = row[-1].AvlQty + row[-1].FinalQty - row[-1].DemandQty + row->Receipts;
      row->FinalQty = RoundUpToBatch(std::max(row->DemandQty + row->Safe - row->AvlQty, 0.0), row->LSize);
    }
    parent = first->FinalQty;
  }
}

TEST(Netting, PuttingOffLaterRowsChangesNoResult) {
  std::mt19937 random(7);
  const auto up_to = [&](unsigned most) { return static_cast<double>(random() % most + 1); };
  UniformInventory inventory;
  inventory.stock = 40;
  inventory.params = {.safety_stock = 3, .batch_size = 7};
  inventory.receipts = {{105, 20}, {120, 50}};
  std::vector<TMRec> plan;
  for (int id = 1; id <= 300; ++id)
    plan.push_back({id, up_to(4), 100 + up_to(30), (id - 1) % 3 + 1, up_to(3), up_to(20)});
  NetRequirements(plan, inventory);

  std::vector<TMRec> expected = plan;
  PlanEagerly(expected);
  PlanLowerLevels(plan);
  for (const auto quantity : {&TMRec::FinalQty, &TMRec::AvlQty, &TMRec::DemandQty}) {
    EXPECT_TRUE(std::ranges::equal(plan, expected, {}, quantity, quantity));
  }
}

TEST(Explosion, RefusesARowWithoutAParent) {
  for (const int level : {1, 0, 3}) {
    Explosion explosion(10, 100);
    explosion.Next({});
    EXPECT_THROW(explosion.Next({.level = level}), EImproperTree) << level;
  }
}

}  // namespace
}  // namespace rvx
