#pragma once

#include <cstdint>
#include <span>

#include "platform/files.h"

namespace rvx {

/// Bytes to send. They are read piece by piece, and again from the start after a redirect or a lost connection.
class UploadBody {
 public:
  virtual ~UploadBody() = default;
  virtual std::uint64_t Size() const = 0;
  /// Fills the start of `buffer` and answers the number of bytes; 0 at the end.
  virtual std::size_t Read(std::span<char> buffer) = 0;
  virtual void Rewind() = 0;
};

/// The whole of an open file, which must outlive it. Reading throws when the file's size has changed.
class FileBody : public UploadBody {
 public:
  explicit FileBody(File& file);
  std::uint64_t Size() const override { return size_; }
  /// Fills all of `buffer` unless the file ends first.
  std::size_t Read(std::span<char> buffer) override;
  void Rewind() override;

 private:
  File& file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

}  // namespace rvx
