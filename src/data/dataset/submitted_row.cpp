#include "data/dataset/submitted_row.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/dataset/database_link.h"
#include "platform/error.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

/// The parameter for a column. A name that needs quotes cannot be a parameter's, so its position stands in.
std::string Placeholder(const std::string& column, std::size_t position) {
  return IsIdentifier(column) ? ":" + column : fmt::format(":qrn_column{}", position);
}

}  // namespace

char TypeLetter(std::string_view type) { return type.empty() ? 'c' : LowerCase(type.front()); }

std::string WithCondition(std::string statement, std::string_view where, std::string_view line_break) {
  if (!where.empty()) statement.append(line_break).append(" where ").append(where);
  return statement;
}

std::string RowLists::Statement(std::string_view table, const std::optional<std::string>& where,
                                std::string_view line_break) const {
  if (!where) return fmt::format("insert into {} ({}) values ({})", table, InsFields, InsValues);
  return WithCondition(fmt::format("update {} set {}", table, UpdFields), *where, line_break);
}

void RowLists::Add(std::string_view column, std::string_view inserted, std::string_view updated,
                   std::string_view equals) {
  const std::string_view comma = InsFields.empty() ? "" : ",";
  InsFields.append(comma).append(column);
  InsValues.append(comma).append(inserted);
  UpdFields.append(comma).append(column).append(equals).append(updated);
}

void SubmittedRow::Submit(std::string_view name, std::string_view value, char letter) {
  const bool is_date = letter == 'd' && !value.empty();
  Column column{LowerCase(name), {is_date ? link_.DateText(StrToDateTime(value)) : std::string(value), letter}};
  const auto earlier = std::ranges::find(columns_, column.name, &Column::name);
  if (earlier == columns_.end()) {
    columns_.push_back(std::move(column));
  } else {
    *earlier = std::move(column);
  }
}

std::string SubmittedRow::NumberLiteral(const Column& column) const {
  if (column.value.text.empty()) return "0";
  std::string number = ReplaceAll(column.value.text, link_.gf.LocDecimalSeparator, ".");
  if (!TryStrToFloat(number, InvariantFormatSettings())) {
    throw EConvertError(fmt::format("The value '{}' of column {} is not a number", column.value.text, column.name));
  }
  return number;
}

void SubmittedRow::AddText(RowLists& lists, const Column& column, std::string_view prefix) const {
  const std::string literal = std::string(prefix) + link_.Literal(column.value.text);
  lists.Add(column.name, column.value.text.empty() ? std::string_view("null") : literal, literal);
}

RowLists SubmittedRow::BuildLiteralLists() const {
  RowLists lists;
  for (const Column& column : columns_) {
    const auto& [text, letter] = column.value;
    if (letter == 'n') {
      const std::string number = NumberLiteral(column);
      lists.Add(column.name, number, number);
    } else if (letter == 'd') {
      const std::string date = text.empty() ? "null" : ReplaceAll(link_.gf.DbDateString, ":value", text);
      lists.Add(column.name, date, date);
    } else {
      AddText(lists, column, link_.gf.MsSql_Unicode_Char);
    }
  }
  return lists;
}

RowLists SubmittedRow::BuildParamLists() const {
  RowLists lists;
  for (const auto& [name, value] : columns_) {
    std::string place = Placeholder(name, lists.parameters.size());
    if (value.letter == 'n') {
      lists.Add(name, place, place, "= ");
      lists.parameters.push_back({value.text.empty() ? "0" : value.text, 'n'});
    } else if (value.text.empty()) {
      lists.Add(name, "null", "null");
    } else {
      if (value.letter == 'd') place = ReplaceAll(link_.gf.DbDateString, "':value'", place);
      lists.Add(name, place, place);
      lists.parameters.push_back({value.text, 'c'});
    }
  }
  return lists;
}

RowLists SubmittedRow::BuildRemoteLists() const {
  RowLists lists;
  for (const Column& column : columns_) {
    const auto& [text, letter] = column.value;
    if (letter == 'n') NumberLiteral(column);
    if (letter == 'n' || letter == 'd') {
      const std::string plain = !text.empty() ? text : letter == 'n' ? "0" : "null";
      lists.Add(column.name, plain, plain);
    } else {
      AddText(lists, column, "");
    }
  }
  return lists;
}

}  // namespace rvx
