// bulkexecute: runs the statements that a query lists.

#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "foundation/session.h"
#include "platform/desktop.h"

namespace rvx {
namespace {

/// The columns of a row of the list. Only the first must be there.
enum Column : std::size_t { kStatement, kParameterTypes, kMessage };

std::string TextOf(const std::vector<TField>& row, Column column) {
  return column < row.size() ? row[column].AsString() : "";
}

void BindListed(TEVAL& eval, TXDS& statement, const std::string& types) {
  std::size_t position = 0;
  for (const std::string& name : statement.CDS->Params().Names()) {
    const std::string value = eval.GetVarValue(name);
    statement.AssignParam(static_cast<int>(position), value, position < types.size() ? types.substr(position, 1) : "c");
    eval.Trace("   ", name, "=", value);
    ++position;
  }
}

void RunListed(TEVAL& eval, const std::vector<TField>& row) {
  const std::string sql = TextOf(row, kStatement);
  if (IsBlank(sql)) return;
  if (eval.OnDisplayMessage) eval.OnDisplayMessage("Executing " + sql, "f");
  eval.Trace("   Executing ", sql);
  if (eval.OnDisplayMessage && row.size() == kMessage + 1) eval.OnDisplayMessage(TextOf(row, kMessage), "f");

  const auto statement = BufferedQuery(eval, sql);
  BindListed(eval, *statement, LowerCase(TextOf(row, kParameterTypes)));
  RunStatement(eval, *statement);
}

std::string RunList(TEVAL& eval, TClientDataSet& rows) {
  try {
    for (; !rows.Eof(); rows.Next()) RunListed(eval, rows.Fields());
    return "";
  } catch (const Exception& failure) {
    eval.LogError("BulkExecute", failure.what());
    if (eval.OnDisplayMessage) {
      eval.OnDisplayMessage(rows.Fields().size() > kMessage ? TextOf(rows.Fields(), kMessage) : failure.what(), "f");
    } else {
      eval.Trace("   Result Error ", failure.what());
    }
    return failure.what();
  }
}

}  // namespace

std::string TEVAL::BulkExecute(std::string_view s) {
  Trace("   >>Executing BulkExecute");
  const auto list = BufferedQuery(*this, s);
  BindVariables(*this, *list);
  Trace("   Executing query ", s);
  if (!gf.RemoteLogin) Trace("   Executing query in server : ", s);
  try {
    list->open();
  } catch (const Exception& failure) {
    return ReportFailure(*this, "BulkExecute", failure);
  }
  return RunList(*this, *list->CDS);
}

std::string builtin::BulkExecute(const FunctionCall& call) {
  std::string failure = call.eval.BulkExecute(call.Text(0));
  if (failure.empty()) return failure;
  if (call.eval.gf.IsService) throw Exception(failure);
  CurrentDialogs().ShowMessage(failure);
  return failure;
}

}  // namespace rvx
