// domrp starts a planning run, and verifytree checks an account tree.

#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "planning/mrp_run.h"

namespace rvx {
namespace {

/// The date that the script gave, or else the demand table's "fdate" (earliest) or "tdate" (latest).
TDateTime DateOrDefault(const TEVAL& eval, std::string_view given, std::string_view default_column) {
  if (!IsBlank(given)) return StrToDateTime(given);
  const auto range = BufferedQuery(eval, "select min(demanddate) fdate,max(demanddate) tdate from demand");
  range->SetName("aa");
  range->open();
  return StrToDateTime(range->CDS->FieldByName(default_column).AsString());
}

}  // namespace

void TEVAL::DoMRP(std::string_view sdate, std::string_view edate) const {
  TMRPRun run(provider());
  run.StartDate = DateOrDefault(*this, sdate, "fdate");
  run.EndDate = DateOrDefault(*this, edate, "tdate");
  run.SetProgress = SetProgress;
  try {
    run.RunMRP();
  } catch (const Exception& failure) {
    LogError("DoMRP", failure.what());
  }
}

std::string TEVAL::VerifyTree(std::string_view p) const {
  Trace("   >> Executing verifytree");
  const auto count = [this, tree = std::string(p) + "tree"](std::string_view sql) {
    const auto query = BufferedQuery(*this, ReplaceAll(sql, "{}", tree));
    query->SetName("t1");
    query->open();
    return query->CDS->IsEmpty() ? 0 : query->CDS->Fields().front().AsInteger();
  };
  const auto differ = [&](std::string_view first, std::string_view second) {
    const int expected = count(first);
    return count(second) != expected;
  };

  if (differ("select count(*) MCount from master",
             "select count(*) TMCount from master m,{} t where m.masterid=t.recordid")) {
    return "mismatch in account count";
  }
  if (differ("select count(*) GCount from acgpmaster",
             "select count(*) TGCount from acgpmaster a,{} t where a.acgpmasterid=t.recordid")) {
    return "mismatch in group count";
  }
  if (count("select count(*) cnt from {} where transid is null") > 0) return "transid is improper in tree";
  if (differ("select sum(treelevel-1) cnt from {}", "select count(*) cnt from {}link")) return "Treelink is not proper";
  return "";
}

std::string builtin::DoMRP(const FunctionCall& call) {
  call.eval.DoMRP(call.Text(0), call.Text(1));
  return "";
}

std::string builtin::VerifyTree(const FunctionCall& call) { return call.eval.VerifyTree(call.Text(0)); }

}  // namespace rvx
