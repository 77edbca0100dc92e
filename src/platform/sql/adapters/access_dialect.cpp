#include "platform/sql/adapters/access_dialect.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "platform/sql/sql_scanner.h"
#include "platform/strings.h"

namespace rvx {
namespace {

using Tokens = std::span<const std::string_view>;

void AddCodeTokens(std::string_view code, std::vector<std::string_view>& tokens) {
  const auto in_word = [](char c) { return IsSqlNameCharacter(c) || c == '.'; };
  while (!(code = TrimView(code)).empty()) {
    const std::size_t size = std::max<std::size_t>(std::ranges::find_if_not(code, in_word) - code.begin(), 1);
    tokens.push_back(code.substr(0, size));
    code.remove_prefix(size);
  }
}

bool StartsWith(Tokens tokens, std::initializer_list<std::string_view> words) {
  return tokens.size() >= words.size() && std::ranges::equal(tokens.first(words.size()), words, SameText);
}

/// What takes the place of some tokens.
struct Rewrite {
  std::size_t token_count;
  std::string text;
};

std::optional<Rewrite> DayArithmetic(Tokens tokens) {
  if (tokens.size() < 5 || !StartsWith(tokens, {"now", "(", ")"})) return std::nullopt;
  const std::string_view sign = tokens[3];
  if (sign != "-" && sign != "+") return std::nullopt;
  // The operand is a name, a number or a parameter, with the brackets that follow it; or brackets alone.
  std::size_t end = tokens[4] == "(" ? 4 : 5;
  if (end < tokens.size() && tokens[end] == "(") {
    int depth = 0;
    do {
      depth += static_cast<int>(tokens[end] == "(") - static_cast<int>(tokens[end] == ")");
    } while (++end < tokens.size() && depth > 0);
  }
  const std::string_view operand(tokens[4].begin(), tokens[end - 1].end());
  return Rewrite{end, fmt::format("{}(now(), {})", sign == "-" ? "date_minus" : "date_plus", operand)};
}

constexpr std::size_t kWrittenDateSize = 6;

/// The way in which the system's statements turn a name, a literal or a parameter into a date.
bool StartsWithWrittenDate(Tokens tokens) {
  return tokens.size() >= kWrittenDateSize && StartsWith(tokens, {"format", "("}) &&
         StartsWith(tokens.subspan(3), {",", "'dd/mm/yyyy hh:nn:ss'", ")"});
}

std::optional<Rewrite> DaysBetween(Tokens tokens) {
  if (!StartsWithWrittenDate(tokens)) return std::nullopt;
  const Tokens rest = tokens.subspan(kWrittenDateSize);
  if (!StartsWith(rest, {"-"}) || !StartsWithWrittenDate(rest.subspan(1))) return std::nullopt;
  return Rewrite{2 * kWrittenDateSize + 1, fmt::format("date_minus({}, {})", tokens[2], rest[3])};
}

/// A type follows the name of its column, where a column called Memo follows one of these.
bool IsMemoType(std::string_view before, std::string_view token) {
  constexpr std::string_view kBeforeNames[] = {"(",  ",",    "add",    "column",     "modify",     "table",  "exists",
                                               "to", "drop", "rename", "references", "constraint", "select", "from"};
  return SameText(token, "memo") &&
         std::ranges::none_of(kBeforeNames, [&](std::string_view word) { return SameText(word, before); });
}

std::optional<Rewrite> RewriteAt(Tokens tokens, std::size_t index) {
  if (StartsWith(tokens.subspan(index), {"for", "update"})) return Rewrite{2, ""};
  const bool defines_columns = StartsWith(tokens, {"create", "table"}) || StartsWith(tokens, {"alter", "table"});
  if (defines_columns && index > 0 && IsMemoType(tokens[index - 1], tokens[index])) return Rewrite{1, "MemoText"};
  if (auto difference = DaysBetween(tokens.subspan(index))) return difference;
  return DayArithmetic(tokens.subspan(index));
}

}  // namespace

std::vector<std::string_view> AccessTokens(std::string_view sql) {
  std::vector<std::string_view> tokens;
  for (const auto& [kind, text] : ScanSql(sql, SqlSyntax::Bracketed)) {
    if (kind == SqlSpan::Kind::Code) {
      AddCodeTokens(text, tokens);
    } else if (kind != SqlSpan::Kind::Comment) {
      tokens.push_back(text);
    }
  }
  return tokens;
}

std::string TranslateAccessSql(std::string_view sql) {
  const std::vector<std::string_view> tokens = AccessTokens(sql);
  std::string translated;
  auto copied = sql.begin();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (const std::optional<Rewrite> rewrite = RewriteAt(tokens, i)) {
      translated.append(copied, tokens[i].begin()).append(rewrite->text);
      i += rewrite->token_count - 1;
      copied = tokens[i].end();
    }
  }
  return translated.append(copied, sql.end());
}

}  // namespace rvx
