#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvx {

class DatabaseLink;

struct TypedValue {
  std::string text;
  /// 'n', 'd', or anything else for characters.
  char letter = 'c';
};

/// The lists that an insert or an update is assembled from.
struct RowLists {
  /// An update when there is a condition, even an empty one; else an insert. `line_break` goes before WHERE.
  std::string Statement(std::string_view table, const std::optional<std::string>& where,
                        std::string_view line_break = {}) const;
  void Add(std::string_view column, std::string_view inserted, std::string_view updated, std::string_view equals = "=");

  std::string InsFields;
  std::string InsValues;
  std::string UpdFields;
  /// In the order in which the statement names them.
  std::vector<TypedValue> parameters;
};

/// The columns that were submitted for the next row write.
class SubmittedRow {
 public:
  explicit SubmittedRow(const DatabaseLink& link) : link_(link) {}

  /// A column submitted again keeps its place. Throws EConvertError for a date that cannot be read.
  void Submit(std::string_view name, std::string_view value, char letter);
  void Clear() { columns_.clear(); }
  bool empty() const { return columns_.empty(); }

  /// Values written into the statement. Like the remote lists, these throw for a number that is none.
  RowLists BuildLiteralLists() const;
  RowLists BuildParamLists() const;
  RowLists BuildRemoteLists() const;

 private:
  struct Column {
    std::string name;
    TypedValue value;
  };

  std::string NumberLiteral(const Column& column) const;
  void AddText(RowLists& lists, const Column& column, std::string_view prefix) const;

  const DatabaseLink& link_;
  std::vector<Column> columns_;
};

/// The lower-cased first character of a type text; 'c' for an empty one.
char TypeLetter(std::string_view type);
/// `statement`, and `where` as its WHERE clause unless that is empty.
std::string WithCondition(std::string statement, std::string_view where, std::string_view line_break = {});

}  // namespace rvx
