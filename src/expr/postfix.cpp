#include "expr/postfix.h"

namespace rvx {
namespace {

using Kind = Symbol::Kind;

/// An arriving symbol moves those on the stack to the output while its `input` is below their `stack`.
struct Precedence {
  int input;
  int stack;
};

// Stored expressions rely on comparisons binding tighter than arithmetic, and grouping from the right.
constexpr Precedence PrecedenceOf(const Symbol& symbol) {
  if (symbol.kind == Kind::Close) return {0, 0};
  if (symbol.kind == Kind::Open) return {13, 0};
  if (symbol.kind == Kind::Operand) return {11, 12};
  if (symbol.kind == Kind::Sign) return {13, 11};
  if (symbol.sign == '|') return {1, 2};
  if (symbol.sign == '&') return {3, 4};
  if (symbol.sign == '+' || symbol.sign == '-') return {5, 6};
  if (symbol.sign == '*' || symbol.sign == '/') return {7, 8};
  return {10, 9};
}

bool EndsValue(const Symbol& symbol) { return symbol.kind == Kind::Operand || symbol.kind == Kind::Close; }
bool StartsValue(const Symbol& symbol) { return symbol.kind != Kind::Operator && symbol.kind != Kind::Close; }

/// A plus or minus with a value after it and none before it is a sign.
void MarkSigns(std::vector<Symbol>& infix) {
  for (std::size_t next = infix.size(); next-- > 1;) {
    Symbol& symbol = infix[next - 1];
    const bool value_before = next > 1 && EndsValue(infix[next - 2]);
    if ((symbol.sign == '+' || symbol.sign == '-') && !value_before && StartsValue(infix[next])) {
      symbol.kind = Kind::Sign;
    }
  }
}

}  // namespace

PostfixConversion InfixToPostfix(std::vector<Symbol> infix) {
  MarkSigns(infix);
  PostfixConversion conversion;
  std::vector<Symbol> stack;
  for (const Symbol& symbol : infix) {
    while (!stack.empty() && PrecedenceOf(symbol).input < PrecedenceOf(stack.back()).stack) {
      conversion.postfix.push_back(stack.back());
      stack.pop_back();
    }
    if (symbol.kind != Kind::Close) {
      stack.push_back(symbol);
    } else if (!stack.empty()) {
      stack.pop_back();
    } else {
      conversion.unbalanced = true;
      break;
    }
  }
  for (; !stack.empty(); stack.pop_back()) {
    if (stack.back().kind != Kind::Open) conversion.postfix.push_back(stack.back());
  }
  return conversion;
}

}  // namespace rvx
