#include "platform/sql/statement_effect.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/sql/sql_scanner.h"
#include "platform/strings.h"

namespace rvx {
namespace {

using Names = std::span<const std::string_view>;

constexpr std::string_view kReading[] = {"select", "with", "show"};
// "set" marks an update, and unlike that word does not occur in "for update". Oracle draws from a sequence with
// "name.nextval", without parentheses.
constexpr std::string_view kWriting[] = {"into", "set", "delete", "nextval"};

// clang-format off
// Words that a parenthesis may follow without a call, on every kind: keywords and the types of casts.
constexpr std::string_view kNoCall[] = {
    "all", "and", "any", "as", "between", "by", "case", "char", "character", "dec", "decimal", "distinct", "double",
    "else", "except", "exists", "float", "from", "group", "having", "in", "intersect", "interval", "is", "join",
    "like", "limit", "not", "numeric", "on", "or", "precision", "real", "row", "select", "some", "then", "time",
    "timestamp", "union", "using", "values", "varchar", "varying", "when", "where", "with",
};
// Clauses that follow a call without being one.
constexpr std::string_view kAfterCall[] = {"filter", "over", "within"};

// Aggregates and windows that every kind has.
constexpr std::string_view kAggregates[] = {
    "avg", "count", "cume_dist", "dense_rank", "first_value", "lag", "last_value", "lead", "max", "min", "nth_value",
    "ntile", "percent_rank", "rank", "row_number", "sum",
};

constexpr std::string_view kPostgresKeywords[] = {"array", "lateral", "nchar"};
// Keywords that call the system's own function, whatever a user has made.
constexpr std::string_view kPostgresSyntax[] = {
    "cast", "coalesce", "extract", "greatest", "least", "normalize", "nullif", "overlay", "position", "substring",
    "trim",
};
constexpr std::string_view kPostgresFunctions[] = {
    "abs", "age", "array_agg", "array_to_string", "ascii", "bool_and", "bool_or", "btrim", "ceil", "ceiling",
    "char_length", "character_length", "chr", "clock_timestamp", "concat", "concat_ws", "current_database",
    "current_schema", "date_part", "date_trunc", "every", "exp", "floor", "format", "initcap", "left", "length", "ln",
    "log", "lower", "lpad", "ltrim", "md5", "mod", "now", "octet_length", "pg_backend_pid", "pg_sleep", "pi", "power",
    "random", "regexp_replace", "repeat", "replace", "reverse", "right", "round", "rpad", "rtrim", "sign",
    "split_part", "sqrt", "statement_timestamp", "stddev", "stddev_pop", "stddev_samp", "string_agg", "strpos",
    "substr", "timeofday", "to_char", "to_date", "to_number", "to_timestamp", "transaction_timestamp", "translate",
    "trunc", "upper", "var_pop", "var_samp", "variance", "version",
};

constexpr std::string_view kMySqlKeywords[] = {"binary", "lateral"};
// Built into both MySQL and MariaDB, which call them in place of a user's function of the same name.
constexpr std::string_view kMySqlFunctions[] = {
    "abs", "adddate", "addtime", "ascii", "bit_and", "bit_length", "bit_or", "bit_xor", "cast", "ceil", "ceiling",
    "char_length", "character_length", "coalesce", "concat", "concat_ws", "connection_id", "conv", "convert",
    "convert_tz", "curdate", "current_date", "current_time", "current_timestamp", "current_user", "curtime",
    "database", "date", "date_add", "date_format", "date_sub", "datediff", "day", "dayname", "dayofmonth", "dayofweek",
    "dayofyear", "elt", "exp", "extract", "field", "find_in_set", "floor", "format", "found_rows", "from_days",
    "from_unixtime", "greatest", "group_concat", "hex", "hour", "if", "ifnull", "instr", "isnull", "last_day", "lcase",
    "least", "left", "length", "ln", "locate", "localtime", "localtimestamp", "log", "log10", "lower", "lpad", "ltrim",
    "makedate", "maketime", "md5", "microsecond", "mid", "minute", "mod", "month", "monthname", "now", "nullif",
    "octet_length", "pi", "position", "pow", "power", "quarter", "rand", "regexp_replace", "regexp_substr", "repeat",
    "replace", "reverse", "right", "round", "row_count", "rpad", "rtrim", "schema", "sec_to_time", "second",
    "session_user", "sign", "sleep", "soundex", "space", "sqrt", "std", "stddev", "stddev_pop", "stddev_samp",
    "str_to_date", "strcmp", "subdate", "substr", "substring", "substring_index", "subtime", "sysdate", "system_user",
    "time_format", "time_to_sec", "timediff", "timestampadd", "timestampdiff", "to_days", "to_seconds", "trim",
    "truncate", "ucase", "unhex", "unix_timestamp", "upper", "user", "utc_date", "utc_time", "utc_timestamp",
    "var_pop", "var_samp", "variance", "version", "week", "weekday", "weekofyear", "year", "yearweek",
};

constexpr std::string_view kMsSqlKeywords[] = {"nchar", "nvarchar", "top", "varbinary"};
constexpr std::string_view kMsSqlFunctions[] = {
    "abs", "ascii", "cast", "ceiling", "charindex", "choose", "coalesce", "concat", "concat_ws", "convert",
    "count_big", "datalength", "dateadd", "datediff", "datename", "datepart", "day", "db_name", "eomonth", "exp",
    "floor", "format", "getdate", "getutcdate", "host_name", "iif", "isdate", "isnull", "isnumeric", "left", "len",
    "log", "log10", "lower", "ltrim", "month", "newid", "nullif", "patindex", "pi", "power", "replace", "replicate",
    "reverse", "right", "round", "rtrim", "sign", "space", "sqrt", "square", "stdev", "stdevp", "str", "string_agg",
    "stuff", "substring", "suser_sname", "sysdatetime", "trim", "try_cast", "try_convert", "unicode", "upper",
    "user_name", "var", "varp", "year",
};

constexpr std::string_view kAccessKeywords[] = {"top"};
// Those of the Access engine, and of the embedded file that stands in for it with the few that it is given.
constexpr std::string_view kAccessFunctions[] = {
    "abs", "cdate", "cdbl", "char", "cint", "clng", "coalesce", "cstr", "date", "dateadd", "datediff", "datepart",
    "dateserial", "datetime", "datevalue", "day", "first", "fix", "format", "group_concat", "hex", "hour", "ifnull",
    "iif", "instr", "int", "isnull", "isnumeric", "julianday", "last", "lcase", "left", "len", "length", "lower",
    "ltrim", "mid", "minute", "month", "now", "nullif", "nvl", "nz", "printf", "quote", "replace", "right", "round",
    "rtrim", "second", "sgn", "sqr", "stdev", "str", "strftime", "substr", "total", "trim", "typeof", "ucase",
    "unicode", "upper", "val", "var", "weekday", "year",
};

constexpr std::string_view kOracleKeywords[] = {"minus", "nchar", "number", "nvarchar2", "varchar2"};
constexpr std::string_view kOracleFunctions[] = {
    "abs", "add_months", "ascii", "cast", "ceil", "chr", "coalesce", "concat", "decode", "exp", "extract", "floor",
    "greatest", "initcap", "instr", "last_day", "least", "length", "listagg", "ln", "log", "lower", "lpad", "ltrim",
    "median", "mod", "months_between", "next_day", "nullif", "nvl", "nvl2", "power", "regexp_instr",
    "regexp_replace", "regexp_substr", "replace", "round", "rpad", "rtrim", "sign", "sqrt", "stddev", "substr",
    "sys_context", "systimestamp", "to_char", "to_date", "to_number", "to_timestamp", "translate", "trim", "trunc",
    "upper", "userenv", "variance",
};
// clang-format on

struct Dialect {
  /// As SqlSyntaxOf reads it, "mariadb" standing for "mysql".
  std::string_view kind;
  /// Words that a parenthesis may follow without a call, besides those of every kind.
  Names keywords;
  /// Harmless functions of its own besides the aggregates, called by their bare names.
  Names functions;
  /// A user's function of the same name may take a call with arguments, unless the call is written "pg_catalog.f".
  bool overloads = false;
  /// A call with a space before its parenthesis may be a user's function.
  bool needs_adjacent = false;
};

const Dialect kDialects[] = {
    {.kind = "postgre", .keywords = kPostgresKeywords, .functions = kPostgresFunctions, .overloads = true},
    {.kind = "mysql", .keywords = kMySqlKeywords, .functions = kMySqlFunctions, .needs_adjacent = true},
    {.kind = "ms sql", .keywords = kMsSqlKeywords, .functions = kMsSqlFunctions},
    {.kind = "access", .keywords = kAccessKeywords, .functions = kAccessFunctions},
    {.kind = "oracle", .keywords = kOracleKeywords, .functions = kOracleFunctions},
};
/// A kind that is not known has no function that may be trusted.
const Dialect kOtherKinds{.kind = ""};

const Dialect& DialectOf(std::string_view db_type) {
  const std::string_view kind = StartsWithText(db_type, "postgre") ? "postgre"
                                : SameText(db_type, "mariadb")     ? "mysql"
                                                                   : db_type;
  const auto found = std::ranges::find_if(kDialects, [&](const Dialect& d) { return SameText(d.kind, kind); });
  return found == std::end(kDialects) ? kOtherKinds : *found;
}

struct Token {
  enum class Kind { Word, QuotedName, Literal, Mark };
  Kind kind;
  /// A word lower-cased; a mark as its one character.
  std::string text;
  /// Blank space or a comment stands before it.
  bool spaced = false;
};

void AddCode(std::string_view code, bool spaced, std::vector<Token>& tokens) {
  for (std::size_t at = 0; at < code.size();) {
    const auto end =
        static_cast<std::size_t>(std::find_if_not(code.begin() + at, code.end(), IsSqlNameCharacter) - code.begin());
    if (end > at) {
      tokens.push_back({Token::Kind::Word, LowerCase(code.substr(at, end - at)), spaced});
      at = end;
    } else if (!IsBlank(code[at])) {
      tokens.push_back({Token::Kind::Mark, std::string(1, code[at]), spaced});
      ++at;
    } else {
      spaced = true;
      ++at;
      continue;
    }
    spaced = false;
  }
}

/// The statement without its comments.
std::vector<Token> TokensOf(std::string_view sql, SqlSyntax syntax) {
  std::vector<Token> tokens;
  bool after_comment = false;
  for (const auto& [kind, text] : ScanSql(sql, syntax)) {
    if (kind == SqlSpan::Kind::Code) AddCode(text, after_comment, tokens);
    if (kind == SqlSpan::Kind::Literal) tokens.push_back({Token::Kind::Literal, {}});
    if (kind == SqlSpan::Kind::QuotedName) tokens.push_back({Token::Kind::QuotedName, {}});
    after_comment = kind == SqlSpan::Kind::Comment;
  }
  return tokens;
}

bool Is(const Token& token, std::string_view word) { return token.kind == Token::Kind::Word && token.text == word; }
bool IsMark(const Token& token, char mark) { return token.kind == Token::Kind::Mark && token.text[0] == mark; }

bool Listed(Names list, std::string_view word) { return std::ranges::find(list, word) != list.end(); }

class Classifier {
 public:
  Classifier(std::string_view sql, const Dialect& dialect, Guard guard)
      : dialect_(dialect), guard_(guard), tokens_(TokensOf(sql, SqlSyntaxOf(dialect.kind))) {}

