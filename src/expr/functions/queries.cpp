// Named queries, and the functions that read a query into a text or into variables.

#include <algorithm>

#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "foundation/query_locate.h"
#include "foundation/session.h"
#include "foundation/sql_text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr const char* kUnusableQuery = "Unable to Evaluate an expression : SQLGet";

/// The type of the variable that a column fills; none for a picture.
std::optional<char> VariableTypeOf(const TField& column) {
  const std::string kind = GetDataType(column.DataType);
  if (kind == "Image") return std::nullopt;
  return kind == "Numeric" ? 'n' : kind == "Date" ? 'd' : 'c';
}

void RememberColumn(TEVAL& eval, const std::string& name, char type, const std::string& value) {
  const auto known = std::ranges::find_if(eval.MemVarList, [&](const std::string& n) { return SameText(n, name); });
  const std::size_t index = known - eval.MemVarList.begin();
  if (known == eval.MemVarList.end()) eval.MemVarList.push_back(name);
  eval.MemValList.resize(eval.MemVarList.size());
  eval.MemTypeStr.resize(eval.MemVarList.size());
  eval.MemValList[index] = value;
  eval.MemTypeStr[index] = type;
}

void RegisterColumns(TEVAL& eval, const MemoryTable& row) {
  for (const TField& column : row.Fields()) {
    const std::optional<char> type = VariableTypeOf(column);
    if (!type) continue;
    eval.RegisterVar(column.FieldName, *type, column.AsString());
    RememberColumn(eval, column.FieldName, *type, column.AsString());
  }
}

void RegisterDescribedVariable(TEVAL& eval, const MemoryTable& row) {
  const TField* name = row.FindField("varname");
  const TField* value = row.FindField("varvalue");
  const TField* type = row.FindField("vartype");
  if (name == nullptr || value == nullptr || type == nullptr) return;
  const std::string letters = type->AsString();
  eval.RegisterVar(name->AsString(), letters.empty() ? 'c' : letters.front(), value->AsString());
}

}  // namespace

TXDS* TEVAL::FindQuery(std::string_view SQLName) const {
  const auto found = QueryList.find(SQLName);
  return found == QueryList.end() ? nullptr : found->second.get();
}

void TEVAL::FireSQL(std::string_view SQLName, std::string_view SqlText) {
  SqlText = TrimView(SqlText);
  const std::shared_ptr<TXDS> query = BufferedQuery(*this, SqlText);
  query->SetName("Expr_" + std::string(SQLName));
  const bool is_select = StartsWithText(SqlText, "select");
  // Listed before it runs, so that a failure cannot leave the rows of the previous query under this name.
  if (is_select) QueryList[std::string(SQLName)] = query;
  ReplaceParams(*query);
  if (is_select) {
    query->open();
  } else {
    RunStatement(*this, *query);
  }
}

void TEVAL::SQLGet(std::string_view SQLName, std::string_view FieldName, std::string& ResultStr) const {
  const TXDS* query = FindQuery(SQLName);
  if (query == nullptr) return;
  const TField* column = query->CDS->FindField(FieldName);
  if (column == nullptr) throw Exception(kUnusableQuery);
  ResultStr = column->AsString();
}

void TEVAL::DoFindRecord(std::string_view SQLName, std::string_view SearchField, std::string_view SearchValue,
                         std::string& Found) const {
  const TXDS* query = FindQuery(SQLName);
  if (query == nullptr) return;
  TClientDataSet& rows = *query->CDS;
  const TField* column = rows.FindField(SearchField);
  if (column == nullptr) throw Exception(kUnusableQuery + std::string(SearchField));
  const bool by_number = column->DataType == ftInteger || column->DataType == ftFloat;
  const bool found =
      by_number ? QueryLocate(rows, SearchField, StrToFloat(SearchValue)) : rows.Locate(SearchField, SearchValue);
  Found = found ? "T" : "F";
}

std::string TEVAL::GetDelimitedStr(std::string_view SqlText, std::string_view FieldName, std::string_view Delimiter) {
  if (!StartsWithText(SqlText, "select ")) return "";
  const auto query = BufferedQuery(*this, ReplaceBraces(SqlText));
  query->SetName("Q__Delimited");
  TClientDataSet& rows = *query->CDS;
  for (int i = 0; i < rows.Params().Count(); ++i) query->AssignParam(i, GetVarValue(rows.Params()[i].Name), "c");
  query->open();

  const TField* column = rows.FindField(FieldName);
  StringList values;
  for (; column != nullptr && !rows.Eof(); rows.Next()) values.push_back(column->AsString());
  return Join(values, Delimiter.empty() ? "," : Delimiter);
}

void TEVAL::SQLRegVar(std::string_view SQLText, std::string_view Direct) {
  if (qrn == nullptr) return;
  const auto query = BufferedQuery(*this, SQLText);
  ReplaceParams(*query);
  query->open();
  const auto register_row = IsTrueFlag(Direct) ? RegisterColumns : RegisterDescribedVariable;
  for (TClientDataSet& rows = *query->CDS; !rows.Eof(); rows.Next()) register_row(*this, rows);
}

namespace builtin {

std::string FireSQL(const FunctionCall& call) {
  if (call.eval.OnFireSQL) {
    call.eval.OnFireSQL(call.Text(0), call.Text(1));
  } else {
    call.eval.FireSQL(call.Text(0), call.Text(1));
  }
  return "";
}

std::string SQLGet(const FunctionCall& call) {
  std::string value;
  if (call.eval.OnSQLGet) {
    call.eval.OnSQLGet(call.Text(0), call.Text(1), value);
  } else {
    call.eval.SQLGet(call.Text(0), call.Text(1), value);
  }
  return value;
}

std::string FindRecord(const FunctionCall& call) {
  std::string found;
  if (call.eval.OnFindRecord) {
    call.eval.OnFindRecord(call.Text(0), call.Text(1), call.Text(2), found);
  } else {
    call.eval.DoFindRecord(call.Text(0), call.Text(1), call.Text(2), found);
  }
  return found;
}

std::string GetDelimitedStr(const FunctionCall& call) {
  return call.eval.GetDelimitedStr(call.Text(0), call.Text(1), call.Text(2));
}

std::string SQLRegVar(const FunctionCall& call) {
  call.eval.SQLRegVar(call.Text(0), call.Text(1));
  return "";
}

}  // namespace builtin
}  // namespace rvx
