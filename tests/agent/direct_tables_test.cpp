// The statements for the databases that cannot run in a test.

#include "agent/site_database.h"
#include "data/db_manager.h"
#include "exchange_fixture.h"
#include "support/recording_database.h"

namespace rvx::test {
namespace {

/// The statements that create tables, when none of the four is there and one that holds `refused` fails.
StringList Created(const std::string& db, const std::string& driver, const std::string& refused = "(none)") {
  RecordingDatabase database;
  database.Fail("where 1=2", SqlError("No such table"), 4);
  database.Fail(refused, SqlError("No room"));
  TDBManager dbm;
  dbm.remoteOpen = dbm.SetDefaultValues = dbm.GetServerDT = false;
  dbm.conXML = XmlDocument::Parse("<c><db>" + db + "</db><driver>" + driver +
                                  "</driver><dbuser>a</dbuser><dbcon>srv</dbcon></c>");
  dbm.ConnectToDatabase("site");
  dbm.gf->DoDebug.SetActive(true);
  CheckForDirectDBTables(dbm);
  return LinesStarting(database.Sql(), "create table");
}

TEST(DirectTables, EachKindOfDatabaseGetsItsOwnTypesAndAFailureIsOnlyTraced) {
  const WorkingFolder here;
  EXPECT_EQ(Created("ms sql", "ado").at(0),
            "create table directsendpkts(pktdate varchar(30),tosite numeric(5),tablename varchar(30),"
            "username varchar(50),qrnid numeric(16),senton varchar(30),status varchar(10))");
  EXPECT_THAT(
      Created("oracle", "dbx"),
      ElementsAre(StartsWith("create table directsendpkts(pktdate varchar2(30),tosite number(5),"),
                  HasSubstr("directrecvpkts"), HasSubstr("sendattachments"), HasSubstr("attachmentid varchar2")));
  EXPECT_THAT(Created("access", "ado"), IsEmpty());

  EXPECT_THAT(Created("oracle", "dbx", "table directrecvpkts"), SizeIs(2));
  EXPECT_THAT(ReadFile("tracemsg.txt"), HasSubstr(" Error in CheckForDirectDBTables : No room"));
}

}  // namespace
}  // namespace rvx::test
