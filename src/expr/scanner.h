#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rvx {

struct Token {
  enum class Kind {
    /// A name or a numeral.
    Word,
    /// A token that holds text in braces, without the outermost ones.
    Literal,
    /// A literal that the text ends in.
    UnclosedLiteral,
    Operator,
    Open,
    Close,
    Comma,
    /// A "}" outside any literal. It is the last token.
    StrayBrace,
  };

  Kind kind;
  std::string text;
};

/// Cuts an expression into tokens, and looks nothing up.
std::vector<Token> Scan(std::string_view expression);

/// The offset of the first `part` that stands outside every literal, or npos.
std::size_t FindOutsideLiterals(std::string_view text, std::string_view part);

}  // namespace rvx
