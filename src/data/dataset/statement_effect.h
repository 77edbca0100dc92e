#pragma once

#include <string_view>

#include "platform/sql/sql_scanner.h"

namespace rvx {

/// A statement that cannot write may be run again even when it may have run already.
enum class Effect { Reads, Writes };

/// Reads for a select, with or show that stores no rows and calls no function but those of the database's own that
/// change nothing. A call of any other function, one of a user's or one that the list below does not know, writes:
/// it may insert a row or draw a number from a sequence.
Effect EffectOf(std::string_view sql, SqlSyntax syntax);

}  // namespace rvx
