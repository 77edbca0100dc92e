// constructtable: makes a table match a list of fields.

#include <fmt/core.h>

#include <algorithm>

#include "data/connection.h"
#include "data/db_manager.h"
#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "foundation/session.h"
#include "foundation/sql_text.h"
#include "platform/desktop.h"
#include "provider/provider.h"

namespace rvx {
namespace {

/// From this width on, a text is stored as a long text.
constexpr int kLongTextWidth = 255;

struct ColumnTypes {
  std::string_view kind, text, date, long_text, image;
};

constexpr ColumnTypes kOtherKinds = {"", " Varchar2", "  DATE", " CLOB ", " BLOB "};
constexpr ColumnTypes kColumnTypes[] = {
    {"access", " Text", "  DATE", " Memo ", " Memo "},
    {"ms sql", " Varchar", "  DATETIME", " varchar(max) ", " varbinary(max) "},
    {"mysql", " Varchar", "  DATETIME", " Text ", " Blob "},
    {"postgre", " Varchar", "  DATE", " Text ", " bytea "},
};

const ColumnTypes& TypesOf(const TEVAL& eval) {
  const std::string& kind = eval.gf.RemoteLogin ? eval.gf.remotedbType : eval.provider().dbm.Connection->DbType;
  const ColumnTypes* found = std::ranges::find(kColumnTypes, kind, &ColumnTypes::kind);
  return found == std::end(kColumnTypes) ? kOtherKinds : *found;
}

struct WantedColumn {
  std::string name;
  std::string letter;
  std::string definition;
  /// Whether the definition makes a long text of it, whatever its letter.
  bool is_long_text;
};

std::vector<WantedColumn> ReadFieldList(const TEVAL& eval, std::string_view sql) {
  const auto query = BufferedQuery(eval, sql);
  query->open();
  std::vector<WantedColumn> columns;
  for (TClientDataSet& rows = *query->CDS; !rows.Eof(); rows.Next()) {
    const std::vector<TField>& fields = rows.Fields();
    if (fields.size() < 4) throw Exception("A field list needs four columns: name, type, width and decimals");
    const std::string name = fields[0].AsString();
    const std::string letter = LowerCase(fields[1].AsString());
    const std::string definition = eval.ColumnTypeSQL(name, letter, fields[2].AsInteger(), fields[3].AsInteger());
    columns.push_back({name, letter, definition, definition.ends_with(TypesOf(eval).long_text)});
  }
  return columns;
}

void Execute(const TEVAL& eval, std::string_view sql) { RunStatement(eval, *BufferedQuery(eval, sql)); }

void CreateTable(const TEVAL& eval, std::string_view table, const std::vector<WantedColumn>& columns) {
  StringList definitions;
  for (const WantedColumn& column : columns) definitions.push_back(column.definition);
  Execute(eval, fmt::format("create table {}(  {} )", table, Join(definitions, ", ")));
}

bool MustBeRecreated(const TEVAL& eval, const WantedColumn& wanted, const TField& existing) {
  const std::string letter = TEVAL::ColumnTypeLetter(existing.DataType);
  if (letter == wanted.letter || (letter == "t" && wanted.is_long_text)) return false;
  // Dropping a column destroys its data, so it takes a person's yes.
  return !eval.gf.IsService && CurrentDialogs().Confirm(fmt::format(
                                   "FieldType of {0} is changed \rDelete and Recreate the field {0}?", wanted.name));
}

void AlterTable(const TEVAL& eval, std::string_view table, const std::vector<WantedColumn>& columns) {
  const auto present = BufferedQuery(eval, fmt::format("select * from {} where 1=2", table));
  present->open();
  for (const WantedColumn& column : columns) {
    if (const TField* existing = present->CDS->FindField(column.name)) {
      if (!MustBeRecreated(eval, column, *existing)) continue;
      Execute(eval, fmt::format("alter table {} drop column {}", table, column.name));
    }
    Execute(eval, fmt::format("alter table {} add {}", table, column.definition));
  }
}

}  // namespace

std::string TEVAL::ColumnTypeSQL(std::string_view name, std::string_view letter, int width, int decimals) const {
  const ColumnTypes& types = TypesOf(*this);
  const std::string column(name);
  if (letter == "c" && width < kLongTextWidth) return fmt::format("{}{}({})", name, types.text, width);
  if (letter == "n" && types.kind == "access") return column + (width <= 5 && decimals == 0 ? "  INTEGER" : "  DOUBLE");
  if (letter == "n") return fmt::format("{}  NUMERIC({},{})", name, std::int64_t{width} + decimals, decimals);
  if (letter == "c" || letter == "t") return column + std::string(types.long_text);
  if (letter == "d") return column + std::string(types.date);
  return letter == "i" ? column + std::string(types.image) : column;
}

std::string TEVAL::ColumnTypeLetter(TFieldType type) {
  if (type == ftBoolean) return "b";
  if (type == ftWideMemo) return "t";
  if (type == ftFixedWideChar) return "c";
  return LowerCase(GetDataType(type).substr(0, 1));
}

bool TEVAL::TableFound(std::string_view tablename, TXDS& Q) const {
  try {
    Q.SetBuffered(true);
    Q.CDS->SetActive(false);
    Q.CDS->SetCommandText("Select * from " + UpperCase(tablename));
    Q.CDS->SetActive(true);
    return true;
  } catch (const Exception& failure) {
    LogError("TableFound", failure.what());
    return false;
  }
}

void TEVAL::ConstructTable(std::string_view s, std::string_view tablename) const {
  const std::vector<WantedColumn> columns = ReadFieldList(*this, s);
  if (columns.empty()) return;
  try {
    const auto construct = TableFound(tablename, *BufferedQuery(*this, "")) ? AlterTable : CreateTable;
    construct(*this, tablename, columns);
  } catch (const Exception& failure) {
    LogError("ConstructTable", failure.what());
    if (!gf.IsService) CurrentDialogs().ShowMessage(failure.what());
  }
}

std::string builtin::ConstructTable(const FunctionCall& call) {
  call.eval.ConstructTable(call.Text(0), call.Text(1));
  return "";
}

}  // namespace rvx
