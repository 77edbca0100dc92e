#pragma once

#include <string>
#include <string_view>

namespace rvx {

/// `text` in single quotes, escaped so that a database of the kind `db_type` reads exactly that text. Every value
/// that is written into a statement goes through here.
std::string SqlLiteral(std::string_view db_type, std::string_view text);

}  // namespace rvx
