#include "ui/pictures.h"

#include <QPixmap>

#include "platform/error.h"
#include "platform/files.h"

namespace rvx {
namespace {

QImage Decode(const QByteArray& content, const QByteArray& format, const fs::path& file) {
  QImage image = QImage::fromData(content, format.constData());
  if (image.isNull()) throw Exception("Cannot read \"" + file.string() + "\" as a picture");
  return image;
}

}  // namespace

void PictureView::LoadFromFile(const fs::path& file) {
  const QByteArray content = QByteArray::fromStdString(ReadFile(file));
  const QByteArray format = QByteArray::fromStdString(file.extension().string()).mid(1).toLower();
  setPixmap(QPixmap::fromImage(Decode(content, format, file)));
  animation_.reset();
  content_.close();
  content_.setData(content);
  format_ = format;
}

void PictureView::SaveToFile(const fs::path& file) const { WriteFile(file, content_.data().toStdString()); }

void PictureView::Animate() {
  if (content_.data().isEmpty() || animation_) return;
  if (format_ != "gif") throw Exception("Only a GIF picture can be animated");
  animation_ = std::make_unique<QMovie>(&content_, format_);
  setMovie(animation_.get());
  animation_->start();
}

void Bitmap::LoadFromFile(const fs::path& file) {
  image = Decode(QByteArray::fromStdString(ReadFile(file)), "bmp", file);
}

}  // namespace rvx
