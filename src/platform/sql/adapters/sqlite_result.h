#pragma once

#include <sqlite3.h>

#include "platform/sql/sql_result.h"

namespace rvx {

/// Steps `statement` to its end, into an empty `result`. False when it failed.
bool ReadSqliteRows(sqlite3_stmt* statement, SqlResult& result);

}  // namespace rvx
