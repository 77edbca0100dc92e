#pragma once

#include <string_view>

namespace rvx {

/// A statement that cannot write may be run again even when it may have run already.
enum class Effect { Reads, Writes };

/// What keeps a statement from writing, besides its text.
enum class Guard {
  None,
  /// It runs inside a read-only transaction, where the server refuses every write of a function, so its calls are not
  /// looked at. What its text shows still writes.
  ReadOnly,
};

/// Reads for one select, with or show that stores no rows and calls no function but those of the database kind's own
/// that change nothing. `db_type` is the kind, as SqlSyntaxOf reads it. Any other call writes: it may insert a row or
/// draw a number from a sequence. So does a call that a user's function may take over: one of another kind's
/// functions, and on PostgreSQL one with arguments that a user's overload may fit better. So does code after a ";",
/// which is a statement of its own. Under Guard::ReadOnly calls are left to the server. The statement is read once,
/// keeping views of a few tokens at a time.
Effect EffectOf(std::string_view sql, std::string_view db_type, Guard guard = Guard::None);

}  // namespace rvx
