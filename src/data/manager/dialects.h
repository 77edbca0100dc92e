#pragma once

#include <string_view>

namespace rvx {

class TGeneralFunctions;

/// How a kind of database spells what the core writes into statements. A null entry leaves the session's as it is.
struct Dialect {
  std::string_view kind;
  /// The driver through which the kind is reached.
  std::string_view driver;
  const char* currencytable;
  const char* SQLLower;
  const char* forupdate;
  const char* SqlNull;
  const char* nullcds;
  const char* dbdateformat;
  const char* DbDateString;
  /// Answers the server's time as "sdt".
  const char* server_time;
};

/// Null for an unknown kind.
const Dialect* FindDialect(std::string_view kind);
void StoreDialect(const Dialect& dialect, TGeneralFunctions& gf);
/// Stores the few strings that a remote login needs, by the session's remotedbType.
void StoreRemoteDialect(TGeneralFunctions& gf);

}  // namespace rvx
