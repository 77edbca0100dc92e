#pragma once

// What the provider needs of pictures. src/ui/pictures.h implements it. Failures throw Exception.

#include <filesystem>

namespace rvx {

/// A control that shows a picture.
class TImage {
 public:
  virtual ~TImage() = default;
  /// The extension tells the format. After a failure the old picture stays.
  virtual void LoadFromFile(const std::filesystem::path& file) = 0;
  /// Writes the picture in its own format, whatever the extension.
  virtual void SaveToFile(const std::filesystem::path& file) const = 0;
  /// Starts the animation of a GIF picture. An empty control is left alone, and another kind of picture throws.
  virtual void Animate() = 0;
};

class TBitmap {
 public:
  virtual ~TBitmap() = default;
  virtual void LoadFromFile(const std::filesystem::path& file) = 0;
};

}  // namespace rvx
