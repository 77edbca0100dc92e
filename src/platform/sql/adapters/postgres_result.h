#pragma once

#include <libpq-fe.h>

#include "platform/sql/sql_result.h"

namespace rvx {

inline constexpr Oid kPostgresBytea = 17;

/// Of a successful result in text format.
SqlResult ReadPostgresResult(PGresult* source);

}  // namespace rvx
