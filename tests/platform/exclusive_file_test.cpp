#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "support/temp_folder.h"

namespace rvx::test {
namespace {

int RefusalOf(const fs::path& path) {
  try {
    const ExclusiveFile file(path);
    return 0;
  } catch (const EOSError& error) {
    return error.code();
  }
}

TEST(ExclusiveFile, IsRefusedWhileAnyoneHasTheFileOpen) {
  const TempFolder folder;
  const fs::path path = folder / "a.pkt";
  EXPECT_EQ(RefusalOf(path), ENOENT);
  {
    const File writer(path, File::Mode::Create);
    EXPECT_EQ(RefusalOf(path), EBUSY);
  }
  {
    const ExclusiveFile first(path);
    EXPECT_EQ(RefusalOf(path), EBUSY);
  }
  EXPECT_EQ(RefusalOf(path), 0);
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(RefusalOf(folder / "pipe"), EINVAL);
}

TEST(ExclusiveFile, HoldsOffAWriterAndSurvivesIt) {
  const TempFolder folder;
  const fs::path path = folder / "a.pkt";
  WriteFile(path, "content");
  const ExclusiveFile file(path);
  EXPECT_EQ(ReadFile(path), "content");
  EXPECT_FALSE(file.Disturbed());
  EXPECT_EQ(open(path.c_str(), O_WRONLY | O_NONBLOCK), -1);
  EXPECT_TRUE(file.Disturbed());
}

TEST(ExclusiveFile, NoticesThatItsNameWasGivenToAnotherFile) {
  const TempFolder folder;
  WriteFile(folder / "a.pkt", "old");
  const ExclusiveFile file(folder / "a.pkt");
  WriteFileAtomically(folder / "a.pkt", "new");
  EXPECT_TRUE(file.Disturbed());
}

TEST(ExclusiveFile, WithoutALeaseWaitsUntilTheFileHasSettled) {
  // Only its owner can lease a file. As root, the test plays another user; otherwise it has only an old file to try.
  if (geteuid() != 0) {
    EXPECT_EQ(RefusalOf("/etc/passwd"), 0);
    return;
  }

  const WorkingFolder folder;
  fs::permissions(folder.path(), fs::perms::all);
  for (const char* name : {"fresh", "settled"}) {
    WriteFile(name, "content");
    fs::permissions(name, fs::perms::all);
  }
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time("settled", now - ExclusiveFile::kSettleTime);
  fs::last_write_time("fresh", now + ExclusiveFile::kSettleTime);
  ASSERT_EQ(seteuid(65534), 0);
  EXPECT_EQ(RefusalOf("fresh"), EBUSY);
  EXPECT_EQ(RefusalOf("settled"), 0);
  ASSERT_EQ(seteuid(0), 0);
}

}  // namespace
}  // namespace rvx::test
