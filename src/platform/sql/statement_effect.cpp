#include "platform/sql/statement_effect.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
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
    "cast", "coalesce", "extract", "greatest", "least", "normalize", "nullif", "position", "trim",
};
// These call the system's own function only in their keyword form: with commas they are plain calls.
constexpr std::string_view kSubstringWords[] = {"from", "for"};
constexpr std::string_view kOverlayWords[] = {"placing"};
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

/// A function whose parentheses call the system's own only when one of `words` stands in them.
struct KeywordForm {
  std::string_view name;
  Names words;
};

constexpr KeywordForm kPostgresForms[] = {{"substring", kSubstringWords}, {"overlay", kOverlayWords}};

struct Dialect {
  /// As SqlSyntaxOf reads it, "mariadb" standing for "mysql".
  std::string_view kind;
  /// What a name may hold besides letters, digits and "_", after its first character.
  std::string_view name_marks = "$#@";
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
    {.kind = "postgre",
     .name_marks = "$",
     .keywords = kPostgresKeywords,
     .functions = kPostgresFunctions,
     .overloads = true},
    {.kind = "mysql",
     .name_marks = "$",
     .keywords = kMySqlKeywords,
     .functions = kMySqlFunctions,
     .needs_adjacent = true},
    {.kind = "ms sql", .keywords = kMsSqlKeywords, .functions = kMsSqlFunctions},
    {.kind = "access", .name_marks = "$", .keywords = kAccessKeywords, .functions = kAccessFunctions},
    {.kind = "oracle", .name_marks = "$#", .keywords = kOracleKeywords, .functions = kOracleFunctions},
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
  /// A word as written; a mark as its one character.
  std::string_view text;
  /// Blank space or a comment stands before it.
  bool spaced = false;
};

/// The tokens of a statement without its comments, one at a time. They point into the statement.
class TokenReader {
 public:
  TokenReader(std::string_view sql, SqlSyntax syntax, std::string_view name_marks)
      : spans_(sql, syntax), name_marks_(name_marks) {}

  std::optional<Token> Next() {
    SkipBlanks();
    while (code_.empty()) {
      const std::optional<SqlSpan> span = spans_.Next();
      if (!span) return std::nullopt;
      if (span->kind == SqlSpan::Kind::Literal) return Take(Token::Kind::Literal, span->text);
      if (span->kind == SqlSpan::Kind::QuotedName) return Take(Token::Kind::QuotedName, span->text);
      if (span->kind == SqlSpan::Kind::Comment) spaced_ = true;
      if (span->kind == SqlSpan::Kind::Code) code_ = span->text;
      SkipBlanks();
    }
    if (!IsSqlNameCharacter(code_[0])) return TakeCode(Token::Kind::Mark, 1);
    const auto end = std::ranges::find_if_not(code_, [&](char c) { return IsNameCharacter(c); });
    return TakeCode(Token::Kind::Word, static_cast<std::size_t>(end - code_.begin()));
  }

 private:
  bool IsNameCharacter(char c) const { return IsSqlNameCharacter(c) || name_marks_.find(c) != std::string_view::npos; }

  void SkipBlanks() {
    const std::size_t blanks = std::ranges::find_if_not(code_, [](char c) { return IsBlank(c); }) - code_.begin();
    if (blanks > 0) spaced_ = true;
    code_.remove_prefix(blanks);
  }

  Token Take(Token::Kind kind, std::string_view text) { return {kind, text, std::exchange(spaced_, false)}; }

  Token TakeCode(Token::Kind kind, std::size_t size) {
    const Token token = Take(kind, code_.substr(0, size));
    code_.remove_prefix(size);
    return token;
  }

  SqlSpanReader spans_;
  std::string_view name_marks_;
  /// What is left of the code that is being read.
  std::string_view code_;
  bool spaced_ = false;
};

bool Listed(Names list, std::string_view word) {
  return std::ranges::any_of(list, [&](std::string_view listed) { return SameText(listed, word); });
}

bool Is(const Token* token, std::string_view word) {
  return token && token->kind == Token::Kind::Word && SameText(token->text, word);
}
bool IsMark(const Token* token, char mark) {
  return token && token->kind == Token::Kind::Mark && token->text[0] == mark;
}

/// Reads a statement token by token and stops at the first that may write, looking at most three tokens either way.
/// What it keeps grows only with keyword forms nested in one another, not with the statement's length.
class Classifier {
 public:
  Classifier(std::string_view sql, const Dialect& dialect, Guard guard)
      : dialect_(dialect), guard_(guard), tokens_(sql, SqlSyntaxOf(dialect.kind), dialect.name_marks) {}

