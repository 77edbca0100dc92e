#pragma once

// Turns a login into what an adapter needs.

#include <optional>
#include <string>

#include "platform/sql/adapters/adapters.h"
#include "platform/sql/connection_string.h"

namespace rvx {

/// Of the "name=value" lines of a SqlLogin.
ServerLogin ReadServerLogin(const StringList& parameters);

/// The ODBC string for a connection string; nothing when that means the embedded database.
/// Throws SqlError when the driver that it needs is not installed, as OracleOdbcString does.
std::optional<std::string> OdbcStringFor(const ConnectionString& settings, const OdbcSetup& setup);
std::string OracleOdbcString(const ServerLogin& login, const OdbcSetup& setup);

}  // namespace rvx
