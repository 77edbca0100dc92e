#include "platform/net/download_ceiling.h"

#include <gmock/gmock.h>
#include <sys/statvfs.h>

#include <algorithm>

#include "support/errors.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

using test::ErrorOf;
using testing::HasSubstr;

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

std::uint64_t FreeSpace(const File& file) {
  struct statvfs disk {};
  EXPECT_EQ(fstatvfs(file.descriptor(), &disk), 0);
  return std::uint64_t{disk.f_bavail} * disk.f_frsize;
}

// Nothing is written: the ceiling only counts, so the disk's real free space can be used.
TEST(DownloadCeiling, KeepsRoomOnTheDiskAndCutsOffASizeThatWasNotTold) {
  const test::TempFolder folder;
  const File file(folder / "download", File::Mode::Create);
  const std::uint64_t free = FreeSpace(file);
  const std::uint64_t room = free > DownloadCeiling::kRoomKept ? free - DownloadCeiling::kRoomKept : 0;

  DownloadCeiling told(file);
  // Other work on the machine may change the free space a little meanwhile.
  EXPECT_NO_THROW(told.Count(room > 64 * kMegabyte ? room - 64 * kMegabyte : 0, true));
  EXPECT_THAT(ErrorOf([&] { told.Count(128 * kMegabyte, true); }), HasSubstr("would leave less than 1024 MB free"));

  DownloadCeiling untold(file);
  EXPECT_NO_THROW(untold.Count(std::min(room, DownloadCeiling::kLongestUnsized) / 2, false));
  EXPECT_THAT(ErrorOf([&] { untold.Count(DownloadCeiling::kLongestUnsized, false); }),
              HasSubstr("longer than 1024 MB, and the server did not tell"));
}

}  // namespace
}  // namespace rvx
