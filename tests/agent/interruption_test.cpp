// Whatever interrupts the agent, each file is delivered once and gets one row.

#include <fmt/core.h>

#include <cerrno>

#include "exchange_fixture.h"

namespace rvx::test {
namespace {

/// No handler of the agent catches this, so it leaves the disk as the end of the process would.
struct Killed {};

enum class Mishap { Kill, FullDisk };

class InterruptionTest : public ExchangeTest {
 protected:
  /// Runs a cycle in which the disk step of that number, and every later one, meets the mishap. False when the cycle
  /// had fewer steps.
  bool CycleWith(Mishap mishap, int step) {
    site.agent();
    bool struck = false;
    const ScopedFileStepHook hook([&](FileStep kind, const fs::path& path) {
      if (step-- > 0) return;
      if (mishap == Mishap::FullDisk && kind == FileStep::Delete) return;
      struck = true;
      if (mishap == Mishap::Kill) throw Killed();
      throw EOSError("Cannot write " + path.string(), ENOSPC);
    });
    try {
      const std::string said = Transcript(site.Cycle());
      EXPECT_EQ(rvx::Contains(said, "No space left"), struck) << said;
    } catch (const Killed&) {
      site.Restart();
    }
    return struck;
  }

  /// Does as the platform's other components: takes what has been delivered, and posts the rows that are new.
  void Consume() {
    for (const char* folder : {"recvpkts/xml/", "recvpkts/fileattachments/attach/", "recvpatches/", "empty/"}) {
      for (const std::string& name : site.Names(folder)) {
        taken.push_back(site.Read(folder + name));
        DeleteFile(site / (folder + name));
      }
    }
    const std::string waiting =
        leaves_resend ? " where status not in ('Posted', 'resend')" : " where status <> 'Posted'";
    for (const std::string table : {"recvpkts", "recvattachments"}) {
      for (const auto& row : site.database().Rows("select status from " + table + waiting)) posted.push_back(row);
      site.database().Run("update " + table + " set status = 'Posted'" + waiting + ";");
    }
  }

  /// `offer` puts one file on the server, given a serial number.
  void ExpectOnceAtEveryStep(const std::function<void(int)>& offer, const std::string& content,
                             const StringList& statuses) {
    site.Restart({{"xtype", "receive"}});
    site.Cycle();
    int serial = 0;
    for (const Mishap mishap : {Mishap::Kill, Mishap::FullDisk}) {
      for (int step = 0, struck = true; struck; ++step) {
        SCOPED_TRACE(testing::Message() << (mishap == Mishap::Kill ? "killed" : "disk full") << " at step " << step);
        taken = posted = {};
        offer(++serial);
        struck = CycleWith(mishap, step);
        Consume();
        site.Cycle();
        Consume();
        ASSERT_THAT(taken, ElementsAre(content));
        ASSERT_EQ(posted, statuses);
        ASSERT_THAT(site.Leftovers(), IsEmpty());
        ASSERT_THAT(LinesStarting(site.Cycle(), "Downloading"), IsEmpty());
      }
    }
    EXPECT_GT(serial, 20);
    EXPECT_THAT(site.database().Rows("select pktdate from recvpkts group by pktdate having count(*) > 1"), IsEmpty());
  }

