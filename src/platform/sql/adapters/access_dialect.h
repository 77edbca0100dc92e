#pragma once

// What makes SQLite answer the statements that the system writes for Access.
//
// Dates are stored as "yyyy-mm-dd hh:nn:ss" texts, which sort correctly and which SQLite's own functions read.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "platform/sql/sql_result.h"

struct sqlite3;

namespace rvx {

/// Supplies now, format, lcase, ucase and nvl.
void AddAccessFunctions(sqlite3* database);

/// Reads a stored date, or one written with the day first.
std::optional<TDateTime> TryParseAccessDate(std::string_view text);

/// The words, quoted texts and single signs of a statement, without blanks and comments, as views into it.
std::vector<std::string_view> AccessTokens(std::string_view sql);

/// Drops "for update", counts days in "now() - x", "now() + x" and the difference of two formatted dates, and keeps a
/// Memo column from turning texts that look like numbers into numbers.
std::string TranslateAccessSql(std::string_view sql);

using SqlRunner = std::function<SqlResult(const std::string& sql)>;

/// Carries out "alter table ... modify", "add constraint" and "drop constraint", which SQLite lacks, by building the
/// table anew, all or nothing. False, with nothing done, for any other statement.
bool AlterByRebuilding(std::string_view sql, const SqlRunner& run);

}  // namespace rvx
