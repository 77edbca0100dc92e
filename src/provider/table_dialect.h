#pragma once

#include <string>
#include <string_view>

namespace rvx {

/// How one kind of database spells columns and the statements that change tables. The defaults serve every kind that
/// has no dialect of its own. A "{}" in a type stands for the width.
struct TableDialect {
  std::string_view kind = {};
  /// Names of tables and columns stand in square brackets.
  bool brackets = false;

  /// Numbers are INTEGER or DOUBLE, in place of NUMERIC with a width.
  bool binary_numbers = false;
  std::string_view characters = "  VARCHAR({})";
  /// From this width on a character column is a long text; 0 for never.
  int long_text_from = 0;
  std::string_view date = "  DATE";
  std::string_view long_text = "  Text";
  std::string_view image = "  IMAGE";
  /// What takes the place of `characters` and `long_text` in an application that asks for national characters.
  std::string_view national_characters = " NVARCHAR({})";
  std::string_view national_long_text = {};

  std::string_view id_type = "integer";
  std::string_view table_options = {};
  std::string_view change_column = "modify";
  /// Between the name and the type of a column that is changed.
  std::string_view change_to = {};
  std::string_view drop_column = "Drop Column";
  std::string_view constraint = "Constraint";
  /// Constraints are dropped as "primary key" or "foreign key".
  bool drops_keys = false;

  static const TableDialect& Of(std::string_view dbtype);

  std::string Name(std::string_view name) const;
  /// With its leading blanks; empty for an unknown `letter`.
  std::string ColumnType(std::string_view letter, int width, int decimals, bool national) const;
};

}  // namespace rvx
