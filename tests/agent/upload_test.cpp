#include <fmt/core.h>

#include "exchange_fixture.h"

namespace rvx::test {
namespace {

class UploadTest : public ExchangeTest {
 protected:
  UploadTest() { site.Restart({{"xtype", "send"}, {"sendfailedpkts", "true"}}); }

  StringList Arrived() const { return remote().Names("site01/send"); }
};

constexpr const char* kFtpTranscript = R"(Sending data packets...
Uploading file 1
UpdatePktsStatus service call starts.
UpdatePktsStatus service call ends.
Sending images...
Uploading file 1
Sending attachments...
Uploading file 1
Sending file attachemnts...
Uploading file 1
Sending empty(zero-size) data packets to process again...
Uploading file 1
Sending failed packets...
Uploading file 1
Sending patches log...
Uploading file 1
Sending import structure logs...
Sending failed packets to server...
Uploading file 1
End of cycle
)";

constexpr const char* kHttpTranscript = R"(Sending...
Uploading file 1
UpdatePktsStatus service call starts.
UpdatePktsStatus service call ends.
Sending Images...
Uploading file 1
Sending Images Completed.
Sending attachments...
Uploading file 1
Sending attachments completed.
Sending file attachments...
Uploading file 1
Sending file attachments completed.
Sending packets from empty folder...
Uploading file 1
Sending packets completed.
Sending packets from fail folder...
Uploading file 1
Sending packets completed.
Sending patches log ...
Uploading file 1
Sending packets completed.
Sending struct log ...
Uploading file 1
Sending packets completed.
Sending failed packets to server...
Uploading file 1
Sending failed packets to server completed.
End of cycle
)";

TEST_P(UploadTest, EveryKindReachesItsFolderInBothSiteModes) {
  int serial = 0;
  for (const char* sitenos : {"", "5..7"}) {
    site.Restart({{"sitenos", sitenos}});
    const std::string id = std::to_string(++serial);
    const std::string packet = Queue(serial);
    const struct {
      std::string local, remote, name;
    } files[] = {
        {"sendpkts/images/", "site03/send/images/", "logo" + id + "$-$png0203.pkt"},
        {"sendpkts/attachments/", "site01/send/attachments/", "Größe & " + id + "$-$doc0201.pkt"},
        {"sendpkts/fileattachments/", "site01/send/fileattachments/", "T-" + id + "-a$-$pdf0201.PKT"},
        {"empty/", "lost/", PacketName(serial, 1, 2)},
        {"fail/", "fail/", PacketName(serial, 3, 2)},
        {"recvpatches/log/", "patches/site02/Log/", id + ".txt"},
        {"structs/log/", "structs/site02/Log/", id + ".txt"},
        {"recvpkts/log/", "failedpktstrace/", id + ".trc"},
        {"recvpkts/log/", "failedpktstrace/", id + ".xml"},
    };
    const auto content = [](const auto& file) { return file.local == "empty/" ? "" : file.local + file.name; };
    for (const auto& file : files) site.Write(file.local + file.name, content(file));
    site.Write("recvpkts/log/" + id + ".pkt", "stays here");

    EXPECT_THAT(Transcript(site.Cycle()), HasSubstr(http() ? kHttpTranscript : kFtpTranscript));

    for (const auto& file : files) {
      EXPECT_EQ(remote().Read(file.remote + file.name), content(file));
      EXPECT_FALSE(site.Has(file.local + file.name)) << file.name;
    }
    EXPECT_EQ(remote().Read("site01/send/" + packet), "content of " + packet);
    EXPECT_EQ(server.Reports("Uploaded").back(), Base(packet));
    EXPECT_THAT(site.Names("recvpkts/log/trace"), SizeIs(3 * serial));
    EXPECT_THAT(remote().Names("failedpktstrace"), SizeIs(2 * serial));
  }
  EXPECT_THAT(site.database().Rows("select status from sendpkts where senton is not null"),
              ElementsAre("sent", "sent"));
  EXPECT_THAT(site.Names("sendpkts"), IsEmpty());
  EXPECT_THAT(site.Leftovers(), IsEmpty());

  const StringList idle = site.Cycle();
  EXPECT_THAT(LinesStarting(idle, "Sending"), SizeIs(9));
  EXPECT_THAT(LinesStarting(idle, "No "), SizeIs(http() ? 0 : 9));
  EXPECT_THAT(server.Reports("Uploaded"), SizeIs(2));
}

