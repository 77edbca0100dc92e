#pragma once

#include <memory>

#include "agent/settings.h"
#include "agent/status_tables.h"

namespace rvx {

/// The site's database, connected for as long as this lives.
class SiteDatabase {
 public:
  /// Connects by the name in `settings` and loads the application variables, or throws. `gf` must outlive the result.
  static std::unique_ptr<SiteDatabase> ConnectToProject(TGeneralFunctions& gf, const Settings& settings,
                                                        const MessageSink& add_msg);
  SiteDatabase(std::unique_ptr<TDBManager> dbm, bool direct, MessageSink add_msg);
  ~SiteDatabase();

  int SiteNo() const;
  TDBManager& dbm() { return *dbm_; }
  StatusTables& tables() { return tables_; }

 private:
  std::unique_ptr<TDBManager> dbm_;
  StatusTables tables_;
};

/// Computes the variables that the application properties define, into the session. Qrn_MaxSiteNo among them sets the
/// width of site numbers. Throws when a script fails.
void LoadAppVars(TDBManager& dbm);

/// Creates those tables of direct mode that are missing. A failure is only traced.
void CheckForDirectDBTables(TDBManager& dbm);

}  // namespace rvx
