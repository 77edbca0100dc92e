#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "agent/packet_names.h"
#include "support/agent_site.h"

namespace rvx::test {

using testing::Contains, testing::Each, testing::ElementsAre, testing::EndsWith, testing::HasSubstr, testing::IsEmpty;
using testing::MatchesRegex, testing::Not, testing::SizeIs, testing::StartsWith;

using Request = CentralServer::Request;

inline std::string Base(const std::string& name) { return std::string(BaseName(name)); }
inline std::string XmlOf(const std::string& packet) { return "recvpkts/xml/" + Base(packet) + ".xml"; }

/// The lines of a cycle as one text, to look for those that follow each other.
inline std::string Transcript(const StringList& lines) { return Join(lines, "\n") + "\n"; }

inline StringList LinesStarting(const StringList& lines, std::string_view start) {
  StringList found;
  std::ranges::copy_if(lines, std::back_inserter(found), [&](const auto& line) { return line.starts_with(start); });
  return found;
}

/// Site 2, with two-digit site numbers, and a server of each transport in turn.
class ExchangeTest : public testing::TestWithParam<Transport> {
 protected:
  bool http() const { return server.http(); }
  const StoreFolder& remote() const { return server.files(); }

  /// Puts a packet from site 1 on the server, and answers its name.
  std::string Offer(int serial, std::string_view xml = "<packet/>") {
    const std::string name = PacketName(serial, 1, 2);
    remote().Write("site02/send/" + name, Compressed(xml));
    return name;
  }

  /// Queues a packet for site 1, with its row, and answers its name.
  std::string Queue(int serial, std::string_view priority = {}) {
    const std::string name = PacketName(serial, 2, 1, priority);
    site.Write("sendpkts/" + name, "content of " + name);
    site.database().Run("insert into sendpkts (pktdate, status) values ('" + Base(name) + "', 'new');");
    return name;
  }

  /// Two files of unusable names, which `write` puts in place, are named in the first cycle only, and counted in each;
  /// after a restart they are named once more.
  void ExpectUnusableNamesToBeNamedOnce(const StringList& names, const std::function<void(const std::string&)>& write) {
    for (const std::string& name : names) write(name);
    const std::string count = "Files skipped for their names: 2";
    EXPECT_THAT(LinesStarting(site.Cycle(), "Skipping file "), SizeIs(2));
    for (int cycle = 0; cycle < 2; ++cycle) {
      const StringList lines = site.Cycle();
      EXPECT_THAT(LinesStarting(lines, "Skipping file "), IsEmpty());
      EXPECT_THAT(lines, Contains(count).Times(1));
    }
    site.Restart();
    EXPECT_THAT(LinesStarting(site.Cycle(), "Skipping file "), SizeIs(2));
  }

  StringList SendStatuses() { return site.database().Rows("select status from sendpkts order by pktdate"); }
  StringList RecvStatuses() { return site.database().Rows("select status from recvpkts order by pktdate"); }

  CentralServer server{GetParam()};
  AgentSite site{2, server.settings()};
};

}  // namespace rvx::test

#define RVX_OVER_BOTH_TRANSPORTS(suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(Over, suite, testing::Values(Transport::Ftp, Transport::Http), \
                           testing::PrintToStringParamName())