TEST_P(UploadTest, ABatchTakesTheFirstPacketsInTheTransportsOrder) {
  site.Restart({{"maxpps", "0"}});
  const std::string oldest = Queue(4), middle = Queue(3, "100"), earliest = Queue(1), urgent = Queue(2, "005");
  site.Cycle();
  EXPECT_THAT(Arrived(), IsEmpty());

  site.Restart({{"maxpps", "2"}});
  EXPECT_THAT(LinesStarting(site.Cycle(), "Uploading"), ElementsAre("Uploading file 2", "Uploading file 1"));
  EXPECT_THAT(server.Reports("Uploaded"),
              ElementsAre(http() ? Base(oldest) + "," + Base(middle) : Base(urgent) + "," + Base(earliest)));
  site.Cycle();
  EXPECT_THAT(Arrived(), SizeIs(4));
}

TEST_P(UploadTest, ARefusedPacketIsReportedAndSkippedAndTakesNoPlaceInTheBatch) {
  site.Restart({{"maxpps", "2"}});
  const std::string first = Queue(1), refused = Queue(2), last = Queue(3);
  site.Write("fail/" + first, "a later kind");
  server.Refuse(Request::Put, Base(refused));

  EXPECT_THAT(site.Cycle(), Contains(StartsWith(http() ? "UploadFileToHttpServer"
                                                       : "Error while uploading file " + refused +
                                                             ". \n\rquarne/site01/send/" + refused + ": 550 ")));
  EXPECT_THAT(SendStatuses(), ElementsAre("sent", "new", "sent"));
  EXPECT_THAT(server.Reports("Uploaded"), ElementsAre(Base(first) + "," + Base(last)));
  EXPECT_TRUE(remote().Has("fail/" + first));

  server.RefuseNothing();
  site.Cycle();
  EXPECT_THAT(Arrived(), ElementsAre(first, refused, last));
}

TEST_P(UploadTest, AFileRefusedOnceGoesWithinAFewCyclesHoweverBusyTheQueue) {
  site.Restart({{"maxpps", "3"}});
  const std::string refused = Queue(1);
  int serial = 1;
  const auto inflow = [&] {
    for (int i = 0; i < 6; ++i) Queue(++serial);
  };
  inflow();
  server.Refuse(Request::Put, Base(refused));
  site.Cycle();
  EXPECT_FALSE(remote().Has("site01/send/" + refused));

  server.RefuseNothing();
  for (int cycle = 0; cycle < 3 && !remote().Has("site01/send/" + refused); ++cycle) {
    inflow();
    site.Cycle();
  }
  EXPECT_EQ(remote().Read("site01/send/" + refused), "content of " + refused);
  EXPECT_FALSE(site.Has("sendpkts/" + refused));
}

TEST_P(UploadTest, EachUnusableNameIsReportedOnceWhileTheProgramRunsAndCountedInEachCycle) {
  ExpectUnusableNamesToBeNamedOnce({"a$-$png02xx.pkt", "b$-$png02yy.pkt"},
                                   [&](const std::string& name) { site.Write("sendpkts/images/" + name, "x"); });
}

TEST_P(UploadTest, AFileThatIsStillBeingWrittenWaits) {
  const std::string name = PacketName(1, 2, 1);
  {
    File packet(site / ("sendpkts/" + name), File::Mode::Create);
    const File log(site / "recvpatches/log/a.txt", File::Mode::Create);
    packet.Write("first half, ");
    const StringList lines = site.Cycle();
    EXPECT_THAT(LinesStarting(lines, http() ? "UploadFileToHttpServer" : "Error while creating filestream - "),
                SizeIs(http() ? 2 : 1));
    EXPECT_THAT(Arrived(), IsEmpty());
    packet.Write("second half");
  }
  site.Cycle();
  EXPECT_EQ(remote().Read("site01/send/" + name), "first half, second half");
}

