#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/field_type.h"

namespace rvx {

struct SqlColumn {
  std::string name;
  TFieldType type = ftString;
  /// The declared length of a text column, in characters; 0 for other columns and where none is known.
  int size = 0;
};

/// All that a statement answered. It does not depend on its connection.
///
/// Cells are in one neutral form for every database: numbers with a decimal point, dates and times as
/// TryParseSqlDateTime reads them, truth values as "1" and "0", text in UTF-8, binary values as their bytes.
class SqlResult {
 public:
  SqlResult() = default;
  explicit SqlResult(std::vector<SqlColumn> result_columns) : columns(std::move(result_columns)) {}

  std::size_t RowCount() const { return columns.empty() ? 0 : ends_.size() / columns.size(); }
  bool IsNull(std::size_t row, std::size_t column) const { return nulls_[row * columns.size() + column]; }
  /// Empty for null. The cell must exist.
  std::string_view Cell(std::size_t row, std::size_t column) const {
    const std::size_t index = row * columns.size() + column;
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return {bytes_.data() + start, ends_[index] - start};
  }

  /// Appends the next cell, row by row; nothing stands for null.
  void AddCell(std::optional<std::string_view> cell) {
    if (cell) bytes_.append(*cell);
    ends_.push_back(bytes_.size());
    nulls_.push_back(!cell);
  }

  /// None for a statement that returns no rows.
  std::vector<SqlColumn> columns;
  /// The rows that an insert, update or delete matched, whether or not their values changed.
  std::int64_t rows_affected = 0;

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
  std::vector<bool> nulls_;
};

}  // namespace rvx
