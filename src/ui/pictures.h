#pragma once

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <memory>

#include "provider/pictures.h"

namespace rvx {

/// Keeps the bytes of the file that it shows, so that saving loses nothing.
class PictureView : public QLabel, public TImage {
 public:
  using QLabel::QLabel;

  void LoadFromFile(const std::filesystem::path& file) override;
  void SaveToFile(const std::filesystem::path& file) const override;
  void Animate() override;

 private:
  QBuffer content_;
  QByteArray format_;
  std::unique_ptr<QMovie> animation_;
};

class Bitmap : public TBitmap {
 public:
  void LoadFromFile(const std::filesystem::path& file) override;

  QImage image;
};

}  // namespace rvx
