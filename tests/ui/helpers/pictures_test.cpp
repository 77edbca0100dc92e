#include "ui/pictures.h"

#include "platform/error.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "ui/helpers/offscreen.h"

namespace rvx {
namespace {

using namespace std::string_view_literals;
using Pictures = test::Offscreen;

TEST_F(Pictures, LoadByExtensionAndSaveByteForByte) {
  const test::WorkingFolder folder;
  QImage drawn(7, 5, QImage::Format_RGB32);
  drawn.fill(Qt::red);
  ASSERT_TRUE(drawn.save("a.JPG") && drawn.save("a.bmp"));
  WriteFile("broken.png", "no picture");

  PictureView view;
  view.LoadFromFile("a.JPG");
  EXPECT_THROW(view.LoadFromFile("broken.png"), Exception);
  EXPECT_EQ(view.pixmap().size(), QSize(7, 5));
  view.SaveToFile("copy");
  EXPECT_EQ(ReadFile("copy"), ReadFile("a.JPG"));
  EXPECT_THROW(view.Animate(), Exception);

  Bitmap bitmap;
  bitmap.LoadFromFile("a.bmp");
  EXPECT_EQ(bitmap.image.pixelColor(0, 0), Qt::red);
}

TEST_F(Pictures, GifsAreAnimated) {
  const test::WorkingFolder folder;
  WriteFile("dot.gif", "GIF89a\1\0\1\0\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0\1\0\1\0\0\2\2D\1\0;"sv);
  PictureView view;
  view.Animate();
  EXPECT_EQ(view.movie(), nullptr);
  view.LoadFromFile("dot.gif");
  view.Animate();
  ASSERT_NE(view.movie(), nullptr);
  EXPECT_EQ(view.movie()->currentImage().size(), QSize(1, 1));
}

}  // namespace
}  // namespace rvx
