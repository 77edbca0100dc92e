#include "platform/net/download_ceiling.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <array>
#include <optional>
#include <string>

#include "support/errors.h"
#include "support/small_disk.h"

namespace rvx {
namespace {

using test::ErrorOf;
using testing::HasSubstr;

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;

TEST(DownloadCeiling, KeepsFreeAShareOfASmallDiskAndAGigabyteOfALargeOne) {
  const struct {
    std::uint64_t disk;
    std::uint64_t reserve;
  } cases[] = {
      {600 * kMegabyte, 30 * kMegabyte},
      {2 * kGigabyte, 2 * kGigabyte / 20},
      {20 * kGigabyte, kGigabyte},
      {500 * kGigabyte, kGigabyte},
  };
  for (const auto& [disk, reserve] : cases) EXPECT_EQ(DownloadCeiling::ReserveOf(disk), reserve) << disk;
}

/// Writes 64 KB at a time through the ceiling, until it or the disk refuses. Answers why.
class CountedFile {
 public:
  CountedFile(const fs::path& path, std::optional<std::uint64_t> told = std::nullopt)
      : file_(path, File::Mode::Create), ceiling_(file_), told_(told) {
    if (told_) ceiling_.Tell(*told_);
  }

  /// False once refused.
  bool WritePiece() {
    if (refusal_) return false;
    try {
      ceiling_.Count(piece_.size(), told_.has_value());
      file_.Write(piece_);
    } catch (const Exception& error) {
      refusal_ = error.what();
    }
    return !refusal_;
  }
  void WriteUntilRefused() {
    while (WritePiece()) {
    }
  }

  std::uint64_t size() const { return file_.Size(); }
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  File file_;
  DownloadCeiling ceiling_;
  std::optional<std::uint64_t> told_;
  std::string piece_ = std::string(64 * 1024, 'x');
  std::optional<std::string> refusal_;
};

TEST(DownloadCeiling, OnASmallDiskADownloadStopsAtItsReserve) {
  const test::SmallDisk disk(200 * kMegabyte);
  const std::uint64_t room = disk.Free() - 10 * kMegabyte;
  CountedFile download(disk / "download");
  download.WriteUntilRefused();
  EXPECT_THAT(download.refusal().value_or(""), HasSubstr("would leave less than 10 MB free on the disk"));
  EXPECT_GT(download.size(), room - kMegabyte);
  EXPECT_GE(disk.Free(), 10 * kMegabyte);
}

/// Each reads the same room when it starts, and they write by turns.
TEST(DownloadCeiling, TwoDownloadsAtOnceLeaveTheReserveFree) {
  const test::SmallDisk disk(200 * kMegabyte);
  CountedFile first(disk / "first");
  CountedFile second(disk / "second");
  const std::array downloads{&first, &second};
  for (bool going = true; going;) {
    going = false;
    for (CountedFile* download : downloads) going = download->WritePiece() || going;
  }
  for (const CountedFile* download : downloads) {
    EXPECT_THAT(download->refusal().value_or(""), HasSubstr("would leave less than 10 MB free"));
  }
  EXPECT_GE(disk.Free(), 10 * kMegabyte);
  EXPECT_GT(first.size() + second.size(), 160 * kMegabyte);
}

TEST(DownloadCeiling, ATellSizeCountsAgainstTheRoomAsItIs) {
  test::SmallDisk disk(100 * kMegabyte);
  const std::uint64_t room = disk.Free() - 5 * kMegabyte;
  EXPECT_THAT(ErrorOf([&] { const CountedFile large(disk / "large", room + kMegabyte); }),
              HasSubstr(fmt::format("needs {} MB, and the disk has room for {} MB beside the 5 MB kept free",
                                    room / kMegabyte + 1, room / kMegabyte)));
  EXPECT_EQ(fs::file_size(disk / "large"), 0);

  // One that fits is let in, until something else takes the room that its rest needs.
  CountedFile fits(disk / "fits", room - kMegabyte);
  for (int piece = 0; piece < 16; ++piece) ASSERT_TRUE(fits.WritePiece());
  disk.LeaveFree(5 * kMegabyte + room / 2);
  fits.WriteUntilRefused();
  EXPECT_THAT(fits.refusal().value_or(""), HasSubstr("and the disk has room for"));
  EXPECT_LE(fits.size(), DownloadCeiling::kLongestUnmeasured);
}

TEST(DownloadCeiling, CutsOffASizeThatWasNotTold) {
  const test::SmallDisk disk(10 * kGigabyte);
  File file(disk / "download", File::Mode::Create);
  DownloadCeiling untold(file);
  // Counted without writing, so nothing fills the disk.
  EXPECT_NO_THROW(untold.Count(DownloadCeiling::kLongestUnsized - 1, false));
  EXPECT_THAT(ErrorOf([&] { untold.Count(2, false); }), HasSubstr("longer than 1024 MB, and the server did not tell"));

  DownloadCeiling told(file);
  EXPECT_NO_THROW(told.Count(DownloadCeiling::kLongestUnsized + 1, true));
}

}  // namespace
}  // namespace rvx
