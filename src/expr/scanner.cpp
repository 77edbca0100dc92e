#include "expr/scanner.h"

#include <optional>

#include "expr/operators.h"
#include "platform/strings.h"

namespace rvx {
namespace {

/// The kind of a character that is a token by itself.
std::optional<Token::Kind> PunctuationKind(char c) {
  if (c == '(') return Token::Kind::Open;
  if (c == ')') return Token::Kind::Close;
  if (c == ',') return Token::Kind::Comma;
  if (IsOperator(c)) return Token::Kind::Operator;
  return std::nullopt;
}

/// Takes a word or a literal off the front. Text that touches a literal's braces belongs to the literal.
Token TakeOperand(std::string_view& rest) {
  Token token{Token::Kind::Word};
  std::size_t depth = 0;
  for (; !rest.empty(); rest.remove_prefix(1)) {
    const char c = rest.front();
    if (depth == 0 && (c == ' ' || PunctuationKind(c))) break;
    if (depth == 0 && c == '}') return {Token::Kind::StrayBrace};
    const bool outermost_brace = (c == '{' && depth++ == 0) || (c == '}' && --depth == 0);
    if (outermost_brace) {
      token.kind = Token::Kind::Literal;
    } else {
      token.text += c;
    }
  }
  // The end of the text reads as a blank.
  if (depth > 0) return {Token::Kind::UnclosedLiteral, token.text + ' '};
  return token;
}

}  // namespace

std::vector<Token> Scan(std::string_view expression) {
  std::vector<Token> tokens;
  for (std::string_view rest = TrimView(expression); !rest.empty();) {
    if (rest.front() == ' ') {
      rest.remove_prefix(1);
    } else if (const auto kind = PunctuationKind(rest.front())) {
      tokens.push_back({*kind, std::string(1, rest.front())});
      rest.remove_prefix(1);
    } else {
      tokens.push_back(TakeOperand(rest));
      if (tokens.back().kind == Token::Kind::StrayBrace) break;
    }
  }
  return tokens;
}

std::size_t FindOutsideLiterals(std::string_view text, std::string_view part) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && depth > 0) --depth;
    if (depth == 0 && text.substr(i).starts_with(part)) return i;
  }
  return std::string_view::npos;
}

}  // namespace rvx
