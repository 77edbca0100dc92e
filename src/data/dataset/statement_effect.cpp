#include "data/dataset/statement_effect.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace rvx {
namespace {

constexpr std::string_view kReading[] = {"select", "with", "show"};
// "set" marks an update, and unlike that word does not occur in "for update". Oracle draws from a sequence with
// "name.nextval", without parentheses.
constexpr std::string_view kWriting[] = {"into", "set", "delete", "nextval"};

// clang-format off
// Words that a parenthesis may follow without a call: keywords and the types of casts.
constexpr std::string_view kNoCall[] = {
    "all", "and", "any", "array", "as", "between", "binary", "bit", "by", "case", "char", "character", "dec",
    "decimal", "distinct", "double", "else", "except", "exists", "filter", "float", "from", "group", "having", "in",
    "intersect", "interval", "is", "join", "lateral", "like", "limit", "minus", "nchar", "not", "number", "numeric",
    "nvarchar", "on", "or", "over", "precision", "real", "row", "select", "some", "then", "time", "timestamp", "top",
    "union", "using", "values", "varbinary", "varchar", "varchar2", "varying", "when", "where", "with",
};

// The databases' own functions that change nothing: aggregates and windows, text, number, date and conversion
// functions, and a few that tell about the session. Never one that draws from a sequence or takes a lock.
constexpr std::string_view kAggregates[] = {
    "array_agg", "avg", "bool_and", "bool_or", "count", "cume_dist", "dense_rank", "every", "first_value",
    "group_concat", "lag", "last_value", "lead", "listagg", "max", "min", "nth_value", "ntile", "percent_rank",
    "rank", "row_number", "stddev", "stddev_pop", "stddev_samp", "string_agg", "sum", "var_pop", "var_samp",
    "variance",
};
constexpr std::string_view kTextFunctions[] = {
    "array_to_string", "ascii", "btrim", "char_length", "character_length", "charindex", "chr", "concat", "concat_ws",
    "initcap", "instr", "lcase", "left", "len", "length", "locate", "lower", "lpad", "ltrim", "mid", "octet_length",
    "overlay", "position", "printf", "regexp_replace", "regexp_substr", "repeat", "replace", "replicate", "reverse",
    "right", "rpad", "rtrim", "soundex", "space", "split_part", "str", "strpos", "stuff", "substr", "substring",
    "substring_index", "translate", "trim", "ucase", "upper",
};
constexpr std::string_view kNumberFunctions[] = {
    "abs", "ceil", "ceiling", "exp", "floor", "greatest", "least", "ln", "log", "log10", "mod", "pi", "pow", "power",
    "round", "sign", "sqrt", "trunc", "truncate",
};
constexpr std::string_view kDateFunctions[] = {
    "add_months", "age", "curdate", "current_date", "current_time", "current_timestamp", "curtime", "date",
    "date_add", "date_format", "date_part", "date_sub", "date_trunc", "dateadd", "datediff", "datepart", "datetime",
    "day", "dayofweek", "extract", "getdate", "hour", "julianday", "last_day", "localtime", "localtimestamp",
    "minute", "month", "months_between", "now", "second", "str_to_date", "strftime", "sysdate", "sysdatetime",
    "timestampadd", "timestampdiff", "to_date", "to_timestamp", "weekday", "year",
};
constexpr std::string_view kConversions[] = {
    "cast", "cdate", "cdbl", "cint", "clng", "coalesce", "convert", "cstr", "decode", "format", "if", "ifnull", "iif",
    "isnull", "isnumeric", "nullif", "nvl", "nvl2", "nz", "to_char", "to_number", "typeof", "val",
};
constexpr std::string_view kSessionFunctions[] = {
    "connection_id", "current_database", "current_schema", "current_user", "database", "pg_backend_pid", "pg_sleep",
    "schema", "session_user", "sleep", "user", "version",
};
// clang-format on
constexpr std::span<const std::string_view> kHarmless[] = {kAggregates,    kTextFunctions, kNumberFunctions,
                                                           kDateFunctions, kConversions,   kSessionFunctions};

struct Token {
  enum class Kind { Word, QuotedName, Literal, Mark };
  Kind kind;
  /// A word lower-cased; a mark as its one character.
  std::string text;
};

void AddCode(std::string_view code, std::vector<Token>& tokens) {
  for (std::size_t at = 0; at < code.size();) {
    const auto end =
        static_cast<std::size_t>(std::find_if_not(code.begin() + at, code.end(), IsSqlNameCharacter) - code.begin());
    if (end > at) {
      tokens.push_back({Token::Kind::Word, LowerCase(code.substr(at, end - at))});
      at = end;
    } else {
      if (code[at] != ' ' && code[at] != '\t' && code[at] != '\r' && code[at] != '\n') {
        tokens.push_back({Token::Kind::Mark, std::string(1, code[at])});
      }
      ++at;
    }
  }
}

/// The statement without its comments.
std::vector<Token> TokensOf(std::string_view sql, SqlSyntax syntax) {
  std::vector<Token> tokens;
  for (const auto& [kind, text] : ScanSql(sql, syntax)) {
    if (kind == SqlSpan::Kind::Code) AddCode(text, tokens);
    if (kind == SqlSpan::Kind::Literal) tokens.push_back({Token::Kind::Literal, {}});
    if (kind == SqlSpan::Kind::QuotedName) tokens.push_back({Token::Kind::QuotedName, {}});
  }
  return tokens;
}

bool Is(const Token& token, std::string_view word) { return token.kind == Token::Kind::Word && token.text == word; }
bool IsMark(const Token& token, char mark) { return token.kind == Token::Kind::Mark && token.text[0] == mark; }

bool Listed(std::span<const std::string_view> list, std::string_view word) {
  return std::ranges::find(list, word) != list.end();
}

/// A function of a schema or package, a quoted name or one that neither list knows.
bool IsUnknownCall(const std::vector<Token>& tokens, std::size_t at) {
  if (at + 1 == tokens.size() || !IsMark(tokens[at + 1], '(')) return false;
  if (tokens[at].kind == Token::Kind::QuotedName) return true;
  if (tokens[at].kind != Token::Kind::Word) return false;
  if (at > 0 && IsMark(tokens[at - 1], '.')) return true;
  const auto known = [&](std::span<const std::string_view> list) { return Listed(list, tokens[at].text); };
  return !known(kNoCall) && std::ranges::none_of(kHarmless, known);
}

/// "next value for" draws from a sequence.
bool IsNextValue(const std::vector<Token>& tokens, std::size_t at) {
  return at + 2 < tokens.size() && Is(tokens[at], "next") && Is(tokens[at + 1], "value") && Is(tokens[at + 2], "for");
}

bool Writes(const std::vector<Token>& tokens, std::size_t at) {
  const Token& token = tokens[at];
  return (token.kind == Token::Kind::Word && Listed(kWriting, token.text)) || IsNextValue(tokens, at) ||
         IsUnknownCall(tokens, at);
}

}  // namespace

Effect EffectOf(std::string_view sql, SqlSyntax syntax) {
  const std::vector<Token> tokens = TokensOf(sql, syntax);
  const auto first = std::ranges::find(tokens, Token::Kind::Word, &Token::kind);
  if (first == tokens.end() || !Listed(kReading, first->text)) return Effect::Writes;
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (Writes(tokens, at)) return Effect::Writes;
  }
  return Effect::Reads;
}

}  // namespace rvx
