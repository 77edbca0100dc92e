#include "agent/site_database.h"

#include "data/db_manager.h"
#include "foundation/session.h"

namespace rvx {

std::unique_ptr<SiteDatabase> SiteDatabase::ConnectToProject(TGeneralFunctions& gf, const Settings& settings,
                                                             const MessageSink& add_msg) {
  add_msg("Connecting to project " + settings.ProjectName);
  gf.connectionname = settings.ProjectName;
  auto dbm = std::make_unique<TDBManager>();
  dbm->SetMygf(gf);
  dbm->ConnectToDatabase(settings.ProjectName);
  if (!dbm->ErrorStr.empty()) {
    add_msg(dbm->ErrorStr);
    throw Exception(dbm->ErrorStr);
  }
  if (dbm->Connection == nullptr) throw Exception("No connection is named by the setting \"clientlogin\"");

  auto database = std::make_unique<SiteDatabase>(std::move(dbm), settings.IsDirectDBPost, add_msg);
  LoadAppVars(database->dbm());
  add_msg("Connection Successful");
  return database;
}

SiteDatabase::SiteDatabase(std::unique_ptr<TDBManager> dbm, bool direct, MessageSink add_msg)
    : dbm_(std::move(dbm)), tables_(*dbm_, direct, std::move(add_msg)) {}

SiteDatabase::~SiteDatabase() = default;

int SiteDatabase::SiteNo() const { return dbm_->Connection->SiteNo; }

}  // namespace rvx
