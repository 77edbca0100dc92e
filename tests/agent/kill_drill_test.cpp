// Real agents are killed at random moments, and their database restarted, while packets flow from site 1 to site 2.

#include <random>
#include <thread>

#include "exchange_fixture.h"
#include "support/agent_process.h"
#include "support/database_server.h"

namespace rvx::test {
namespace {

constexpr int kRounds = 4;
constexpr int kPacketsPerRound = 60;

/// Large enough that a kill can fall inside its transfer, and different for each packet.
std::string XmlFor(const std::string& base) {
  std::seed_seq seed(base.begin(), base.end());
  std::mt19937 random(seed);
  std::string xml = "<packet>";
  for (std::size_t size = random() % 100000; xml.size() < size;) xml += std::to_string(random());
  return xml + "</packet>";
}

class KillDrill : public testing::TestWithParam<Transport> {
 protected:
  KillDrill() {
    for (AgentSite* site : {&sender, &receiver}) {
      site->Restart({{"sitenos", "1..2"}, {"exchangeinterval", "20"}, {"maxpps", "7"}, {"serverlogin", ""}});
    }
  }

  /// One sender, and two copies that share the receiver's folders and compete for the same packets.
  void StartAgents() {
    for (const AgentSite* site : {&sender, &receiver, &receiver}) {
      agents.push_back(std::make_unique<AgentProcess>(site->folder()));
    }
  }

  void Queue(const std::string& name) { sender.Write("sendpkts/" + name, Compressed(XmlFor(Base(name)))); }

  void QueueNewPackets() {
    std::string rows;
    for (int i = 0; i < kPacketsPerRound; ++i) {
      packets.push_back(PacketName(static_cast<int>(packets.size()), 1, 2));
      rows += "insert into sendpkts (pktdate) values ('" + Base(packets.back()) + "');";
    }
    sender.database().Run(rows);
    std::for_each(packets.end() - kPacketsPerRound, packets.end(), [&](const std::string& name) { Queue(name); });
  }

  /// Does as the platform: checks what has arrived, and sends again what was reported lost.
  void Attend() {
    for (const std::string& name : receiver.Names("recvpkts/xml")) {
      ASSERT_TRUE(receiver.Read("recvpkts/xml/" + name) == XmlFor(Base(name))) << name << " is not whole";
      DeleteFile(receiver / ("recvpkts/xml/" + name));
      ++deliveries[Base(name)];
    }
    for (const std::string& name : sender.Names("lost")) {
      DeleteFile(sender / ("lost/" + name));
      Queue(name);
    }
  }

  bool AttendUntil(const std::function<bool()>& condition) {
    return WaitUntil([&] {
      Attend();
      return condition();
    });
  }

  bool AllIsDone() {
    const std::string all = std::to_string(packets.size());
    return deliveries.size() == packets.size() && sender.Names("sendpkts").empty() && sender.Leftovers().empty() &&
           server.files().Names("site02/send").empty() && receiver.Leftovers().empty() &&
           sender.database().Value("select count(*) from sendpkts where status = 'sent'") == all &&
           receiver.database().Value("select count(distinct pktdate) from recvpkts where status = 'Received'") == all;
  }

  DatabaseServer database{Engine::Postgres};
  CentralServer server{GetParam()};
  AgentSite sender{1, server.settings(), database};
  AgentSite receiver{2, server.settings(), database};
  std::vector<std::unique_ptr<AgentProcess>> agents;
  StringList packets;
  std::map<std::string, int> deliveries;
};

TEST_P(KillDrill, EveryPacketArrivesWholeWithOneRow) {
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < kRounds; ++round) {
    QueueNewPackets();
    const std::size_t goal = deliveries.size() + 1 + random() % 10;
    StartAgents();
    ASSERT_TRUE(AttendUntil([&] { return deliveries.size() >= goal; })) << agents.back()->Output();
    if (round % 2 == 1) database.Restart();
    std::ranges::shuffle(agents, random);
    for (; !agents.empty(); agents.pop_back()) std::this_thread::sleep_for(std::chrono::microseconds(random() % 9000));
  }

  StartAgents();
  ASSERT_TRUE(AttendUntil([&] { return deliveries.size() >= packets.size() / 2; }));
  database.Restart();
  ASSERT_TRUE(AttendUntil([&] { return AllIsDone(); })) << deliveries.size() << " of " << packets.size();
  Attend();
  EXPECT_THAT(receiver.database().Rows("select pktdate from recvpkts group by pktdate having count(*) > 1"), IsEmpty());

  // Only a sender that is killed just as the server takes a packet sends it again, which is once a round at most.
  int repeats = 0;
  for (const auto& [base, count] : deliveries) repeats += count - 1;
  EXPECT_LE(repeats, kRounds);
}

RVX_OVER_BOTH_TRANSPORTS(KillDrill);

}  // namespace
}  // namespace rvx::test
