#include "planning/plan_table.h"

#include "data/all_or_nothing.h"
#include "data/dataset.h"
#include "data/db_manager.h"
#include "foundation/session.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

/// Databases read a number that is sent as text with a decimal point, whatever our regional settings.
std::string NumberText(double value) { return FloatToStr(value, InvariantFormatSettings()); }

}  // namespace

PlanTable::PlanTable(TDBManager& dbm) : dbm_(dbm), table_(dbm.GetXDS()) {}

PlanTable::~PlanTable() = default;

void PlanTable::Clear() {
  dbm_.gf->DoDebug.Msg(">>Firing Sql - Delete from MRPTABLE");
  dbm_.BufferedQuery("Delete from MRPTABLE")->execsql();
  next_id_ = 1;
}

void PlanTable::AppendMRPRow(const TreeRow& row, const Requirement& requirement) {
  if (dbm_.gf->DoDebug.Active()) Trace(row, requirement);
  table_->Append("MRPTABLE");
  table_->Submit("mrptableid", std::to_string(next_id_++), "c");
  table_->Submit("itemid", row.item, "c");
  table_->Submit("bomqty", NumberText(row.node.bom_quantity), "c");
  table_->Submit("bomtreeid", row.tree_id, "c");
  table_->Submit("finalqty", "0", "c");
  table_->Submit("reqdate", DateTimeToStr(requirement.required), "d");
  table_->Submit("plandate", DateTimeToStr(requirement.planned), "d");
  table_->Submit("Demandqty", NumberText(requirement.quantity), "c");
  table_->Submit("mlevel", std::to_string(row.node.level), "c");
  table_->Post();
}

void PlanTable::Trace(const TreeRow& row, const Requirement& requirement) const {
  TDoDebug& trace = dbm_.gf->DoDebug;
  trace.Msg(">>Posting To MRP Table");
  trace.Msg(row.item);
  trace.Msg("BOM Qty" + FloatToStr(row.node.bom_quantity));
  trace.Msg("Reqdate - " + DateTimeToStr(requirement.required));
  trace.Msg("Plandate - " + DateTimeToStr(requirement.planned));
  trace.Msg("DemanQty - " + FloatToStr(requirement.quantity));
  trace.Msg("Mlevel - " + std::to_string(row.node.level));
}

std::vector<TMRec> PlanTable::ReadRecords() {
  const auto query = dbm_.BufferedQuery("Select * from MRPTABLE order by ITEMID, REQDATE");
  query->open();
  std::vector<TMRec> records;
  for (TClientDataSet& rows = *query->CDS; !rows.Eof(); rows.Next()) {
    records.push_back({.Recid = rows.FieldByName("mrptableid").AsInteger(),
                       .ItemId = rows.FieldByName("itemid").AsFloat(),
                       .ReqDate = rows.FieldByName("reqdate").AsDateTime(),
                       .Level = rows.FieldByName("mlevel").AsInteger(),
                       .BomQty = rows.FieldByName("bomqty").AsFloat(),
                       .DemandQty = rows.FieldByName("demandqty").AsFloat()});
  }
  return records;
}

void PlanTable::WriteResults(const std::vector<TMRec>& records) {
  AllOrNothing unit(dbm_);
  for (const TMRec& record : records) {
    table_->Edit("MRPTABLE", "mrptableid=" + std::to_string(record.Recid));
    table_->Submit("finalqty", NumberText(record.FinalQty), "c");
    table_->Submit("avlqty", NumberText(record.AvlQty), "c");
    table_->Submit("actualqty", NumberText(record.DemandQty), "c");
    table_->Post();
  }
  unit.Commit();
}

}  // namespace rvx