  StringList taken;
  StringList posted;
  /// The rows that ask for their packets anew stay so.
  bool leaves_resend = false;
};

TEST_P(InterruptionTest, ANewPacket) {
  ExpectOnceAtEveryStep([&](int serial) { Offer(serial, "<new/>"); }, "<new/>", {"Received"});
}

/// The very same bytes under the same name are known for what was delivered, unless the row asks for them anew.
TEST_P(InterruptionTest, APacketThatIsReallySentAgain) {
  leaves_resend = true;
  const auto ask_again = [&](int) {
    site.database().Run("update recvpkts set status = 'resend';");
    Offer(1, "<same/>");
  };
  ExpectOnceAtEveryStep(ask_again, "<same/>", {"Received"});
}

TEST_P(InterruptionTest, APacketOfSizeZero) {
  ExpectOnceAtEveryStep([&](int serial) { remote().Write("site02/send/" + PacketName(serial, 1, 2), ""); }, "",
                        {"resend"});
}

TEST_P(InterruptionTest, APacketOfSizeZeroWhoseMarkerIsStillQueued) {
  site.Restart({{"xtype", "receive"}});
  site.Cycle();
  int serial = 0;
  for (const Mishap mishap : {Mishap::Kill, Mishap::FullDisk}) {
    for (int step = 0, struck = true; struck; ++step) {
      SCOPED_TRACE(step);
      const std::string name = PacketName(++serial, 1, 2);
      site.Write("empty/" + name, "");
      remote().Write("site02/send/" + name, "");
      struck = CycleWith(mishap, step);
      site.Cycle();
      ASSERT_EQ(RecvStatuses(), StringList(serial, "resend"));
      ASSERT_THAT(site.Leftovers(), IsEmpty());
    }
  }
}

TEST_P(InterruptionTest, AFileAttachment) {
  const auto offer = [&](int serial) {
    remote().Write("site02/send/fileattachments/T-" + std::to_string(serial) + "-a$-$pdf0102.pkt", Compressed("pdf"));
  };
  ExpectOnceAtEveryStep(offer, "pdf", {"Received from file server."});
}

TEST_P(InterruptionTest, APatch) {
  ExpectOnceAtEveryStep([&](int serial) { remote().Write(fmt::format("patches/site02/{}.sql", serial), "alter"); },
                        "alter", {});
}

TEST_P(InterruptionTest, TheDeliveredFileAndItsFolderAreFlushedWhileTheServerStillHasItsCopy) {
  const std::string packet = Offer(1);
  StringList steps;
  const ScopedFileStepHook hook([&](FileStep step, const fs::path& path) {
    if (!remote().Has("site02/send/" + packet)) return;
    if (step == FileStep::Sync) steps.push_back(path == site / "recvpkts/xml" ? "flush folder" : "flush file");
    if (path == site / XmlOf(packet)) steps.push_back(step == FileStep::Rename ? "name it" : "write in place");
  });
  site.Cycle();
  EXPECT_THAT(steps, ElementsAre("flush file", "name it", "flush folder"));
}

TEST_P(InterruptionTest, WhileTheServerKeepsItsCopyOnlyOtherContentCountsAsNew) {
  Offer(1, "<first/>");
  server.Refuse(Request::Delete);
  site.Cycle();
  Consume();
  site.database().Run("delete from recvpkts;");
  site.Cycle();
  Consume();
  EXPECT_THAT(RecvStatuses(), IsEmpty());

  Offer(1, "<second/>");
  server.RefuseNothing();
  site.Cycle();
  Consume();
  EXPECT_THAT(taken, ElementsAre("<first/>", "<second/>"));
  EXPECT_THAT(posted, SizeIs(2));
}

/// The sender's retry breaks off while the server still has the delivered packet, and leaves it empty.
TEST_P(InterruptionTest, WhileTheServerKeepsItsCopyAnEmptyOneIsABrokenRetry) {
  const std::string packet = Offer(1);
  server.Refuse(Request::Delete);
  site.Cycle();
  Consume();
  remote().Write("site02/send/" + packet, "");
  server.RefuseNothing();
  site.Cycle();
  Consume();
  Offer(1);
  site.Cycle();
  Consume();
  EXPECT_THAT(taken, ElementsAre("<packet/>"));
  EXPECT_THAT(posted, ElementsAre("Received"));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

TEST_P(InterruptionTest, ANoteThatAPowerCutHasEmptiedStillPreventsASecondDelivery) {
  const std::string packet = Offer(1);
  server.Refuse(Request::Delete);
  site.Cycle();
  Consume();
  ASSERT_THAT(site.Leftovers(), SizeIs(1));
  WriteFile(site.Leftovers().front(), "");

  server.RefuseNothing();
  site.Cycle();
  Consume();
  EXPECT_THAT(taken, SizeIs(1));
  EXPECT_THAT(posted, SizeIs(1));
  EXPECT_FALSE(remote().Has("site02/send/" + packet));
}

TEST_P(InterruptionTest, ASentPacketLosesNeitherItselfNorItsStatus) {
  site.Restart({{"xtype", "send"}});
  site.Cycle();
  int serial = 0;
  for (const Mishap mishap : {Mishap::Kill, Mishap::FullDisk}) {
    int sent_twice = 0;
    for (int step = 0, struck = true; struck; ++step) {
      SCOPED_TRACE(step);
      const std::string name = Queue(++serial), on_server = "site01/send/" + name;
      struck = CycleWith(mishap, step);
      const bool went = remote().Has(on_server);
      DeleteFile(remote() / on_server);
      site.Cycle();
      ASSERT_TRUE(went || remote().Has(on_server));
      sent_twice += went && remote().Has(on_server);
      ASSERT_THAT(SendStatuses(), Each("sent"));
      ASSERT_THAT(site.Names("sendpkts"), IsEmpty());
      ASSERT_THAT(site.Leftovers(), IsEmpty());
    }
    // Killed in the instant between the server's answer and our note, nobody can know that the packet went.
    EXPECT_EQ(sent_twice, mishap == Mishap::Kill ? 1 : 0);
  }
}

TEST_P(InterruptionTest, ReadOnlyFoldersAreReportedAndNothingGoesOrComesTwice) {
  site.Restart({{"maxpps", "1"}});
  const std::string first = Queue(1), second = Queue(2), incoming = Offer(1);
  {
    const ScopedFileStepHook hook([&](FileStep, const fs::path& path) {
      if (path.parent_path() != site / "sendpkts" && path.parent_path() != site / "recvpkts/xml") return;
      throw EOSError("Cannot change " + path.string(), EROFS);
    });
    for (int cycle = 0; cycle < 3; ++cycle) {
      const StringList lines = site.Cycle();
      EXPECT_THAT(lines, Contains(HasSubstr(first + ": Read-only")));
      EXPECT_THAT(lines, Contains(HasSubstr(XmlOf(incoming) + ": Read-only")));
    }
  }
  EXPECT_THAT(RecvStatuses(), IsEmpty());

  site.Cycle();
  EXPECT_THAT(server.Reports("Uploaded"), ElementsAre(Base(first), Base(second)));
  EXPECT_THAT(site.Names("sendpkts"), IsEmpty());
  EXPECT_THAT(RecvStatuses(), ElementsAre("Received"));
  EXPECT_THAT(site.Leftovers(), IsEmpty());
}

TEST_P(InterruptionTest, AnotherCopyMayRunAWholeCycleAtAnyStepOfOurs) {
  site.Restart({{"sitenos", "0..2"}});
  RecordingView other_view;
  site.Cycle();
  site.Configure({{"sitenos", "1..3"}});
  TfmRVXMain other(other_view);
  other.LoadSettings();
  other.RunCycle();

  for (int step = 0, struck = true; struck; ++step) {
    SCOPED_TRACE(step);
    taken = posted = {};
    Offer(step);
    Queue(step);
    int countdown = step;
    {
      const ScopedFileStepHook hook([&](FileStep, const fs::path&) {
        if (countdown-- != 0) return;
        other.RunCycle();
        Consume();
      });
      site.Cycle();
      struck = countdown < 0;
    }
    Consume();
    ASSERT_THAT(taken, SizeIs(1));
    ASSERT_THAT(posted, SizeIs(1));
    ASSERT_THAT(server.Reports("Uploaded"), SizeIs(step + 1));
    ASSERT_THAT(site.Leftovers(), IsEmpty());
  }
}

RVX_OVER_BOTH_TRANSPORTS(InterruptionTest);

}  // namespace
}  // namespace rvx::test
