#pragma once

// What the database functions share.

#include <memory>
#include <string>
#include <string_view>

#include "data/dataset.h"
#include "expr/evaluator.h"
#include "platform/error.h"

namespace rvx {

/// A closed dataset on the evaluator's connection, with `sql` as its command text.
std::unique_ptr<TXDS> BufferedQuery(const TEVAL& eval, std::string_view sql);
/// Runs a statement that gives no rows. A remote login sends every statement by opening it.
void RunStatement(const TEVAL& eval, TXDS& statement);
/// Gives each parameter the value and the type of the variable of its name.
void BindVariables(TEVAL& eval, TXDS& query);
/// Writes a failure of `routine` to the error log and the trace, and answers its message.
std::string ReportFailure(const TEVAL& eval, std::string_view routine, const std::exception& failure);

/// The trimmed items of a comma-separated list, up to the first empty one.
StringList ListItems(std::string_view list);
/// "t" or "true", in any case.
bool IsTrueFlag(std::string_view flag);

}  // namespace rvx
