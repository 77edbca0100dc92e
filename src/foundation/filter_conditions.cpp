#include "foundation/filter_conditions.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/strings.h"

namespace rvx {
namespace {

/// The shape of a condition, which also decides how its operands are written.
enum class Form { Comparison, ComparisonOrEqual, Range, Containment, Emptiness };

struct Operator {
  /// As a sentence has it, and the symbol that stands for it there.
  std::string_view phrase, symbol;
  /// As it is given on its own.
  std::string_view words;
  Form form;
};

/// A phrase comes before those that it contains.
constexpr Operator kOperators[] = {
    {"Less Than or Equal to", "<=", "less than or equal to", Form::ComparisonOrEqual},
    {"Greater Than or Equal to", ">=", "greater than or equal to", Form::ComparisonOrEqual},
    {"Not Equal to", "#", "not equal to", Form::Comparison},
    {"Equal to", "=", "equal to", Form::Comparison},
    {"Less Than", "<", "less than", Form::Comparison},
    {"Greater Than", ">", "greater than", Form::Comparison},
    {"Between", ".", "between", Form::Range},
    {"Contains", ".", "containing", Form::Containment},
    {"Is Empty", ".", "isempty", Form::Emptiness},
};

struct Condition {
  const Operator& op;
  std::string_view field;
  /// Both are ready to be written. Only a range has the second.
  std::string operand, upper_operand;

  /// Without enclosing brackets.
  std::string Text() const {
    if (op.form == Form::Comparison) return fmt::format("{} {} {}", field, op.symbol, operand);
    if (op.form == Form::ComparisonOrEqual) return OrEqual(op.symbol.front(), operand);
    if (op.form == Form::Range) return fmt::format("({}) & ({})", OrEqual('>', operand), OrEqual('<', upper_operand));
    if (op.form == Form::Containment) return fmt::format("{} $ {}", operand, field);
    return fmt::format("isemptyvalue ({} , {})", field, operand);
  }

  std::string OrEqual(char symbol, std::string_view bound) const {
    return fmt::format("({0} {1} {2}) | ({0} = {2})", field, symbol, bound);
  }

  std::string Bracketed() const { return op.form == Form::Emptiness ? Text() : "(" + Text() + ")"; }

  std::string AsTest() const {
    if (op.form == Form::Emptiness) return Text();
    const bool is_compound = op.form == Form::ComparisonOrEqual || op.form == Form::Range;
    return fmt::format("iif ({}{}, {{T}} , {{F}})", Text(), is_compound ? "" : " ");
  }
};

std::string Braced(std::string_view value) { return fmt::format("{{{}}}", value); }

std::string WithoutColon(std::string_view value) { return std::string(value.substr(value.starts_with(':') ? 1 : 0)); }

std::string Bound(std::string_view value, std::string_view type) {
  return type == "d" && !value.starts_with(':') ? "ctod(" + Braced(value) + ")" : WithoutColon(value);
}

std::string Operand(std::string_view value, std::string_view type) {
  return type == "d" || type == "n" || value.starts_with(':') ? Bound(value, type) : Braced(value);
}

Condition FromPieces(const Operator& op, std::string_view field, std::string_view type, std::string_view value,
                     std::string_view upper_value) {
  if (op.form == Form::Range) return {op, field, Bound(value, type), Bound(upper_value, type)};
  if (op.form == Form::Containment) return {op, field, Braced(value)};
  if (op.form == Form::Emptiness) return {op, field, Braced(type)};
  return {op, field, Operand(value, type)};
}

/// `bounds` is "low,high". A leading colon makes both of them variables.
Condition RangeOfSentence(const Operator& op, std::string_view field, std::string_view bounds) {
  const std::size_t comma = bounds.find(',');
  const std::string_view low = comma == std::string_view::npos ? "" : bounds.substr(0, comma);
  const std::string_view high = comma == std::string_view::npos ? "" : bounds.substr(comma + 1);
  const auto write = bounds.starts_with(':') ? WithoutColon : Braced;
  return {op, field, write(low), write(high)};
}

const Operator* OperatorNamed(std::string_view words, bool allow_underscores) {
  const auto op = std::ranges::find_if(kOperators, [&](const Operator& known) {
    return SameText(words, known.words) || (allow_underscores && SameText(words, ReplaceAll(known.words, " ", "_")));
  });
  return op == std::end(kOperators) ? nullptr : op;
}

}  // namespace

std::string ConvertToExprSet(std::string_view sentence) {
  const auto op = std::ranges::find_if(kOperators, [&](const Operator& o) { return Contains(sentence, o.phrase); });
  if (op == std::end(kOperators)) return {};
  const std::string text = ReplaceAll(sentence, op->phrase, op->symbol);
  const std::size_t symbol = text.find(op->symbol);
  const std::string field = text.substr(0, symbol);
  const std::string value = Trim(text.substr(symbol + op->symbol.size()));
  const Condition condition =
      op->form == Form::Range ? RangeOfSentence(*op, field, value) : FromPieces(*op, field, "", value, "");
  return field + "-" + condition.AsTest();
}

std::string ConvertToExpr(std::string_view field, std::string_view type, std::string_view op, std::string_view value,
                          std::string_view upper_value) {
  const Operator* known = OperatorNamed(op, /*allow_underscores=*/true);
  return known ? FromPieces(*known, field, type, value, upper_value).AsTest() : "";
}

std::string GetCondStr(std::string_view field, std::string_view type, std::string_view op, std::string_view value,
                       std::string_view upper_value) {
  const Operator* known = OperatorNamed(op, /*allow_underscores=*/false);
  return known ? FromPieces(*known, field, type, value, upper_value).Bracketed() : "";
}

}  // namespace rvx
