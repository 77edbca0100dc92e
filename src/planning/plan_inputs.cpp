#include "planning/plan_inputs.h"

#include <algorithm>

#include "data/connection.h"
#include "data/dataset.h"
#include "data/db_manager.h"
#include "foundation/session.h"
#include "platform/desktop.h"
#include "platform/numbers.h"
#include "provider/provider.h"

namespace rvx {
namespace {

double NumberAt(const TXDS& query, std::size_t column) {
  const std::vector<TField>& fields = query.CDS->Fields();
  if (column >= fields.size()) throw Exception("Too few columns in the result of " + query.CDS->CommandText());
  return fields[column].AsFloat();
}

}  // namespace

PlanInputs::PlanInputs(TQrProvider& provider) : dbm_(provider.dbm), gf_(*dbm_.gf) {
  const XmlNode mrp = provider.GetBOMXML().Root().Child("mrp");
  if (!mrp) CurrentDialogs().ShowMessage("<mrp> tag is not found");
  const auto configured = [&](std::string_view element, const char* standard) {
    const XmlNode statement = mrp.Child(element);
    return dbm_.BufferedQuery(mrp && !statement ? standard : statement.Text());
  };
  bill_ = dbm_.BufferedQuery("Select Bomid from BOMMaster where itemid = :i");
  tree_ = configured("getbom", "Select * from BOMTree where BOMId = :BOMID order by mtreeid");
  receipts_ = configured(
      "getschrec", "Select Nvl(Sum(RecQty-IssQty),0) FROM SCHREC WHERE Itemid = :i and RecDate > :s and RecDate <= :e");
  stock_ = configured(
      "getstock", "Select nvl(sum(decode(plusorminus, 'p', qty, 0-qty)), 0) sumqty from stockvalue where sitemid = :i");
  stock_params_ = configured("getstockparams", "Select SafetyStock, LotSize from itemmaster where itemmasterid = :i");
}

PlanInputs::~PlanInputs() = default;

std::vector<Demand> PlanInputs::OpenDemand(TDateTime start, TDateTime end) {
  TraceDate("st - ", start);
  TraceDate("ed - ", end);
  const auto query = dbm_.BufferedQuery("Select * from Demand where DemandDate between :st and :ed and demandqty > 0");
  query->AssignParam(0, DateTimeToStr(start), "d");
  query->AssignParam(1, DateTimeToStr(end), "d");
  query->open();

  std::vector<Demand> demands;
  for (TClientDataSet& rows = *query->CDS; !rows.Eof(); rows.Next()) {
    const TField* bill = rows.FindField("bomid");
    demands.push_back({.item = bill != nullptr ? "" : rows.FieldByName("itemid").AsString(),
                       .bill = bill != nullptr ? std::optional(bill->AsString()) : std::nullopt,
                       .quantity = rows.FieldByName("demandqty").AsFloat(),
                       .date = rows.FieldByName("demanddate").AsDateTime()});
  }
  return demands;
}

std::string PlanInputs::FindBOMId(const std::string& item) {
  gf_.DoDebug.Msg("i - " + item);
  if (const auto known = bills_.find(item); known != bills_.end()) return known->second;
  bill_->AssignParam(0, item, "n");
  bill_->open();
  return bills_[item] = bill_->CDS->Fields().front().AsString();
}

const std::vector<TreeRow>& PlanInputs::OpenBOMTree(const Demand& demand) {
  const std::string bill = demand.bill ? *demand.bill : FindBOMId(demand.item);
  gf_.DoDebug.Msg("bomid - " + bill);
  gf_.DoDebug.Msg("connectno - " + std::to_string(gf_.SesCount));
  if (!trees_.contains(bill)) trees_.emplace(bill, ReadTree(bill));
  return trees_.at(bill);
}

std::vector<TreeRow> PlanInputs::ReadTree(const std::string& bill) {
  TClientDataSet& rows = *tree_->CDS;
  TParam& bill_param = rows.Params().ParamByName("bomid");
  // PostgreSQL would refuse to compare a numeric id with an empty text.
  if (bill.empty()) return {};
  bill_param.SetAsString(bill);
  if (rows.Params().Count() > 1) rows.Params().ParamByName("connectno").SetAsString(std::to_string(gf_.SesCount));
  tree_->open();

  std::vector<TreeRow> tree;
  for (; !rows.Eof(); rows.Next()) {
    const TreeNode node{.level = rows.FieldByName("mlevel").AsInteger(),
                        .bom_quantity = rows.FieldByName("bomqty").AsFloat(),
                        .lead_days = rows.FieldByName("leadtime").AsInteger()};
    tree.push_back({node, rows.FieldByName("itemid").AsString(), rows.FieldByName("bomtreeid").AsString()});
  }
  return tree;
}

void PlanInputs::OpenForItem(TXDS& query, double item) {
  gf_.DoDebug.Msg("itemid - " + FloatToStr(item));
  // A configured statement calls its parameter "itemid"; the default ones have just one, of another name.
  TParams& params = query.CDS->Params();
  const bool named = std::ranges::any_of(params.Names(), [](const auto& name) { return SameText(name, "itemid"); });
  (named ? params.ParamByName("itemid") : params[0]).SetAsString(FloatToStr(item));
  query.open();
}

double PlanInputs::GetStock(double item) {
  OpenForItem(*stock_, item);
  return NumberAt(*stock_, 0);
}

StockParams PlanInputs::GetStockParams(double item) {
  OpenForItem(*stock_params_, item);
  return {NumberAt(*stock_params_, 0), NumberAt(*stock_params_, 1)};
}

double PlanInputs::GetScheduledReceipts(double item, TDateTime from, TDateTime to) {
  gf_.DoDebug.Msg("itemid - " + FloatToStr(item));
  TraceDate("s - ", from);
  TraceDate("e - ", to);
  receipts_->AssignParam(0, FloatToStr(item), "c");
  receipts_->AssignParam(1, DateTimeToStr(from), "d");
  receipts_->AssignParam(2, DateTimeToStr(to), "d");
  receipts_->open();
  return NumberAt(*receipts_, 0);
}

void PlanInputs::TraceDate(std::string_view label, TDateTime date) const {
  if (gf_.DoDebug.Active()) gf_.DoDebug.Msg(std::string(label) + gf_.DateLiteral(dbm_.Connection->DbType, date));
}

}  // namespace rvx
