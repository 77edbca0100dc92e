#include "platform/leftovers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/temp_folder.h"

namespace rvx {
namespace {

class Leftovers : public testing::Test {
 protected:
  Leftovers() { ForceDirectories("shared"); }

  test::WorkingFolder folder_;
  const LeftoverNames masks_{{".rvx-*.tmp", "scratch*"}};
};

TEST_F(Leftovers, OnlyThoseOfGoneWritersAreRemoved) {
  WriteFile("shared/.rvx-old.tmp", "");
  WriteFile("shared/mine.txt", "");
  // Where no writer has ever registered, any may be writing.
  RemoveLeftovers("shared", masks_);
  EXPECT_TRUE(FileExists("shared/.rvx-old.tmp"));
  // A writer killed before it found anything, whose registration nobody holds now.
  ForceDirectories("shared.writers");
  WriteFile("shared.writers/0123.writer", "");
  {
    const FolderWriter first("shared", masks_);
    EXPECT_FALSE(FileExists("shared/.rvx-old.tmp"));
    WriteFile("shared/scratch1", "");
    const FolderWriter second("shared", masks_);
    RemoveLeftovers("shared", masks_);
    EXPECT_TRUE(FileExists("shared/scratch1"));
  }
  // With no writer left, what they leave is nobody's.
  RemoveLeftovers("shared", masks_);
  EXPECT_FALSE(FileExists("shared/scratch1"));
  EXPECT_TRUE(FileExists("shared/mine.txt"));
  const FolderWriter last("shared", masks_);
  EXPECT_EQ(ListFolder("shared.writers").size(), 1U);
}

TEST_F(Leftovers, AWriterThatRegistersWhileOthersCleanKeepsItsFiles) {
  std::atomic<bool> done = false;
  std::thread cleaner([&] {
    while (!done) RemoveLeftovers("shared", masks_);
  });
  int lost = 0;
  for (int round = 0; round < 2'000; ++round) {
    const FolderWriter writer("shared", masks_);
    const fs::path file = "shared/scratch" + std::to_string(round);
    WriteFile(file, "");
    std::this_thread::yield();
    if (!FileExists(file)) ++lost;
    DeleteFile(file);
  }
  done = true;
  cleaner.join();
  EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace rvx
