#include "exchange_fixture.h"
#include "foundation/session.h"
#include "support/agent_process.h"
#include "support/database_server.h"
#include "support/recording_dialogs.h"

namespace rvx::test {
namespace {

const std::string kOutgoing = PacketName(1, 2, 1);
const std::string kIncoming = PacketName(1, 1, 2);
const std::string kAttachment = "site02/send/fileattachments/7$$12-34-it's ü$-$pdf0102.pkt";

/// One packet to send, with its row in `table`, and a packet and a file attachment to receive.
void AddWork(AgentSite& site, const CentralServer& server, const std::string& table = "sendpkts") {
  site.Write("sendpkts/" + kOutgoing, "x");
  site.database().Run("insert into " + table + " (pktdate) values ('" + Base(kOutgoing) + "');");
  server.files().Write("site02/send/" + kIncoming, Compressed("<a/>"));
  server.files().Write(kAttachment, Compressed("pdf"));
}

void ExpectWorkDone(AgentSite& site, const CentralServer& server, const std::string& prefix = "") {
  EXPECT_THAT(site.database().Rows("select status from " + prefix + "sendpkts"), ElementsAre("sent"));
  EXPECT_THAT(site.database().Rows("select pktdate, fromsite, status from " + prefix + "recvpkts"),
              ElementsAre(Base(kIncoming) + "|1|Received"));
  EXPECT_THAT(site.database().Rows("select attachmentid, transid, recordid, attachmentfile from recvattachments"),
              ElementsAre("7|12|34|it's ü.pdf"));
  EXPECT_EQ(site.Read(XmlOf(kIncoming)), "<a/>");
  EXPECT_THAT(server.Reports("Uploaded"), SizeIs(1));
  EXPECT_THAT(server.files().Names("site02/send"), IsEmpty());
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

class SiteDatabaseTest : public testing::TestWithParam<Engine> {
 protected:
  CentralServer server{Transport::Ftp};
};

TEST_P(SiteDatabaseTest, DirectModeCreatesItsTablesOnceAndKeepsThem) {
  AgentSite site(2, server.settings(), GetParam());
  site.database().Run("drop table recvattachments;");
  site.Restart({{"directinsert", "true"}});
  site.Cycle();
  AddWork(site, server, "directsendpkts");
  site.Cycle();
  site.Restart();
  server.files().Write("site02/send/" + kIncoming, Compressed("<a/>"));
  server.files().Write(kAttachment, Compressed("pdf"));
  site.Cycle();

  ExpectWorkDone(site, server, "direct");
  EXPECT_THAT(site.database().Rows("select * from sendattachments"), IsEmpty());
  EXPECT_THAT(site.database().Rows("select * from recvpkts"), IsEmpty());
}

TEST_P(SiteDatabaseTest, DirectModeTakesTransactionIdsWithLettersAndAnOlderTableNamesItsColumn) {
  AgentSite site(2, server.settings(), GetParam());
  site.database().Run("drop table recvattachments;");
  site.Restart({{"directinsert", "true"}});
  const std::string attachment = "site02/send/fileattachments/7$$T12x-34-a$-$pdf0102.pkt";
  server.files().Write(attachment, Compressed("pdf"));
  site.Cycle();
  EXPECT_THAT(site.database().Rows("select transid from recvattachments"), ElementsAre("T12x"));
  EXPECT_FALSE(server.files().Has(attachment));

  // As the tables were made before.
  site.database().Run(
      "drop table recvattachments; create table recvattachments(recordid varchar(20),fromsite numeric(3),"
      "attachmentfile varchar(255),attachmentpath varchar(255),tablename varchar(30),transid numeric(5),"
      "recvedon varchar(30),status varchar(1000),attachmentid varchar(255));");
  site.Restart();
  // Other bytes: the same ones would be known for the attachment delivered before.
  server.files().Write(attachment, Compressed("another pdf"));
  EXPECT_THAT(LinesStarting(site.Cycle(), "Error while executing UpdateRecvAttachmentStatus - "),
              ElementsAre(HasSubstr("transid")));
  EXPECT_TRUE(server.files().Has(attachment));
}

TEST_P(SiteDatabaseTest, ScriptsComputeTheApplicationVariablesAndTheWidthOfSiteNumbers) {
  AgentSite site(2, server.settings(), GetParam());
  site.SetAppVars(R"(<millions value="T">T</millions><digits value="4"/><greeting><l1>greeting := {hello } + digits</l1>
      </greeting><Qrn_MaxSiteNo><l1>n := 9990</l1><l2>Qrn_MaxSiteNo := n + 9</l2></Qrn_MaxSiteNo>)");
  server.files().AddSite(1234);
  site.Write("sendpkts/images/a-name-of-some-length$-$png00021234.pkt", "x");
  site.Cycle();

  const TGeneralFunctions& gf = site.agent().gf();
  EXPECT_THAT(*gf.AppVars, ElementsAre("millions=T", "digits=4", "greeting=hello 4", "Qrn_MaxSiteNo=9999"));
  EXPECT_TRUE(gf.Millions);
  EXPECT_GT(gf.AppVarsLoadDateTime, 0);
  EXPECT_THAT(server.files().Names("site1234/send/images"), SizeIs(1));
}

TEST_P(SiteDatabaseTest, TheProgramReceivesInDirectModeWithAComputedWidthOfSiteNumbers) {
  AgentSite site(2, server.settings(), GetParam());
  site.Restart({{"directinsert", "true"}});
  site.SetAppVars("<Qrn_MaxSiteNo><l1>Qrn_MaxSiteNo := 9990 + 9</l1></Qrn_MaxSiteNo>");
  const std::string packet = "202401011200000000000112340002.pkt";
  server.files().Write("site02/send/" + packet, Compressed("<a/>"));

  AgentProcess agent(site.folder());
  ASSERT_TRUE(agent.WaitForOutput("End of cycle")) << agent.Errors();
  EXPECT_THAT(site.database().Rows("select fromsite, status from directrecvpkts"), ElementsAre("1234|Received"))
      << agent.Output();
  EXPECT_EQ(site.Read(XmlOf(packet)), "<a/>");
}

TEST_P(SiteDatabaseTest, NoNameCanChangeAStatement) {
  AgentSite site(2, server.settings(), GetParam());
  site.database().Run(
      "insert into sendpkts (pktdate, status) values ('other', 'new');"
      "insert into recvpkts (pktdate, status) values ('other', 'Posted');");
  const std::string hostile = "x' or 1=1 or ''=':a";
  site.Write("sendpkts/" + hostile + "0201.pkt", "x");
  for (int time = 0; time < 2; ++time) {
    server.files().Write("site02/send/" + hostile + "0102.pkt", Compressed("<a/>"));
    EXPECT_THAT(LinesStarting(site.Cycle(), "Error"), IsEmpty());
  }
  EXPECT_EQ(site.database().Value("select status from sendpkts"), "new");
  EXPECT_THAT(site.database().Rows("select status from recvpkts order by pktdate"), ElementsAre("Posted", "Received"));
}

TEST_P(SiteDatabaseTest, RowsThatTheDatabaseRefusesAreWrittenLaterAndHoldNothingUp) {
  AgentSite site(2, server.settings(), GetParam());
  site.Restart({{"maxpps", "1"}});
  AddWork(site, server);
  site.database().Run(
      "alter table sendpkts add constraint no_send check (status is null);"
      "alter table recvpkts add constraint no_recv check (fromsite <> 1);"
      "alter table recvattachments add constraint no_attach check (fromsite <> 1);");
  EXPECT_THAT(LinesStarting(site.Cycle(), "Error"),
              ElementsAre(StartsWith("Error while executing UpdateSendStatus - "),
                          StartsWith("Error while executing UpdRecvStatus - "),
                          StartsWith("Error while executing UpdateRecvAttachmentStatus - ")));
  EXPECT_THAT(site.Names("sendpkts"), IsEmpty());

  const std::string next = PacketName(2, 3, 2);
  server.files().Write("site02/send/" + next, Compressed("<a/>"));
  site.Restart();
  site.Cycle();
  EXPECT_THAT(server.files().Names("site02/send"), ElementsAre(kIncoming));

  site.database().Run(
      "alter table sendpkts drop constraint no_send; alter table recvpkts drop constraint no_recv;"
      "alter table recvattachments drop constraint no_attach; delete from recvpkts;");
  site.Cycle();
  ExpectWorkDone(site, server);
}

TEST_P(SiteDatabaseTest, ADatabaseThatIsDownAtTheStartOrGoesDownLaterLosesNothing) {
  DatabaseServer database(GetParam());
  AgentSite site(2, server.settings(), database);
  AddWork(site, server);
  RecordingDialogs desktop;

  database.Stop();
  EXPECT_THAT(site.Cycle(), Not(Contains("Start of cycle")));
  EXPECT_THAT(server.files().Names("pings"), IsEmpty());

  // Nobody retries, so the program ends with the status still owed.
  database.Restart();
  site.view().on_line = [&](const std::string& line) {
    if (line == "Uploading file 1") database.Stop();
  };
  EXPECT_THAT(site.Cycle(), Contains(StartsWith("Error while executing UpdateSendStatus - ")));
  EXPECT_TRUE(std::exchange(desktop.terminated, false));

  database.Restart();
  site.Restart();
  site.view().on_line = [&](const std::string& line) {
    if (line.starts_with("Updating")) database.Stop();
  };
  desktop.retry = [&] {
    database.Restart();
    return true;
  };
  site.Cycle();
  site.Cycle();
  ExpectWorkDone(site, server);
}

INSTANTIATE_TEST_SUITE_P(On, SiteDatabaseTest, testing::Values(Engine::Postgres, Engine::MariaDb),
                         testing::PrintToStringParamName());

TEST(SiteDatabase, AConnectThatFailsSaysWhyAndRunsNoStage) {
  const CentralServer server(Transport::Http);
  AgentSite site(2, server.settings());
  site.SetAppVars(R"(<Qrn_MaxSiteNo value="many"/>)");
  EXPECT_THAT(site.Cycle(), ElementsAre("Connecting to project site", HasSubstr("many"), "End of cycle"));

  site.SetAppVars(R"(<Qrn_MaxSiteNo value="0"/>)");
  EXPECT_THAT(site.Cycle(), Contains("Connection Successful"));
  EXPECT_EQ(site.agent().gf().LenMaxSiteNo, 3);

  site.Restart({{"clientlogin", ""}});
  EXPECT_THAT(site.Cycle(), ElementsAre("Connecting to project ", HasSubstr("clientlogin"), "End of cycle"));
}

}  // namespace
}  // namespace rvx::test