TEST_P(UploadTest, AFileReplacedWhileItWasSentIsNotTakenForTheSentOne) {
  const std::string name = Queue(1);
  bool replaced = false;
  {
    const ScopedFileStepHook hook([&](FileStep, const fs::path& path) {
      if (path.string().ends_with(name) && !std::exchange(replaced, true)) site.Write("sendpkts/" + name, "newer");
    });
    site.Cycle();
  }
  ASSERT_TRUE(replaced);
  site.Cycle();
  EXPECT_EQ(remote().Read("site01/send/" + name), "newer");
}

TEST_P(UploadTest, UnusableNamesAreReportedAndTakeNoPlaceInTheBatch) {
  site.Restart({{"maxpps", "1"}});
  const StringList bad = {
      "0000000000000000000000"
      "02x1.pkt",
      "0\r\nDELE a01.pkt", "0\\..\\a01.pkt"};
  for (const std::string& name : bad) site.Write("sendpkts/" + name, "x");
  site.Write("sendpkts/images/a$-$png02xx.pkt", "x");
  site.Write("sendpkts/images/b$-$png0201.pkt", "x");
  const std::string good = Queue(1);

  const StringList skipped = LinesStarting(site.Cycle(), "Skipping file ");
  EXPECT_THAT(skipped, SizeIs(4));
  EXPECT_THAT(skipped, Contains(HasSubstr("0??DELE")));
  EXPECT_THAT(Arrived(), ElementsAre(good));
  EXPECT_THAT(remote().Names("site01/send/images"), SizeIs(1));
  EXPECT_THAT(site.Names("sendpkts"), SizeIs(3));
}

TEST_P(UploadTest, TracesGoOnlyOnRequestAndOverHttpStayUntilTheirXmlHasGone) {
  site.Write("recvpkts/log/alone.trc", "trace");
  site.Restart({{"sendfailedpkts", "false"}});
  EXPECT_THAT(LinesStarting(site.Cycle(), "Sending failed packets to server"), IsEmpty());

  site.Restart({{"sendfailedpkts", "True"}});
  server.Refuse(Request::Put, "alone");
  EXPECT_THAT(site.Cycle(), Contains(http() ? "Error while uploading file alone.trc" : "Error while uploading file"));
  server.RefuseNothing();
  site.Cycle();
  EXPECT_TRUE(remote().Has("failedpktstrace/alone.trc"));
  EXPECT_EQ(site.Has("recvpkts/log/alone.trc"), http());
}

RVX_OVER_BOTH_TRANSPORTS(UploadTest);

using FtpUploadTest = UploadTest;

TEST_P(FtpUploadTest, AFileThatTheServerRefusesForGoodIsReportedAndTheNextGoes) {
  site.Restart({{"maxpps", "1"}});
  const std::string stray = PacketName(1, 2, 9), good = Queue(2);
  site.Write("sendpkts/" + stray, "for a site without a folder");
  site.database().Run("insert into sendpkts (pktdate, status) values ('" + Base(stray) + "', 'new');");
  site.Write("sendpkts/images/a$-$png0209.pkt", "x");
  site.Write("sendpkts/images/b$-$png0201.pkt", "x");

  const std::string lines = Transcript(site.Cycle());
  EXPECT_THAT(lines, HasSubstr(fmt::format("Error while uploading file {0}. \n\rquarne/site09/send/{0}: 553 ", stray)));
  EXPECT_THAT(lines, HasSubstr("Error while uploading file\nquarne/site09/send/images/a$-$png0209.pkt: 553 "));
  EXPECT_THAT(Arrived(), ElementsAre(good));
  EXPECT_THAT(remote().Names("site01/send/images"), ElementsAre("b$-$png0201.pkt"));
  EXPECT_THAT(SendStatuses(), ElementsAre("new", "sent"));
  EXPECT_TRUE(site.Has("sendpkts/" + stray));
  EXPECT_TRUE(site.Has("sendpkts/images/a$-$png0209.pkt"));
}

INSTANTIATE_TEST_SUITE_P(Over, FtpUploadTest, testing::Values(Transport::Ftp), testing::PrintToStringParamName());

}  // namespace
}  // namespace rvx::test
