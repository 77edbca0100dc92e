// posttotable: writes the variables into the row of each table that its search fields find.

#include <fmt/core.h>

#include "data/connection.h"
#include "data/db_manager.h"
#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "foundation/session.h"
#include "foundation/sql_text.h"
#include "platform/numbers.h"
#include "platform/sql/sql_literal.h"
#include "provider/provider.h"

namespace rvx {
namespace {

/// The search for one table's row, by the values that its search fields have as variables.
class RowSearch {
 public:
  RowSearch(TEVAL& eval, const std::string& table, const StringList& fields) : eval_(eval), table_(table) {
    StringList tests;
    for (const std::string& field : fields) {
      const std::string value = eval.GetVarValue(field);
      keys_.push_back({field, value, eval.LastVarType});
      tests.push_back(fmt::format("{} = :v{}", UpperCase(field), keys_.size()));
    }
    query_ = Select(tests.empty() ? NoRow() : Join(tests, " AND "));
    for (int i = 0; Key & key : keys_) {
      key.is_date = key.type == "d" && IsDateColumn(key.field);
      query_->AssignParam(i++, key.value, key.is_date ? "d" : "c");
    }
    query_->open();
  }

  bool found() const { return !query_->CDS->IsEmpty(); }
  const std::vector<TField>& columns() const { return query_->CDS->Fields(); }

  /// The same condition with literals in place of the parameters.
  std::string Condition() const {
    StringList tests;
    for (const Key& key : keys_) tests.push_back(UpperCase(key.field) + " = " + LiteralOf(key));
    return tests.empty() ? NoRow() : Join(tests, " AND ");
  }

 private:
  struct Key {
    std::string field, value, type;
    bool is_date = false;
  };

  std::string NoRow() const { return table_ + "ID = 0"; }

  std::unique_ptr<TXDS> Select(std::string_view condition) const {
    auto query = BufferedQuery(eval_, fmt::format("SELECT * FROM {} WHERE {}", UpperCase(table_), condition));
    query->SetName(table_);
    return query;
  }

  /// Databases read a date that is bound as text in an order of their own, so date columns must be known beforehand.
  bool IsDateColumn(const std::string& field) const {
    const auto empty = Select("1=2");
    empty->open();
    return GetDataType(empty->CDS->FieldByName(field).DataType) == "Date";
  }

  std::string LiteralOf(const Key& key) const {
    const std::string& kind = query_->Connection->DbType;
    if (key.is_date) return eval_.gf.DateLiteral(kind, eval_.gf.strtodtz(key.value));
    // Against a text column, MySQL would take the bare number 0 for every text that starts with a letter.
    const bool is_number = key.type == "n" && TryStrToFloat(key.value, InvariantFormatSettings()) &&
                           GetDataType(query_->CDS->FieldByName(key.field).DataType) == "Numeric";
    return is_number ? key.value : SqlLiteral(kind, key.value);
  }

  TEVAL& eval_;
  std::string table_;
  std::vector<Key> keys_;
  std::unique_ptr<TXDS> query_;
};

bool StartsAtZero(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftLargeint || type == ftFloat;
}

bool IsVariable(TEVAL& eval, std::string_view name) {
  eval.GetVarValue(name);
  return !eval.LastVarType.empty();
}

/// What a new row gets in the columns that no variable fills.
void SubmitDefaults(TEVAL& eval, TXDS& row, const std::string& table, const std::vector<TField>& columns) {
  const std::string id_column = table + "id";
  for (const TField& column : columns) {
    if (StartsAtZero(column.DataType) && !SameText(column.FieldName, id_column) &&
        !IsVariable(eval, column.FieldName)) {
      row.Submit(column.FieldName, "0", "n");
    }
  }
  TDBManager& dbm = eval.provider().dbm;
  const double id = dbm.Gen_id(dbm.Connection);
  if (!IsVariable(eval, id_column)) row.Submit(id_column, FloatToStr(id), "n");
}

/// Answers whether any column has a variable.
bool SubmitVariables(TEVAL& eval, TXDS& row, const std::vector<TField>& columns) {
  bool any = false;
  for (const TField& column : columns) {
    const std::string value = eval.GetVarValue(column.FieldName);
    const std::string& type = eval.LastVarType;
    if (type.empty()) continue;
    row.Submit(column.FieldName, type == "n" ? eval.gf.RemoveCommas(value) : value, type == "d" ? "d" : "c");
    any = true;
  }
  return any;
}

void PostRecord(TEVAL& eval, const std::string& table, const StringList& search_fields, bool may_append) {
  const RowSearch search(eval, table, search_fields);
  if (!search.found() && !may_append) return;
  const auto row = BufferedQuery(eval, "");
  if (search.found()) {
    row->Edit(table, search.Condition());
  } else {
    row->Append(table);
    eval.Trace("   Append Table : ", table);
    SubmitDefaults(eval, *row, table, search.columns());
  }
  if (SubmitVariables(eval, *row, search.columns()) || !search.found()) row->Post();
}

}  // namespace

void TEVAL::PosttoTable(std::string_view tables, std::string_view searchfields, std::string_view noappend) {
  Trace("   PosttoTable Table Name : ", tables);
  Trace("   PosttoTable SearchFields : ", searchfields);
  Trace("   PosttoTable NoAppendStr : ", noappend);
  const std::string list = LowerCase(TrimView(tables));
  RegisterVar(list + "_id", 'c', searchfields);

  const StringList names = ListItems(list);
  for (const std::string& table : names) CopyRecordIds.try_emplace(table, ListItems(GetVarValue(table + "_ID")));
  for (std::size_t i = 0; i < names.size(); ++i) {
    PostRecord(*this, names[i], CopyRecordIds[names[i]], i >= noappend.size() || noappend[i] != 'T');
  }
}

std::string builtin::PostToTable(const FunctionCall& call) {
  call.eval.PosttoTable(call.Text(0), call.Text(1), call.Text(2));
  return "";
}

}  // namespace rvx
