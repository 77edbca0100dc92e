#include <gmock/gmock.h>

#include "agent/transfer/context.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;

TEST(Places, AFileThatIsRefusedTakesNoPlaceUntilItIsRefusedAgain) {
  TransferMemory memory;
  Places first(memory, "send", 2);
  first.Took("cut", Fared::Refused);
  first.Took("absent", Fared::Refused);
  EXPECT_EQ(first.Count(), 2U);
  first.Took("stalls", Fared::Broke);
  EXPECT_EQ(first.Count(), 1U);

  Places second(memory, "send", 2);
  second.Took("cut", Fared::Refused);
  EXPECT_EQ(second.Count(), 1U);
  second.Took("absent", Fared::Moved);
  EXPECT_FALSE(second.Left());

  // Each folder keeps its own.
  Places other(memory, "images", 1);
  other.Took("cut", Fared::Refused);
  EXPECT_TRUE(other.Left());
}

TEST(Places, FilesThatFailedComeLastTheOneTriedLongestAgoFirst) {
  TransferMemory memory;
  Places places(memory, "send", 9);
  for (const char* name : {"b", "d", "a"}) places.Took(name, Fared::Refused);
  places.Took("c", Fared::Moved);

  StringList names = {"a", "b", "c", "d", "e"};
  memory.PutFailuresLast("send", names, 9);
  EXPECT_THAT(names, ElementsAre("c", "e", "b", "d", "a"));

  // A failure of a file that is no longer listed is forgotten, so that a new file of that name starts afresh.
  names = {"a", "e"};
  memory.PutFailuresLast("send", names, 9);
  names = {"a", "b", "e"};
  memory.PutFailuresLast("send", names, 9);
  EXPECT_THAT(names, ElementsAre("b", "e", "a"));
  EXPECT_FALSE(memory.FailedBefore("send", "b"));
  EXPECT_TRUE(memory.FailedBefore("send", "a"));
}

TEST(Places, TheFileTriedLongestAgoHasTheLastPlaceAndWhereThereIsOneTakesTurnsWithTheOthers) {
  for (const std::size_t room : {3, 1}) {
    TransferMemory memory;
    StringList names = {"a", "b", "c", "d", "e"};
    memory.PutFailuresLast("send", names, room);
    for (const char* name : {"b", "a"}) Places(memory, "send", room).Took(name, Fared::Refused);

    StringList last;
    for (int run = 0; run < 4; ++run) {
      names = {"a", "b", "c", "d", "e"};
      memory.PutFailuresLast("send", names, room);
      const std::string name = names[room - 1];
      last.push_back(name);
      // A file that failed fails again; the others move.
      Places(memory, "send", room).Took(name, memory.FailedBefore("send", name) ? Fared::Refused : Fared::Moved);
    }
    if (room == 1) {
      EXPECT_THAT(last, ElementsAre("b", "c", "a", "c"));
    } else {
      EXPECT_THAT(last, ElementsAre("b", "a", "b", "a"));
    }
  }
}

TEST(Places, ARunTriesOnlySoManyFilesThatFailForTheFirstTime) {
  TransferMemory memory;
  Places before(memory, "send", 9);
  before.Took("old", Fared::Broke);

  Places places(memory, "send", 2);
  for (std::size_t i = 0; i < kFirstFailures; ++i) {
    EXPECT_TRUE(places.Tries("new"));
    places.Took("absent" + std::to_string(i), Fared::Refused);
  }
  EXPECT_EQ(places.Count(), 2U);
  EXPECT_FALSE(places.Tries("new"));
  EXPECT_TRUE(places.Tries("old"));

  // Where only failures take places, a whole file takes none.
  Places patches(memory, "patches", 1, Places::Takers::Failures);
  patches.Took("a.sql", Fared::Moved);
  EXPECT_TRUE(patches.Left());
  patches.Took("b.sql", Fared::Broke);
  EXPECT_FALSE(patches.Left());
}

TEST(Places, KnownFilesTakeNoPlaceUpToABoundAndLeaveTheFirstFailuresAlone) {
  TransferMemory memory;
  Places places(memory, "send", 2);
  for (std::size_t i = 0; i < kFirstFailures; ++i) places.Took("known" + std::to_string(i), Fared::Known);
  EXPECT_EQ(places.Count(), 2U);
  // A whole file behind them is still tried, and so is a new failure.
  EXPECT_TRUE(places.Tries("new"));
  places.Took("absent", Fared::Refused);
  EXPECT_EQ(places.Count(), 2U);
  places.Took("one more known", Fared::Known);
  EXPECT_EQ(places.Count(), 1U);
  EXPECT_TRUE(memory.FailedBefore("send", "known0"));
}

}  // namespace
}  // namespace rvx::test
