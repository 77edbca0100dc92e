#include <fmt/chrono.h>
#include <gmock/gmock.h>

#include "agent/transfer/delivery_memory.h"
#include "platform/date_time.h"
#include "platform/strings.h"
#include "support/temp_folder.h"

namespace rvx::test {
namespace {

using testing::ElementsAre, testing::IsEmpty, testing::Optional, testing::Field;

constexpr std::string_view kDigest = "0123456789ABCDEF0123456789ABCDEF";
constexpr std::string_view kOther = "FEDCBA9876543210FEDCBA9876543210";

/// A memory over a folder of its own, on a clock that the test moves a day at a time.
class DeliveryMemoryTest : public testing::Test {
 protected:
  ~DeliveryMemoryTest() override { ShiftWallClock({}); }

  /// Moves the clock to that many days from now, and answers that day's name.
  std::string Day(int days) {
    ShiftWallClock(std::chrono::days(days));
    return fmt::format("{:%Y%m%d}", std::chrono::floor<std::chrono::days>(WallClock()));
  }
  /// Remembers a file of its own on each of these days, so that they hold something.
  void FillDays(int first, int last) {
    for (int day = first; day <= last; ++day) {
      Day(day);
      DeliveryMemory(folder.path()).Add(fmt::format("filler{}.pkt", day), std::string(kOther));
    }
  }
  std::optional<DeliveryMemory::Entry> Find(const std::string& name) const {
    return DeliveryMemory(folder.path()).Find(name);
  }
  StringList Files() const {
    StringList names;
    for (const FolderEntry& entry : ListFolder(folder.path())) names.push_back(entry.name);
    std::ranges::sort(names);
    return names;
  }

