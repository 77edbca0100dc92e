#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "platform/field_type.h"
#include "platform/strings.h"

namespace rvx {

class MemoryTable;
class SqlResult;

/// A column of a MemoryTable, which reads the table's current row. It lives until the table is closed or reloaded.
/// Null, like every column of a table without rows, reads as the empty text or 0.
class TField {
 public:
  TField(const MemoryTable& table, std::size_t column);

  bool IsNull() const;
  /// Numbers and dates in the regional format, truth values as "True" and "False".
  std::string AsString() const;
  /// The bytes as the database delivered them.
  std::string_view AsRaw() const;
  // These throw EConvertError for a value of another kind.
  int AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;

  /// True for the long text and binary types.
  bool IsBlob() const;

  std::string FieldName;
  TFieldType DataType;
  int DataSize;

 private:
  const MemoryTable* table_;
  std::size_t column_;
};

/// Whether decimal columns keep all their digits, or become floating-point columns.
enum class Decimals { Exact, AsFloats };

/// Read-only rows in memory, with a cursor. Moving in a closed table, or counting its rows, throws.
class MemoryTable {
 public:
  MemoryTable() = default;
  /// An open table of text columns.
  MemoryTable(const StringList& columns, const std::vector<StringList>& rows);
  MemoryTable(const MemoryTable&) = delete;
  MemoryTable& operator=(const MemoryTable&) = delete;

  /// Opens the table on the first of `rows`.
  void Load(SqlResult rows, Decimals decimals = Decimals::Exact);
  /// Opens the table on the first row of `other`, which is open, without copying any.
  void Share(const MemoryTable& other);
  void Close();
  bool Active() const { return rows_ != nullptr; }

  std::size_t RecordCount() const;
  bool IsEmpty() const { return count_ == 0; }
  /// True once Next has been called on the last row, which stays the current one.
  bool Eof() const { return eof_; }
  void First();
  void Next();
  /// Moves to the first row whose column reads `text`, in any case; numbers and dates match by value. Without such a
  /// row the cursor stays.
  bool Locate(std::string_view name, std::string_view text);

  /// In select order; none while closed.
  const std::vector<TField>& Fields() const { return fields_; }
  /// By name, in any case. FindField answers null where FieldByName throws.
  const TField* FindField(std::string_view name) const;
  const TField& FieldByName(std::string_view name) const;

 private:
  friend class TField;
  void RequireOpen() const;
  void Open(std::shared_ptr<const SqlResult> rows);

  std::shared_ptr<const SqlResult> rows_;
  std::vector<TField> fields_;
  std::size_t count_ = 0;
  std::size_t row_ = 0;
  bool eof_ = true;
};

}  // namespace rvx
