#pragma once

// What the files of the manager need of each other.

#include <string>
#include <string_view>

#include "data/db_manager.h"
#include "foundation/session.h"
#include "platform/desktop.h"

namespace rvx {

/// The manager tool takes no connection number, reads no properties and stores its passwords plain.
inline bool IsManagerTool(const TGeneralFunctions& gf) { return gf.dbmflag == "qrnman"; }

inline void LogFailure(const TDBManager& dbm, std::string_view operation, std::string_view message) {
  dbm.gf->LogFailure("uDBManager", operation, message);
}

/// Tries `work` up to `attempts` times, logs each failure, and throws the last. Once the program is ending there is
/// no further attempt, which would only ask the user again.
template <typename Work>
auto Persistently(const TDBManager& dbm, std::string_view operation, int attempts, Work work) {
  for (int attempt = 1;; ++attempt) {
    try {
      return work();
    } catch (const Exception& failure) {
      LogFailure(dbm, operation, failure.what());
      if (attempt == attempts || CurrentEventPump().Terminated()) throw;
    }
  }
}

/// The password of the current connection, whose file is named after `user`.
std::string FindLoginPassword(TDBManager& dbm, const std::string& user);

/// Opens the current connection, whose kind must be known, with the routine of that kind.
void LogIn(TDBManager& dbm);
/// Makes PostgreSQL look for tables in the schemas that the connection's login names.
void SetSearchPath(SqlDriver& driver, const TConnection& connection);

/// Major and minor version.
std::pair<int, int> MariaDbVersion(TDBManager& dbm);

/// Reads the application properties into the session.
void SetDefaults(TDBManager& dbm);

}  // namespace rvx
