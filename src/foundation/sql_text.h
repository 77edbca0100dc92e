#pragma once

// Pieces of SQL by kind of database. `dbtype` is compared exactly: "ms sql", "oracle", "mysql", "access" or another.

#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/field_type.h"
#include "platform/sql/sql_scanner.h"

namespace rvx {

/// The unquoted text that goes into the session's DbDateString.
std::string ConvertToDBDateTime(std::string_view dbtype, TDateTime value);
/// A whole SQL expression or quoted literal.
std::string ConvertDateTime(std::string_view dbtype, TDateTime value);
/// Opens two brackets, which the caller closes.
std::string SQLTrimLower(std::string_view dbtype);

/// Lower-cases the name after each `keyword` (such as " from ", in lower case) and the first other mention of that
/// name, and turns line breaks into spaces. Text literals stay as they are, and a comment keeps its line breaks.
std::string CallChangeTableNametoLowercase(std::string_view sql, std::string_view keyword,
                                           SqlSyntax syntax = SqlSyntax::Standard);

/// "Character", "Numeric", "Date", "Text", "Image" or "Unknown"; empty for a type that has no name.
std::string GetDataType(TFieldType type);

}  // namespace rvx
