// savesqlresult and exportsql: a query's rows as a text file.

#include <algorithm>
#include <cerrno>

#include "expr/functions/bodies.h"
#include "expr/functions/sql_support.h"
#include "foundation/session.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::string DelimitedText(TClientDataSet& rows, std::string_view delimiter) {
  std::string text;
  for (; !rows.Eof(); rows.Next()) {
    StringList values;
    for (const TField& column : rows.Fields()) values.push_back(column.AsString());
    text += Join(values, delimiter) + kLineEnd;
  }
  return text;
}

/// After a save, the session id is "~" and the path of the file, which lies in the session's folder.
fs::path SessionFolder(const std::string& session_id) {
  if (session_id.starts_with("~/")) return fs::path(session_id.substr(1)).parent_path();
  return fs::current_path() / "Quarne" / session_id;
}

struct ExportedColumn {
  const TField* field;
  /// A kind letter and its width or date pattern.
  std::string layout;
};

/// The columns that the format lists, in the order of the result.
std::vector<ExportedColumn> ExportedColumns(const MemoryTable& rows, std::string_view format) {
  const StringList items = ListItems(LowerCase(format));
  std::vector<ExportedColumn> columns;
  for (const TField& field : rows.Fields()) {
    const std::string name = LowerCase(field.FieldName);
    const auto item = std::ranges::find_if(
        items, [&](std::string_view text) { return text.starts_with(name) && text.rfind('~') == name.size(); });
    if (item != items.end()) columns.push_back({&field, item->substr(name.size() + 1)});
  }
  return columns;
}

std::string LaidOut(const TGeneralFunctions& gf, const ExportedColumn& column) {
  std::string value = Trim(column.field->AsString());
  if (column.layout.empty()) return value;
  const std::string rest = column.layout.substr(1);
  switch (column.layout.front()) {
    case 'n':
      if (Contains(rest, ".")) value = gf.FormatValue(value, StrToInt(GetNthString(rest, 2, '.')));
      return LeftPad(value, StrToInt(GetNthString(rest, 1, '.')), ' ');
    case 'c':
      return Pad(value.empty() ? " " : value, StrToInt(rest), ' ');
    case 'd':
      return value.empty() ? std::string(CharCount(rest), ' ') : FormatDateTime(rest, StrToDate(value));
    default:
      return value;
  }
}

/// Creates the file's folder when it is missing.
fs::path ExportPath(const TGeneralFunctions& gf, const fs::path& name) {
  fs::path path = name;
  if (!name.has_parent_path()) path = LocalPath(gf.StartPath) / (gf.IsService ? "" : "DataFiles") / name;
  if (path.has_parent_path()) ForceDirectories(path.parent_path());
  return path;
}

File OpenExport(TEVAL& eval, std::string_view file_name) {
  std::string name = Trim(file_name);
  if (name.starts_with(':')) {
    name = eval.GetVarValue(name.substr(1));
    eval.firstCall = true;
  }
  const fs::path path = ExportPath(eval.gf, LocalPath(name));
  eval.ExpSqlFileName = path.filename();
  if (!eval.firstCall && !FileExists(path)) throw EOSError("Cannot append to \"" + path.string() + '"', ENOENT);
  File file(path, eval.firstCall ? File::Mode::Create : File::Mode::Append);
  eval.firstCall = false;
  return file;
}

void ExportSQL(TEVAL& eval, std::string_view sql, std::string_view format, std::string_view file_name,
               std::string_view delimiter, std::string_view with_header) {
  const auto query = BufferedQuery(eval, TrimView(sql));
  eval.ReplaceParams(*query);
  query->open();
  TClientDataSet& rows = *query->CDS;
  if (rows.IsEmpty()) return;

  File file = OpenExport(eval, file_name);
  const std::vector<ExportedColumn> columns = ExportedColumns(rows, format);
  const auto write_line = [&](auto text_of) {
    StringList texts;
    for (const ExportedColumn& column : columns) texts.push_back(text_of(column));
    file.Write(Join(texts, Contains(delimiter, ",") ? "," : delimiter) + kLineEnd);
  };
  if (IsTrueFlag(with_header)) write_line([](const ExportedColumn& column) { return column.field->FieldName; });
  for (; !rows.Eof(); rows.Next()) write_line([&](const ExportedColumn& column) { return LaidOut(eval.gf, column); });
}

}  // namespace

std::string TEVAL::SaveSqlResult(std::string_view sqltext, std::string_view filename, std::string_view delimitchar) {
  std::string delimiter(IsBlank(delimitchar) ? "," : delimitchar);
  if (delimiter.starts_with('\'')) delimiter = CopyChars(delimiter, 2, 1);

  Trace("   >>Executing SaveSqlResult");
  const auto query = BufferedQuery(*this, sqltext);
  BindVariables(*this, *query);
  Trace("   Executing query ", sqltext);
  try {
    query->open();
    if (query->CDS->IsEmpty()) throw Exception("No data to export...");
  } catch (const Exception& failure) {
    return ReportFailure(*this, "SaveSqlResult", failure);
  }

  fs::path path = LocalPath(filename);
  if (gf.IsService) path = SessionFolder(gf.SessionId) / path.filename();
  WriteFileAtomically(path, DelimitedText(*query->CDS, delimiter));
  if (gf.IsService) gf.SessionId = "~" + path.string();
  return "";
}

std::string builtin::SaveSqlResult(const FunctionCall& call) {
  const std::string failure = call.eval.SaveSqlResult(call.Text(0), call.Text(1), call.Text(2));
  if (!failure.empty()) throw Exception(failure);
  return "";
}

std::string builtin::ExportSQL(const FunctionCall& call) {
  if (call.eval.OnExportSQL) {
    call.eval.OnExportSQL(call.Text(0), call.Text(1), call.Text(2), call.Text(3), call.Text(4));
  } else {
    rvx::ExportSQL(call.eval, call.Text(0), call.Text(1), call.Text(2), call.Text(3), call.Text(4));
  }
  return "";
}

}  // namespace rvx
