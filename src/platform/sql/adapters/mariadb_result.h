#pragma once

#include <mysql.h>

#include "platform/sql/sql_result.h"

namespace rvx {

// Each appends the columns and rows of a result set to an empty `result`, and answers false when the set broke off.

bool ReadMariaDbRows(MYSQL* connection, SqlResult& result);
bool ReadMariaDbRows(MYSQL_STMT* statement, SqlResult& result);

}  // namespace rvx
