#include <fmt/core.h>

#include "agent/site_database.h"
#include "data/db_manager.h"
#include "foundation/session.h"
#include "provider/provider.h"

namespace rvx {
namespace {

struct DirectTable {
  const char* name;
  const char* columns;
};

// An attachment's transaction id comes from its file name, which allows letters and up to a whole name's length.
constexpr DirectTable kTables[] = {
    {"directsendpkts",
     "pktdate varchar(30),tosite numeric(5),tablename varchar(30),username varchar(50),qrnid numeric(16),"
     "senton varchar(30),status varchar(10)"},
    {"directrecvpkts",
     "pktdate varchar(30),fromsite numeric(5),tablename varchar(30),qrnid numeric(16),recdon varchar(30),"
     "status varchar(300)"},
    {"sendattachments",
     "recordid varchar(20),tosite numeric(3),attachmentfile varchar(255),attachmentpath varchar(255),"
     "tablename varchar(30),transid varchar(255),senton varchar(30),status varchar(1000)"},
    {"recvattachments",
     "recordid varchar(20),fromsite numeric(3),attachmentfile varchar(255),attachmentpath varchar(255),"
     "tablename varchar(30),transid varchar(255),recvedon varchar(30),status varchar(1000),attachmentid varchar(255)"},
};

/// Empty for a kind of database on which no table is created.
std::string CreateStatement(const DirectTable& table, std::string_view db_type) {
  std::string statement = fmt::format("create table {}({})", table.name, table.columns);
  if (db_type == "oracle") return ReplaceAll(ReplaceAll(statement, " varchar(", " varchar2("), " numeric(", " number(");
  return db_type == "mysql" || db_type == "ms sql" || db_type == "postgre" ? statement : "";
}

}  // namespace

void CheckForDirectDBTables(TDBManager& dbm) {
  TQrProvider provider(dbm);
  try {
    for (const DirectTable& table : kTables) {
      if (provider.TableFound(table.name)) continue;
      const std::string statement = CreateStatement(table, dbm.Connection->DbType);
      if (!statement.empty()) provider.ExecSQL(statement, "", "", false);
    }
  } catch (const Exception& error) {
    dbm.gf->DoDebug.Msg(fmt::format(" Error in CheckForDirectDBTables : {}", error.what()));
  }
}

}  // namespace rvx
