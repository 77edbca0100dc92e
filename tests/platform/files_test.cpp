#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST_F(Files, AStepBackIsTakenBesideALink) {
  const char* cases[][2] = {{"link/..", "."},         {"a/link/../b", "a/b"}, {"link/../b", "./b"},
                            {"a/./link/./../", "a/"}, {"../a/..", ".."},      {"./link/..", "."},
                            {"/link/../..", "/.."},   {"a/b/", "a/b/"},       {"", ""}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(WithoutStepsBack(path), fs::path(expected)) << path;
}

int OpenFailure(const fs::path& folder) {
  try {
    OpenFolder opened(folder);
    return 0;
  } catch (const EOSError& failure) {
    return failure.code();
  }
}

TEST_F(Files, AnOpenFolderActsOnItselfThoughItsPathIsSwappedForALink) {
  ForceDirectories("in/sub");
  ForceDirectories("other");
  for (const char* file : {"in/a", "in/b", "other/a", "other/b"}) WriteFile(file, file);
  fs::create_directory_symlink("in", "link");
  EXPECT_EQ(OpenFailure("link"), ELOOP);
  EXPECT_EQ(OpenFailure("in/a"), ENOTDIR);

  const OpenFolder folder("in");
  fs::rename("in", "was");
  fs::create_directory_symlink("other", "in");
  EXPECT_EQ(folder.List().size(), 3U);
  EXPECT_TRUE(folder.TryDeleteFile("a") && !folder.TryDeleteFile("sub"));
  folder.MoveOut("sub", "moved");
  EXPECT_TRUE(DirectoryExists("moved") && !FileExists("was/a"));
  EXPECT_EQ(ReadFile("other/a"), "other/a");

  // Another file system takes a file as a copy, and nothing else.
  char shared[] = "/dev/shm/files-test-XXXXXX";
  ASSERT_NE(mkdtemp(shared), nullptr);
  struct stat here {
  }, there{};
  ASSERT_EQ(stat(".", &here) + stat(shared, &there), 0);
  if (here.st_dev != there.st_dev) {
    folder.MoveOut("b", fs::path(shared) / "b");
    EXPECT_EQ(ReadFile(fs::path(shared) / "b"), "in/b");
    EXPECT_FALSE(FileExists("was/b"));
    ForceDirectories("was/folder");
    EXPECT_THROW(folder.MoveOut("folder", fs::path(shared) / "folder"), EOSError);
    EXPECT_TRUE(DirectoryExists("was/folder"));
  }
  fs::remove_all(shared);
}

}  // namespace
}  // namespace rvx
