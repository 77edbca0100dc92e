// TQrProvider: statements, and their rows as XML.

#include <algorithm>

#include "data/db_manager.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "platform/sql/sql_scanner.h"
#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"

namespace rvx {
namespace {

void BindParameters(TXDS& dataset, std::string_view values, std::string_view types) {
  std::size_t position = 0;
  for (const std::string& value : LeadingFields(values)) {
    dataset.AssignParam(static_cast<int>(position), value, position < types.size() ? types.substr(position, 1) : "c");
    ++position;
  }
}

bool IsSelect(std::string_view sql) { return StartsWithText(sql, "select "); }

bool IsNameCharacter(char c) { return IsLetter(c) || IsDigit(c) || (c & 0x80) != 0 || Contains("_@#$", {&c, 1}); }

bool HasWord(std::string_view code, std::string_view word) {
  for (std::size_t at = FindText(code, word); at != std::string_view::npos; at = FindText(code, word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool starts = at == 0 || !(IsNameCharacter(code[at - 1]) || code[at - 1] == ':');
    if (starts && (end == code.size() || !IsNameCharacter(code[end]))) return true;
  }
  return false;
}

bool HasKeyword(std::string_view sql, std::string_view keyword) {
  return std::ranges::any_of(ScanSql(sql, SqlSyntax::Bracketed), [&](const SqlSpan& span) {
    return span.kind == SqlSpan::Kind::Code && HasWord(span.text, keyword);
  });
}

/// On MS SQL Server a select can fill a table instead of returning rows.
bool ReturnsRows(const TXDS& dataset, std::string_view sql) {
  return IsSelect(sql) && !(dataset.Connection->DbType == "ms sql" && HasKeyword(sql, "into"));
}

std::string_view TypeLetter(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
      return "n";
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return "d";
    default:
      return "c";
  }
}

XmlNode AddColumn(const XmlNode& schema, const TField& field) {
  XmlNode column = schema.AddChild(field.FieldName);
  column.SetAttribute("type", TypeLetter(field.DataType));
  return column;
}

bool IsOracleLargeObject(TFieldType type, std::string_view dbtype) {
  return type == ftOraBlob || type == ftOraClob || (type == ftWideMemo && dbtype == "oracle");
}

void AddRow(const XmlNode& parent, const std::vector<TField>& fields) {
  const XmlNode row = parent.AddChild("row");
  for (const TField& field : fields) row.AddChild(field.FieldName, field.AsString());
}

void AddRows(const XmlNode& parent, TXDS& dataset) {
  for (; !dataset.eof(); dataset.next()) AddRow(parent, dataset.Fields());
}

XmlDocument ExecuteOnly(TXDS& dataset) {
  dataset.execsql();
  return BareRoot();
}

}  // namespace

XmlDocument TQrProvider::ExecSQL(const std::string& SQLText, const std::string& ParamValues,
                                 const std::string& ParamTypes, bool WithData) {
  if (state_->gf.RemoteLogin) {
    return state_->remote.Call(requests::kExecSQL, {SQLText, ParamValues, ParamTypes, WithData ? "true" : "false"})
        .Document();
  }
  TXDS& q = *state_->q;
  q.close();
  q.SetSqlText(SQLText);
  BindParameters(q, ParamValues, ParamTypes);
  if (!ReturnsRows(q, SQLText)) return ExecuteOnly(q);

  q.open();
  XmlDocument result = BareRoot();
  const XmlNode schema = result.Root().AddChild("schema");
  for (const TField& field : q.Fields()) {
    const XmlNode column = AddColumn(schema, field);
    if (IsOracleLargeObject(field.DataType, q.Connection->DbType)) {
      column.SetAttribute("org_datatype", std::to_string(field.DataType));
    }
  }
  if (WithData) AddRows(result.Root().AddChild("data"), q);
  return result;
}

XmlDocument TQrProvider::ExecSQLThroughCDS(const std::string& SQLText, const std::string& ParamValues,
                                           const std::string& ParamTypes, bool WithData) {
  TXDS& forcds = *state_->forcds;
  TClientDataSet& rows = PrepareBuffered(forcds, SQLText);
  BindParameters(forcds, ParamValues, ParamTypes);
  if (!ReturnsRows(forcds, SQLText)) return ExecuteOnly(forcds);

  forcds.open();
  XmlDocument result = BareRoot();
  const XmlNode schema = result.Root().AddChild("schema");
  for (const TField& field : rows.Fields()) AddColumn(schema, field);
  if (WithData) {
    const XmlNode data = result.Root().AddChild("data");
    for (; !rows.Eof(); rows.Next()) AddRow(data, rows.Fields());
  }
  return result;
}

XmlDocument TQrProvider::GetParam(const std::string& SQLText) {
  if (state_->gf.RemoteLogin) return state_->remote.Call(requests::kGetParam, {SQLText}).Document();
  TXDS& q = *state_->q;
  q.close();
  q.SetSqlText(SQLText);
  XmlDocument result = BareRoot();
  for (const std::string& name : q.GetParamNames()) result.Root().AddChild(name);
  return result;
}

XmlDocument TQrProvider::GetOneRecord(const std::string& SQLText, const std::string& ParamValues,
                                      const std::string& ParamTypes) {
  if (state_->gf.RemoteLogin) {
    return state_->remote.Call(requests::kGetOneRecord, {SQLText, ParamValues, ParamTypes}).Document();
  }
  TXDS& q = *state_->q;
  q.SetSqlText(SQLText);
  BindParameters(q, ParamValues, ParamTypes);
  if (!IsSelect(SQLText)) return ExecuteOnly(q);

  q.open();
  XmlDocument result = BareRoot();
  AddRows(result.Root(), q);
  return result;
}

XmlDocument TQrProvider::GetBOMXML() {
  const std::string where = state_->Lower("name") + "='bom'";
  TXDS& x = *state_->x;
  x.SetSqlText("select * from qrprops where " + where);
  x.open();
  if (x.isempty()) return BareRoot();

  const std::string settings = dbm.ReadMemo("props", "qrprops", where);
  WriteFileAtomically(state_->Folder("temp") / "bom.xml", settings);
  return XmlDocument::Parse(settings);
}

}  // namespace rvx
