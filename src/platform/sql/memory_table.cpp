#include "platform/sql/memory_table.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/sql/sql_result.h"
#include "platform/sql/sql_value.h"

namespace rvx {
namespace {

bool IsDecimal(TFieldType type) { return type == ftBCD || type == ftFMTBcd; }
bool IsFloat(TFieldType type) { return type == ftFloat || type == ftCurrency; }
bool IsMoment(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp; }

/// Every digit that counts, with the regional separator.
std::string DecimalText(std::string_view cell) {
  if (Contains(cell, ".") && !ContainsText(cell, "e")) {
    cell = cell.substr(0, cell.find_last_not_of('0') + 1);
    if (cell.ends_with('.')) cell.remove_suffix(1);
  }
  std::string text(cell.empty() ? "0" : cell);
  std::ranges::replace(text, '.', FormatSettings().DecimalSeparator);
  return text;
}

// A cell that is no ordinary value, such as NaN or an infinite date, keeps the database's text.

std::string FloatText(std::string_view cell) {
  const auto number = TryStrToFloat(cell, InvariantFormatSettings());
  return number ? FloatToStr(*number) : std::string(cell);
}

std::string MomentText(std::string_view cell, TFieldType type) {
  const auto moment = TryParseSqlDateTime(cell);
  if (!moment) return std::string(cell);
  return type == ftTime ? TimeToStr(*moment) : DateTimeToStr(*moment);
}

/// The number or date that `text` means in a column of that type. None where only the text itself can be compared.
std::optional<double> ValueOf(TFieldType type, std::string_view text) {
  if (IsMoment(type)) return TryStrToDateTime(text);
  if (!IsDecimal(type) && !IsFloat(type) && type != ftSmallint && type != ftInteger && type != ftLargeint) {
    return std::nullopt;
  }
  // Longer numbers that differ may round to the same double.
  constexpr int kExactDigits = 15;
  return std::ranges::count_if(text, IsDigit) <= kExactDigits ? TryStrToFloat(text) : std::nullopt;
}

}  // namespace

TField::TField(const MemoryTable& table, std::size_t column)
    : FieldName(table.rows_->columns[column].name),
      DataType(table.rows_->columns[column].type),
      DataSize(table.rows_->columns[column].size),
      table_(&table),
      column_(column) {}

bool TField::IsNull() const { return table_->IsEmpty() || table_->rows_->IsNull(table_->row_, column_); }

std::string_view TField::AsRaw() const {
  return table_->IsEmpty() ? std::string_view() : table_->rows_->Cell(table_->row_, column_);
}

std::string TField::AsString() const {
  const std::string_view cell = AsRaw();
  if (cell.empty()) return {};
  if (IsDecimal(DataType)) return DecimalText(cell);
  if (IsFloat(DataType)) return FloatText(cell);
  if (IsMoment(DataType)) return MomentText(cell, DataType);
  if (DataType == ftBoolean) return cell == "0" ? "False" : "True";
  return std::string(cell);
}

int TField::AsInteger() const { return AsRaw().empty() ? 0 : StrToInt(AsString()); }

double TField::AsFloat() const {
  const std::string_view cell = AsRaw();
  if (cell.empty()) return 0;
  return StrToFloat(cell, IsDecimal(DataType) || IsFloat(DataType) ? InvariantFormatSettings() : FormatSettings());
}

TDateTime TField::AsDateTime() const {
  const std::string_view cell = AsRaw();
  if (cell.empty()) return 0;
  const auto moment = TryParseSqlDateTime(cell);
  return moment ? *moment : StrToDateTime(cell);
}

bool TField::IsBlob() const {
  constexpr TFieldType kLongTypes[] = {ftBlob,    ftMemo,    ftWideMemo,   ftFmtMemo,  ftGraphic,
                                       ftOraBlob, ftOraClob, ftParadoxOle, ftDBaseOle, ftTypedBinary};
  return std::ranges::count(kLongTypes, DataType) != 0;
}

MemoryTable::MemoryTable(const StringList& columns, const std::vector<StringList>& rows) {
  SqlResult result;
  for (const std::string& name : columns) result.columns.push_back({name});
  for (const StringList& row : rows) {
    if (row.size() != columns.size()) throw Exception("A row must have one value for each column");
    for (const std::string& cell : row) result.AddCell(cell);
  }
  Load(std::move(result));
}

void MemoryTable::Load(SqlResult rows, Decimals decimals) {
  for (SqlColumn& column : rows.columns) {
    if (decimals == Decimals::AsFloats && IsDecimal(column.type)) column.type = ftFloat;
  }
  Open(std::make_shared<const SqlResult>(std::move(rows)));
}

void MemoryTable::Share(const MemoryTable& other) { Open(other.rows_); }

void MemoryTable::Open(std::shared_ptr<const SqlResult> rows) {
  Close();
  rows_ = std::move(rows);
  RequireOpen();
  count_ = rows_->RowCount();
  for (std::size_t column = 0; column < rows_->columns.size(); ++column) fields_.emplace_back(*this, column);
  First();
}

void MemoryTable::Close() {
  fields_.clear();
  rows_.reset();
  count_ = 0;
  eof_ = true;
}

void MemoryTable::RequireOpen() const {
  if (!rows_) throw Exception("Cannot perform this operation on a closed dataset");
}

std::size_t MemoryTable::RecordCount() const {
  RequireOpen();
  return count_;
}

void MemoryTable::First() {
  eof_ = RecordCount() == 0;
  row_ = 0;
}

void MemoryTable::Next() {
  eof_ = row_ + 1 >= RecordCount();
  if (!eof_) ++row_;
}

bool MemoryTable::Locate(std::string_view name, std::string_view text) {
  const TField& field = FieldByName(name);
  const std::optional<double> value = ValueOf(field.DataType, text);
  const std::size_t start = row_;
  for (row_ = 0; row_ < count_; ++row_) {
    const std::string cell = field.AsString();
    if (value ? ValueOf(field.DataType, cell) != value : !SameText(cell, text)) continue;
    eof_ = false;
    return true;
  }
  row_ = start;
  return false;
}

const TField* MemoryTable::FindField(std::string_view name) const {
  const auto found = std::ranges::find_if(fields_, [&](const TField& f) { return SameText(f.FieldName, name); });
  return found == fields_.end() ? nullptr : &*found;
}

const TField& MemoryTable::FieldByName(std::string_view name) const {
  const TField* field = FindField(name);
  if (!field) throw Exception("Field '" + std::string(name) + "' not found");
  return *field;
}

}  // namespace rvx