  Effect effect() const {
    const auto first = std::ranges::find(tokens_, Token::Kind::Word, &Token::kind);
    if (first == tokens_.end() || !Listed(kReading, first->text)) return Effect::Writes;
    for (std::size_t at = 0; at < tokens_.size(); ++at) {
      if (Writes(at)) return Effect::Writes;
    }
    return Effect::Reads;
  }

 private:
  bool Writes(std::size_t at) const {
    const Token& token = tokens_[at];
    return (token.kind == Token::Kind::Word && Listed(kWriting, token.text)) || IsNextValue(at) ||
           StartsAnotherStatement(at) || (guard_ == Guard::None && IsUnknownCall(at));
  }

  /// "next value for" draws from a sequence.
  bool IsNextValue(std::size_t at) const {
    return at + 2 < tokens_.size() && Is(tokens_[at], "next") && Is(tokens_[at + 1], "value") &&
           Is(tokens_[at + 2], "for");
  }

  bool StartsAnotherStatement(std::size_t at) const { return IsMark(tokens_[at], ';') && at + 1 < tokens_.size(); }

  /// A function of a schema or package, a quoted name or one that the kind's lists do not know.
  bool IsUnknownCall(std::size_t at) const {
    if (at + 1 == tokens_.size() || !IsMark(tokens_[at + 1], '(')) return false;
    const Token& name = tokens_[at];
    if (name.kind == Token::Kind::QuotedName) return true;
    if (name.kind != Token::Kind::Word) return false;
    if (Listed(kNoCall, name.text) || Listed(dialect_.keywords, name.text)) return false;
    if (Listed(kAfterCall, name.text) && at > 0 && IsMark(tokens_[at - 1], ')')) return false;
    if (dialect_.needs_adjacent && tokens_[at + 1].spaced) return true;
    if (at > 0 && IsMark(tokens_[at - 1], '.')) return !(dialect_.overloads && IsSystemCall(at));
    if (dialect_.overloads && Listed(kPostgresSyntax, name.text)) return false;
    return !IsOwnFunction(name.text) || (dialect_.overloads && HasArguments(at));
  }

  bool IsOwnFunction(std::string_view name) const {
    return Listed(kAggregates, name) || Listed(dialect_.functions, name);
  }

  /// "pg_catalog.f(", which no user's function can take.
  bool IsSystemCall(std::size_t at) const {
    return at > 1 && Is(tokens_[at - 2], "pg_catalog") && (at < 3 || !IsMark(tokens_[at - 3], '.')) &&
           IsOwnFunction(tokens_[at].text);
  }

  /// "f()" and "count(*)" fit only the system's own function, which is found first.
  bool HasArguments(std::size_t at) const {
    const std::size_t close = at + 2 < tokens_.size() && IsMark(tokens_[at + 2], '*') ? at + 3 : at + 2;
    return close >= tokens_.size() || !IsMark(tokens_[close], ')');
  }

  const Dialect& dialect_;
  Guard guard_;
  std::vector<Token> tokens_;
};

}  // namespace

Effect EffectOf(std::string_view sql, std::string_view db_type, Guard guard) {
  return Classifier(sql, DialectOf(db_type), guard).effect();
}

}  // namespace rvx
