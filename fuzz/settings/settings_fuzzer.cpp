// The two settings files.

#include "agent/settings.h"
#include "data/db_manager.h"
#include "foundation/session.h"
#include "fuzz.h"
#include "platform/sql/connection_string.h"
#include "platform/sql/sql_connect.h"

namespace rvx {
namespace {

void ReadSettings(std::string_view text) {
  WriteFile("qrprops.xml", text);
  TGeneralFunctions gf;
  Settings settings;
  LoadQrProps(gf);
  ReadProgramSettings(gf, settings);
  ReadExchangeSettings(gf, settings);
  GetExchangeInterval(gf);
  GetFTPDetails(gf, settings);
}

/// Goes as far as the login, which never leaves the process.
void Connect(std::string_view text) {
  const ScopedSqlDriverFactory refusing([](const SqlLogin& login) -> std::unique_ptr<SqlDriver> {
    throw SqlError(ConnectionString(login.connection_string)["Provider"]);
  });
  WriteFile("qrapps.xml", text);
  XmlDocument::Load("qrapps.xml");
  TDBManager dbm;
  dbm.gf->DoDebug.Qrn_logfname = "/dev/null";
  dbm.ConnectToDatabase("site");
}

}  // namespace

void Fuzz(std::string_view input) { Contains(input, "dbuser") ? Connect(input) : ReadSettings(input); }

}  // namespace rvx
