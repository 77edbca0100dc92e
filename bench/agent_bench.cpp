#include <fmt/core.h>

#include <random>

#include "agent/agent.h"
#include "agent/packet_list.h"
#include "agent/transfer/delivery_memory.h"
#include "foundation/compression.h"
#include "harness.h"
#include "platform/numbers.h"
#include "support/agent_process.h"
#include "support/ftp_server.h"
#include "support/site.h"
#include "support/web_server.h"

namespace rvx::bench {
namespace {

constexpr int kPackets = 1000;
constexpr std::size_t kMegabyte = 1 << 20;

/// Bytes that do not compress.
std::string Noise(std::size_t size) {
  std::mt19937 random(1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

/// From site 1 to itself, so that one site can be both ends.
std::string BaseName(int serial) { return fmt::format("20250101120000{:08}001001", serial); }

class SilentView : public MessageView {
  void AddLine(const std::string&) override {}
  void SetCaption(const std::string&) override {}
};

/// Site 1 on PostgreSQL, with its folder as the current one, and a server of each transport.
class Exchange {
 public:
  Exchange() { fs::current_path(site_.folder()); }

  Contender OurSending(bool http) {
    return {http ? "HTTP" : "FTP", [this] { CycleUntilEmpty("sendpkts"); },
            [=, this] {
              StartAgent(http, "send");
              QueuePackets();
            }};
  }

  Contender OurReceiving(bool http) {
    return {http ? "HTTP" : "FTP", [=, this] { CycleUntilEmpty(SendFolder(http)); },
            [=, this] {
              StartAgent(http, "receive");
              OfferPackets(http);
            }};
  }

  Contender PeerSending() {
    const auto work = [this] {
      Lftp("mput -E -O quarne/site01/send sendpkts/*.pkt");
      Psql(site_.database(), "peer.sql");
    };
    return {"lftp mput -E, psql", work, [this] {
              QueuePackets();
              WriteStatements(
                  "update sendpkts set senton = '01/01/2025 12:00:00', status = 'sent' where pktdate = '{}';\n");
            }};
  }

  Contender PeerReceiving() {
    const auto work = [this] {
      Lftp("mget -E -O recvpkts quarne/site01/send/*.pkt");
      for (int serial = 0; serial < kPackets; ++serial) {
        File xml("recvpkts/xml/" + BaseName(serial) + ".xml", File::Mode::Create);
        xml.Write(TCompress::DecompressStream(ReadFile("recvpkts/" + BaseName(serial) + ".pkt")));
        xml.Sync();
      }
      Psql(site_.database(), "peer.sql");
    };
    return {
        "lftp mget -E, unpack and flush, psql", work, [this] {
          OfferPackets(false);
          WriteStatements(
              "insert into recvpkts values ('{}', 1, '01/01/2025 12:00:00', 'NA', 0, 'Received', 'To be posted');\n");
        }};
  }

  void IdleMemory() {
    WriteSettings(false, "both");
    test::AgentProcess rvx(site_.folder());
    Await(rvx, "End of cycle", 20);
    const double early = Megabytes(rvx, "VmRSS");
    Await(rvx, "End of cycle", 1020);
    Report("Idle memory, no display", Megabytes(rvx, "VmRSS"), "the limit", 50, "MB", 1);
    Report("Idle memory after 1,000 more cycles", Megabytes(rvx, "VmRSS"), "after 20 cycles", early, "MB", 1.02);
  }

  /// Sends a large attachment and receives it again.
  void PeakMemory(bool http, std::size_t megabytes, double limit) {
    const std::string block = Noise(kMegabyte);
    File plain("plain", File::Mode::Create);
    for (std::size_t i = 0; i < megabytes; ++i) plain.Write(block);
    TCompress::CompressFile("plain", "sendpkts/attachments/a-large-attachment$-$bin001001.pkt");
    DeleteFile("plain");

    WriteSettings(http, "both");
    test::AgentProcess rvx(site_.folder());
    Await(rvx, "End of cycle", 1);
    const fs::path received = "recvpkts/attachments/attach/a-large-attachment001001.bin";
    if (fs::file_size(received) != megabytes * kMegabyte) throw Exception("The attachment did not arrive whole");
    Report(fmt::format("Peak memory, {} MB attachment up and down over {}", megabytes, http ? "HTTP" : "FTP"),
           Megabytes(rvx, "VmHWM"), "the limit", limit, "MB", 1);
    Empty(received.parent_path());
    Empty("recvpkts/attachments");
  }

 private:
  static void Empty(const fs::path& folder) {
    for (const FolderEntry& entry : ListFolder(folder)) {
      if (!entry.is_folder) DeleteFile(folder / entry.name);
    }
  }

  static void Await(test::AgentProcess& rvx, std::string_view line, std::size_t times) {
    while (!rvx.WaitForOutput(line, times)) {
      if (!rvx.process().IsRunning()) throw Exception("rvx ended: " + rvx.Errors());
    }
  }

  static double Megabytes(test::AgentProcess& rvx, std::string_view figure) {
    const std::string status = ReplaceAll(ReadFile(fmt::format("/proc/{}/status", rvx.process().pid())), ":", "=");
    return StrToFloat(ReplaceAll(ValueOfName(SplitLines(status), figure).value_or(""), "kB", "")) / 1024;
  }

  fs::path SendFolder(bool http) const { return (http ? web_.files() : ftp_.files()) / "site01/send"; }

  void WriteSettings(bool http, std::string_view xtype) const {
    WriteFile(
        "qrprops.xml",
        fmt::format(
            "<root><clientlogin>{}</clientlogin><ftp>{}</ftp><slash>/</slash><ishttp>{}</ishttp>"
            "<httpurl>{}</httpurl><xtype>{}</xtype><maxpps>{}</maxpps><exchangeinterval>1</exchangeinterval></root>",
            test::Site::kConnection, ftp_.setting(), http, web_.url(), xtype, kPackets));
  }

  /// Its first cycle, which connects to the database, finds nothing to do.
  void StartAgent(bool http, std::string_view xtype) {
    Reset();
    WriteSettings(http, xtype);
    agent_ = std::make_unique<TfmRVXMain>(view_);
    agent_->LoadSettings();
    agent_->RunCycle();
  }

  void CycleUntilEmpty(const fs::path& queue) {
    agent_->RunCycle();
    if (!ListFolder(queue, "*.pkt").empty()) throw Exception("One cycle did not move every packet");
  }

  void Reset() {
    for (const fs::path& folder : {fs::path("recvpkts"), fs::path("recvpkts/xml"), SendFolder(true), SendFolder(false)})
      Empty(folder);
    site_.database().Run("truncate sendpkts, recvpkts;");
    // Each round offers the very packets of the last one, which the agent would know again and only delete.
    fs::remove_all("temp/inbox");
  }

  void QueuePackets() {
    Reset();
    StringList rows;
    for (int serial = 0; serial < kPackets; ++serial) {
      WriteFile("sendpkts/" + BaseName(serial) + ".pkt", packet_);
      rows.push_back("('" + BaseName(serial) + "')");
    }
    site_.database().Run("insert into sendpkts (pktdate) values " + Join(rows, ",") + ";");
    Shell("sync");
  }

  void OfferPackets(bool http) {
    Reset();
    for (int serial = 0; serial < kPackets; ++serial)
      WriteFile(SendFolder(http) / (BaseName(serial) + ".pkt"), packet_);
    Shell("sync");
  }

  static void WriteStatements(std::string_view statement) {
    std::string sql;
    for (int serial = 0; serial < kPackets; ++serial) sql += ReplaceAll(statement, "{}", BaseName(serial));
    WriteFile("peer.sql", sql);
  }

  void Lftp(std::string_view command) const {
    Shell(fmt::format("lftp -p {} -e '{}; quit' 127.0.0.1 >/dev/null", ftp_.port(), command));
  }

  test::Site site_{test::Engine::Postgres};
  test::FtpServer ftp_;
  test::WebServer web_;
  SilentView view_;
  std::unique_ptr<TfmRVXMain> agent_;
  std::string packet_ = TCompress::CompressStream(Noise(4096));
};

void Transfers() {
  Exchange exchange;
  Compare("Sending 1,000 packets", exchange.OurSending(false), exchange.PeerSending(), 1, 5);
  Compare("Receiving 1,000 packets", exchange.OurReceiving(false), exchange.PeerReceiving(), 1.25, 5);
  Compare("Sending 1,000 packets", exchange.OurSending(true), exchange.OurSending(false), 1, 5);
  Compare("Receiving 1,000 packets", exchange.OurReceiving(true), exchange.OurReceiving(false), 1, 5);
  exchange.IdleMemory();
  exchange.PeakMemory(false, 1024, 64);
  exchange.PeakMemory(true, 100, 400);
  exchange.PeakMemory(true, 220, 100);
}

void LongQueue() {
  const test::TempFolder queue;
  fs::current_path(queue.path());
  for (int serial = 0; serial < 100'000; ++serial) WriteFile(BaseName(serial) + ".pkt", "");
  const Contender ls{"ls -t", [] { Shell("ls -t >/dev/null"); }};
  Compare("Ordering 100,000 files", {"by time", [] { ListFilesByTime(".", "*.pkt", true); }}, ls, 2);
  Compare("Ordering 100,000 files", {"by priority and date", [] { PacketList({}).LoadPktList(".", "*.pkt", true); }},
          ls, 2);
}

/// The memory of deliveries of 15 busy days, 100,000 packets each, and a run that looks up what it fetches.
void LongMemory() {
  constexpr int kDays = 15, kPerDay = 100'000, kLookUps = 100;
  const test::TempFolder memory;
  for (int day = 0; day < kDays; ++day) {
    std::string lines;
    for (int serial = day * kPerDay; serial < (day + 1) * kPerDay; ++serial) {
      lines += fmt::format("202612{:02}\t{:032X}\t{}.pkt\n", day + 1, serial, BaseName(serial));
    }
    WriteFile(memory / fmt::format("202612{:02}.txt", day + 1), lines);
  }
  // A listing of 1,000 names, of which the run fetches the first 100.
  std::vector<std::string> listed;
  for (int serial = 0; serial < 1000; ++serial) listed.push_back(BaseName(serial * 1500) + ".pkt");
  const std::vector<std::string_view> names(listed.begin(), listed.end());
  WriteFile(memory / "wanted", Join(StringList(listed.begin(), listed.begin() + kLookUps), "\n") + "\n");
  const Contender ours{"look-ups", [&] {
                         DeliveryMemory run(memory.path());
                         run.Expect(names);
                         for (int next = 0; next < kLookUps; ++next) run.Find(listed[next]);
                       }};
  const Contender grep{
      "grep -F",
      [&] { Shell(fmt::format("cd {} && grep -h -F -f wanted 202612*.txt >/dev/null", memory.path().string())); }};
  Compare("Looking up 100 packets in 1,500,000 remembered", ours, grep, 2);
}

}  // namespace
}  // namespace rvx::bench

int main() {
  rvx::bench::LongMemory();
  rvx::bench::Transfers();
  rvx::bench::LongQueue();
}