  Effect effect() {
    bool read = false;
    for (bool more = Fill(); more; more = Advance()) {
      if (!read && At(0)->kind == Token::Kind::Word) {
        if (!Listed(kReading, At(0)->text)) return Effect::Writes;
        read = true;
      }
      if (Writes()) return Effect::Writes;
    }
    return read && (forms_.empty() || guard_ == Guard::ReadOnly) ? Effect::Reads : Effect::Writes;
  }

 private:
  static constexpr std::size_t kReach = 3;

  /// The current token, or one up to kReach before or after it; null beyond the statement.
  const Token* At(std::ptrdiff_t offset) const {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(current_) + offset;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(read_)) return nullptr;
    return &window_[static_cast<std::size_t>(at) % window_.size()];
  }

  /// False once no token is left.
  bool Fill() {
    while (read_ <= current_ + kReach) {
      const std::optional<Token> token = tokens_.Next();
      if (!token) break;
      window_[read_++ % window_.size()] = *token;
    }
    return current_ < read_;
  }

  bool Advance() {
    ++current_;
    return Fill();
  }

  bool Writes() {
    const Token& token = *At(0);
    if ((token.kind == Token::Kind::Word && Listed(kWriting, token.text)) || IsNextValue() ||
        StartsAnotherStatement()) {
      return true;
    }
    // Both keep count of parentheses and keyword forms, so both are asked even where calls are left to the server.
    const bool leaves_form = LeavesAKeywordForm();
    const bool unknown_call = IsUnknownCall();
    return guard_ == Guard::None && (leaves_form || unknown_call);
  }

  /// "next value for" draws from a sequence.
  bool IsNextValue() const { return Is(At(0), "next") && Is(At(1), "value") && Is(At(2), "for"); }

  bool StartsAnotherStatement() const { return IsMark(At(0), ';') && At(1); }

  /// Counts parentheses, and tells when those of a keyword form close before its keyword came.
  bool LeavesAKeywordForm() {
    const Token& token = *At(0);
    const bool in_form = !forms_.empty() && forms_.back().depth == depth_;
    if (in_form && token.kind == Token::Kind::Word && Listed(forms_.back().form->words, token.text)) forms_.pop_back();
    if (IsMark(&token, '(')) ++depth_;
    if (!IsMark(&token, ')')) return false;
    if (depth_ > 0) --depth_;
    return in_form;
  }

  /// A function of a schema or package, a quoted name or one that the kind's lists do not know.
  bool IsUnknownCall() {
    if (!IsMark(At(1), '(')) return false;
    const Token& name = *At(0);
    if (name.kind == Token::Kind::QuotedName) return true;
    if (name.kind != Token::Kind::Word) return false;
    if (Listed(kNoCall, name.text) || Listed(dialect_.keywords, name.text)) return false;
    if (Listed(kAfterCall, name.text) && IsMark(At(-1), ')')) return false;
    if (dialect_.needs_adjacent && At(1)->spaced) return true;
    if (IsMark(At(-1), '.')) return !(dialect_.overloads && IsSystemCall());
    if (dialect_.overloads && Listed(kPostgresSyntax, name.text)) return false;
    if (dialect_.overloads && StartsAKeywordForm(name.text)) return false;
    return !IsOwnFunction(name.text) || (dialect_.overloads && HasArguments());
  }

  bool StartsAKeywordForm(std::string_view name) {
    const auto form =
        std::ranges::find_if(kPostgresForms, [&](const KeywordForm& f) { return SameText(f.name, name); });
    if (form == std::end(kPostgresForms)) return false;
    forms_.push_back({.form = &*form, .depth = depth_ + 1});
    return true;
  }

  bool IsOwnFunction(std::string_view name) const {
    return Listed(kAggregates, name) || Listed(dialect_.functions, name);
  }

  /// "pg_catalog.f(", which no user's function can take.
  bool IsSystemCall() const { return Is(At(-2), "pg_catalog") && !IsMark(At(-3), '.') && IsOwnFunction(At(0)->text); }

  /// "f()" and "count(*)" fit only the system's own function, which is found first.
  bool HasArguments() const { return !IsMark(At(IsMark(At(2), '*') ? 3 : 2), ')'); }

  struct OpenForm {
    const KeywordForm* form;
    /// Of the parentheses open inside the form's own.
    std::size_t depth;
  };

  const Dialect& dialect_;
  Guard guard_;
  TokenReader tokens_;
  /// The current token and up to kReach before and after it, each at its number modulo the size.
  std::array<Token, 2 * kReach + 1> window_{};
  /// The number of tokens read, and that of the current one.
  std::size_t read_ = 0;
  std::size_t current_ = 0;
  /// Parentheses open before the current token.
  std::size_t depth_ = 0;
  /// Keyword forms whose keyword has not come yet, the innermost last.
  std::vector<OpenForm> forms_;
};

}  // namespace

Effect EffectOf(std::string_view sql, std::string_view db_type, Guard guard) {
  return Classifier(sql, DialectOf(db_type), guard).effect();
}

}  // namespace rvx
