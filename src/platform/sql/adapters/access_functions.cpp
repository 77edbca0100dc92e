#include <sqlite3.h>

#include "platform/sql/adapters/access_dialect.h"
#include "platform/sql/sql_value.h"
#include "platform/strings.h"

namespace rvx {
namespace {

using Arguments = sqlite3_value**;

std::string_view TextOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void AnswerText(sqlite3_context* call, const std::string& text) {
  sqlite3_result_text64(call, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

/// In whole seconds, so that it compares equal to the same date written in a statement.
void AnswerDate(sqlite3_context* call, TDateTime value) { AnswerText(call, SqlDateTimeText(value).substr(0, 19)); }

std::optional<TDateTime> TryParseDayFirst(std::string_view text) {
  for (const TFormatSettings& regional : {InvariantFormatSettings(), FormatSettings()}) {
    TFormatSettings settings = regional;
    settings.ShortDateFormat = "dd/mm/yyyy";
    if (const auto value = TryStrToDateTime(text, settings)) return value;
  }
  return std::nullopt;
}

void CurrentTime(sqlite3_context* call, Arguments /*arguments*/) { AnswerDate(call, Now()); }

/// Writes a stored date by a pattern. Given a date with the day first it answers the stored form instead, because
/// that is how the system's statements write a date, counting on the database to convert the text.
void Format(sqlite3_context* call, Arguments arguments) {
  const std::string_view text = TextOf(arguments[0]);
  if (const auto stored = TryParseSqlDateTime(text)) {
    AnswerText(call, FormatDateTime(TextOf(arguments[1]), *stored, InvariantFormatSettings()));
  } else if (const auto written = TryParseDayFirst(text)) {
    AnswerDate(call, *written);
  } else {
    sqlite3_result_value(call, arguments[0]);
  }
}

template <std::string (*Change)(std::string_view)>
void ChangeCase(sqlite3_context* call, Arguments arguments) {
  if (sqlite3_value_type(arguments[0]) != SQLITE_NULL) AnswerText(call, Change(TextOf(arguments[0])));
}

void FirstNotNull(sqlite3_context* call, Arguments arguments) {
  sqlite3_result_value(call, arguments[sqlite3_value_type(arguments[0]) == SQLITE_NULL ? 1 : 0]);
}

/// A date moved by a number of days, or the days between two dates; null for anything else.
template <int Sign>
void AddDays(sqlite3_context* call, Arguments arguments) {
  const std::optional<TDateTime> date = TryParseAccessDate(TextOf(arguments[0]));
  if (!date) return;
  const int type = sqlite3_value_numeric_type(arguments[1]);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    AnswerDate(call, *date + Sign * sqlite3_value_double(arguments[1]));
  } else if (const auto other = TryParseAccessDate(TextOf(arguments[1]))) {
    sqlite3_result_double(call, *date + Sign * *other);
  }
}

struct Function {
  const char* name;
  int argument_count;
  void (*body)(sqlite3_context*, Arguments);
};

constexpr Function kFunctions[] = {
    {"now", 0, CurrentTime},        {"format", 2, Format},        {"lcase", 1, ChangeCase<LowerCase>},
    {"nvl", 2, FirstNotNull},       {"date_plus", 2, AddDays<1>}, {"ucase", 1, ChangeCase<UpperCase>},
    {"date_minus", 2, AddDays<-1>},
};

void Call(sqlite3_context* call, int /*count*/, Arguments arguments) {
  try {
    static_cast<const Function*>(sqlite3_user_data(call))->body(call, arguments);
  } catch (const std::exception& error) {
    sqlite3_result_error(call, error.what(), -1);
  }
}

}  // namespace

std::optional<TDateTime> TryParseAccessDate(std::string_view text) {
  const std::optional<TDateTime> stored = TryParseSqlDateTime(text);
  return stored ? stored : TryParseDayFirst(text);
}

void AddAccessFunctions(sqlite3* database) {
  for (const Function& function : kFunctions) {
    sqlite3_create_function(database, function.name, function.argument_count, SQLITE_UTF8,
                            const_cast<Function*>(&function), Call, nullptr, nullptr);
  }
}

}  // namespace rvx
