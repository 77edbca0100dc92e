#include "planning/mrp_run.h"

#include <algorithm>

#include "planning/explosion.h"
#include "planning/netting.h"
#include "planning/plan_inputs.h"
#include "planning/plan_table.h"
#include "platform/desktop.h"
#include "provider/provider.h"

namespace rvx {
namespace {

void ExplodeDemands(const std::vector<Demand>& demands, PlanInputs& inputs, PlanTable& table) {
  try {
    for (const Demand& demand : demands) {
      Explosion explosion(demand.quantity, demand.date);
      for (const TreeRow& row : inputs.OpenBOMTree(demand)) table.AppendMRPRow(row, explosion.Next(row.node));
    }
  } catch (const EImproperTree& failure) {
    CurrentDialogs().ShowMessage(failure.what());
    throw;
  }
}

}  // namespace

void TMRPRun::RunMRP() {
  PlanInputs inputs(qrn);
  const std::vector<Demand> demands = inputs.OpenDemand(StartDate, EndDate);
  PlanTable table(qrn.dbm);
  table.Clear();
  ExplodeDemands(demands, inputs, table);

  std::vector<TMRec> records = table.ReadRecords();
  NetRequirements(records, inputs);
  PlanLowerLevels(records);
  std::ranges::sort(records, {}, &TMRec::Recid);
  table.WriteResults(records);
}

}  // namespace rvx
