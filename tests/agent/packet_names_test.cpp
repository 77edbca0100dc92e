#include "agent/packet_names.h"

#include <gmock/gmock.h>

#include "agent/packet_list.h"
#include "platform/error.h"
#include "support/temp_folder.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;

const std::string kDate = "2024010112000000010001";

TEST(PacketNames, TheLengthSaysWhereSitesAndPriorityStand) {
  const struct {
    std::string tail;
    int width;
    std::string sender;
    int receiver;
    int priority;
  } cases[] = {
      {"07", 3, "01", 7, 99},     {"1207", 3, "12", 7, 99},         {"91207", 3, "12", 7, 99},
      {"0051207", 3, "12", 7, 5}, {"012107", 2, "012", 107, 99},    {"001012007", 2, "012", 7, 1},
      {"107", 3, "001", 107, 99}, {"00120345", 4, "0012", 345, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(PacketSender(kDate + c.tail, c.width), c.sender);
    EXPECT_EQ(PacketReceiver(kDate + c.tail, c.width), c.receiver);
    EXPECT_EQ(PacketPriority(kDate + c.tail + ".pkt"), c.priority);
  }
  EXPECT_EQ(AttachmentReceiver(std::string(21, 'x') + "107", 3), 7);
  EXPECT_EQ(AttachmentReceiver(std::string(22, 'x') + "107", 3), 107);
}

TEST(PacketNames, OnlyDigitsMakeANumber) {
  for (const std::string site : {"x1", "-1", " 1", "$1"}) {
    EXPECT_THROW(PacketReceiver(kDate + "01" + site, 2), EConvertError) << site;
  }
  EXPECT_THROW(PacketPriority(kDate + "0x10102.pkt"), EConvertError);
  EXPECT_THROW(PacketReceiver(BaseName("a"), 2), EConvertError);
}

TEST(PacketNames, AFileAttachmentNamesItsRecord) {
  const auto fields = [](const char* name) {
    const auto r = AttachmentRecord::FromName(name, 2);
    return Join({r.transid, r.recordid, r.attachmentid, r.attachmentfile, r.fromsite}, "|");
  };
  EXPECT_EQ(fields("A$$T-R-report$-$pdf0102.pkt"), "T|R|A|report.pdf|01");
  EXPECT_EQ(fields("T-R-my-file$-$txt0305.pkt"), "T|R||my-file.txt|03");
  EXPECT_EQ(fields("T-R-old.pkt.copy$-$txt0305.pkt"), "T|R||old.pkt.copy.txt|03");
  EXPECT_EQ(fields("plain$-$txt0305.pkt"), "|||plain.txt|03");
  EXPECT_THROW(fields("short$-$102.pkt"), EConvertError);
}

TEST(PacketList, OrdersByPriorityThenDateAndLeavesOutWhatItCannotOrder) {
  const std::string later = "2024010112000100010001";
  StringList refused;
  PacketList list([&](const std::string& name, const std::string&) { refused.push_back(name); });
  list.LoadPktListFromNames({"a/b/" + later + "0102.pkt", kDate + "1000102.pkt", kDate + "0x10102.pkt",
                             "a\\" + later + "0050102.pkt", kDate + "0102.pkt"});
  EXPECT_THAT(list.TakeNames(),
              ElementsAre(later + "0050102.pkt", kDate + "0102.pkt", later + "0102.pkt", kDate + "1000102.pkt"));
  EXPECT_THAT(refused, ElementsAre(kDate + "0x10102.pkt"));

  StringList names = {"x/b.sql", "C.sql", "y\\a.sql"};
  ResolveFileNames(names);
  EXPECT_THAT(names, ElementsAre("a.sql", "b.sql", "C.sql"));
}

TEST(PacketList, AFolderIsListedOldestFirst) {
  const TempFolder folder;
  auto time = fs::file_time_type::clock::now();
  for (const char* name : {"b.pkt", "empty.pkt", "C.PKT", "a.pkt", "other.txt"}) {
    WriteFile(folder / name, name[0] == 'e' ? "" : "x");
    fs::last_write_time(folder / name, time += std::chrono::seconds(4));
  }
  ForceDirectories(folder / "folder.pkt");
  EXPECT_THAT(ListFilesByTime(folder.path(), "*.pkt", true), ElementsAre("b.pkt", "empty.pkt", "C.PKT", "a.pkt"));
  EXPECT_THAT(ListFilesByTime(folder.path(), "*.pkt", false), ElementsAre("b.pkt", "C.PKT", "a.pkt"));
}

}  // namespace
}  // namespace rvx::test