  TempFolder folder;
};

/// A file is known for 14 days after its last copy was seen, where those days hold something: a day that holds
/// nothing does not count, so the memory of a site that was shut for weeks stays.
TEST_F(DeliveryMemoryTest, AFileIsKnownUntilFourteenDaysWithDeliveriesHaveGoneByWithoutACopyOfIt) {
  const std::string first = Day(0);
  DeliveryMemory(folder.path()).Add("a.pkt", std::string(kDigest));
  FillDays(1, 10);
  // A copy seen on day 10 keeps it for 14 days from there.
  DeliveryMemory seen(folder.path());
  seen.Add("a.pkt", std::string(kDigest), seen.Find("a.pkt"));
  FillDays(11, 24);
  DeliveryMemory(folder.path()).Prune();
  EXPECT_THAT(Find("a.pkt"), Optional(Field(&DeliveryMemory::Entry::since, first)));
  FillDays(25, 25);
  DeliveryMemory(folder.path()).Prune();
  EXPECT_EQ(Find("a.pkt"), std::nullopt);
  EXPECT_EQ(Find("filler10.pkt"), std::nullopt);
  EXPECT_NE(Find("filler11.pkt"), std::nullopt);

  TempFolder shut;
  Day(0);
  DeliveryMemory(shut.path()).Add("a.pkt", std::string(kDigest));
  Day(30);
  DeliveryMemory(shut.path()).Prune();
  EXPECT_NE(DeliveryMemory(shut.path()).Find("a.pkt"), std::nullopt);
}

/// A run 15 days ahead makes a day of its own, and forgets nothing that is less than 14 days old by the right clock.
TEST_F(DeliveryMemoryTest, ARunWithTheClockAheadForgetsNothingRecent) {
  FillDays(-14, 0);
  Day(15);
  DeliveryMemory ahead(folder.path());
  ahead.Add("a.pkt", std::string(kDigest));
  ahead.Prune();
  Day(0);
  DeliveryMemory(folder.path()).Prune();
  for (const char* name : {"filler-13.pkt", "filler0.pkt", "a.pkt"}) EXPECT_NE(Find(name), std::nullopt) << name;
}

/// A clock that runs ahead leaves a day in the future. Up to 28 days ahead it counts as today's, and takes today's
/// lines; further ahead, it is taken for a clock that was wildly wrong.
TEST_F(DeliveryMemoryTest, ADayAheadOfTheClockCountsAsTodaysWithinFourWeeks) {
  for (const int ahead : {28, 29}) {
    SCOPED_TRACE(ahead);
    TempFolder own;
    const std::string future = Day(ahead);
    DeliveryMemory(own.path()).Add("a.pkt", std::string(kDigest));
    const std::string today = Day(0);
    DeliveryMemory memory(own.path());
    memory.Add("b.pkt", std::string(kDigest));
    memory.Prune();
    const std::string b_day = ahead == 28 ? future : today;
    EXPECT_THAT(memory.Find("b.pkt"), Optional(Field(&DeliveryMemory::Entry::seen, b_day)));
    EXPECT_THAT(memory.Find("a.pkt"), Optional(Field(&DeliveryMemory::Entry::seen, future)));
  }
}

/// A site that upgrades keeps what the earlier form, a folder a day and a file a packet, remembers, until it is old.
TEST_F(DeliveryMemoryTest, TheEarlierFormIsReadAndPrunedByTheSameRules) {
  const std::string old = Day(-1);
  ForceDirectories(folder / old);
  WriteFile(folder / old / "a.pkt", "fingerprint=" + std::string(kDigest) + "\nrecorded=\n");
  Day(0);
  DeliveryMemory(folder.path()).Add("a.pkt", std::string(kOther));
  EXPECT_THAT(Find("a.pkt"), Optional(Field(&DeliveryMemory::Entry::fingerprint, std::string(kOther))));
  WriteFile(folder / old / "b.pkt", "fingerprint=" + std::string(kDigest) + "\n");
  EXPECT_THAT(Find("b.pkt"), Optional(Field(&DeliveryMemory::Entry::since, old)));

  FillDays(1, 13);
  DeliveryMemory(folder.path()).Prune();
  EXPECT_NE(Find("b.pkt"), std::nullopt);
  FillDays(14, 14);
  DeliveryMemory(folder.path()).Prune();
  EXPECT_EQ(Find("b.pkt"), std::nullopt);
  EXPECT_FALSE(DirectoryExists(folder / old));
}

TEST_F(DeliveryMemoryTest, ACopySeenAgainOnTheSameDayAddsNoLine) {
  const std::string today = Day(0);
  DeliveryMemory memory(folder.path());
  memory.Add("a.pkt", std::string(kDigest));
  memory.Add("a.pkt", std::string(kDigest), memory.Find("a.pkt"));
  EXPECT_THAT(Files(), ElementsAre(today + ".txt"));
  EXPECT_THAT(SplitLines(ReadFile(folder / (today + ".txt"))),
              ElementsAre(today + "\t" + std::string(kDigest) + "\ta.pkt"));
}

/// Another copy of the agent appends to the same files; a line cut short, or not a line of ours, is passed over.
TEST_F(DeliveryMemoryTest, WhatAnotherCopyAppendsIsFoundAndALineCutShortSpoilsNoOther) {
  const std::string today = Day(0);
  DeliveryMemory ours(folder.path());
  ours.Expect({"a.pkt", "b.pkt", "c.pkt"});
  ours.Add("a.pkt", std::string(kDigest));
  EXPECT_NE(ours.Find("a.pkt"), std::nullopt);
  EXPECT_EQ(ours.Find("b.pkt"), std::nullopt);

  AppendToFile(folder / (today + ".txt"), "garbage\n" + today + "\t0123");
  DeliveryMemory(folder.path()).Add("b.pkt", std::string(kOther));
  DeliveryMemory(folder.path()).Add("d.pkt", std::string(kOther));
  EXPECT_THAT(ours.Find("b.pkt"), Optional(Field(&DeliveryMemory::Entry::fingerprint, std::string(kOther))));
  EXPECT_THAT(ours.Find("a.pkt"), Optional(Field(&DeliveryMemory::Entry::fingerprint, std::string(kDigest))));
  EXPECT_EQ(ours.Find("c.pkt"), std::nullopt);
}

}  // namespace
}  // namespace rvx::test
