#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/error.h"
#include "support/errors.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

class Files : public testing::Test {
 protected:
  ~Files() override { SetFileStepHook({}); }

  test::WorkingFolder folder_;
};

TEST_F(Files, AFailedReplacementLeavesTheOldFileAndNothingElse) {
  WriteFile("a", "old");
  for (const FileStep failing : {FileStep::Create, FileStep::Write, FileStep::Sync, FileStep::Rename}) {
    SetFileStepHook([=](FileStep step, const fs::path&) {
      if (step == failing) throw EOSError("Injected", ENOSPC);
    });
    EXPECT_THROW(WriteFileAtomically("a", "new"), EOSError);
    EXPECT_EQ(ReadFile("a"), "old");
    EXPECT_EQ(ListFolder(".").size(), 1U);
  }
}

TEST_F(Files, AReplacementIsFlushedAroundItsRenameAndStaysPrivate) {
  constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  WriteFile("a", "old");
  fs::permissions("a", kPrivate);
  std::vector<FileStep> steps;
  SetFileStepHook([&](FileStep step, const fs::path&) { steps.push_back(step); });
  WriteFileAtomically("a", "new");

  using enum FileStep;
  EXPECT_EQ(steps, (std::vector{Create, Write, Sync, Rename, Sync}));
  EXPECT_EQ(ReadFile("a"), "new");
  EXPECT_EQ(fs::status("a").permissions(), kPrivate);
}

TEST_F(Files, CopyingAndMovingRespectAnExistingTarget) {
  const std::string large(200'000, 'x');
  WriteFile("a", large);
  WriteFile("b", "b");
  EXPECT_THROW(CopyFile("a", "b", IfExists::Fail), EOSError);
  EXPECT_THROW(MoveFile("a", "b", IfExists::Fail), EOSError);
  EXPECT_EQ(ReadFile("b"), "b");

  CopyFile("a", "b");
  MoveFile("b", "c");
  EXPECT_EQ(ReadFile("c"), large);
  EXPECT_EQ(test::ErrorOf([] { ReadFile("b"); }), "Cannot open file \"b\": No such file or directory");
}

TEST_F(Files, ListingTellsLinksAndFolders) {
  ForceDirectories(LocalPath("in\\sub"));
  fs::create_directory_symlink("sub", "in/link.DIR");
  fs::create_symlink("nothing", "in/dangling");
  EXPECT_EQ(ListFolder("in", "*.*").size(), 3U);
  const auto links = ListFolder("in", "*.dir");
  ASSERT_EQ(links.size(), 1U);
  EXPECT_TRUE(links[0].is_folder && links[0].is_link);
  EXPECT_TRUE(ListFolder("missing").empty());
}

TEST_F(Files, PlainNamesCannotLeaveTheirFolder) {
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "a\r\nDELE b"}) EXPECT_FALSE(IsPlainFileName(name)) << name;
  EXPECT_TRUE(IsPlainFileName("Käse & Brot..txt"));
}

}  // namespace
}  // namespace rvx
