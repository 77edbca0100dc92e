#include "platform/net/upload_body.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace rvx {

FileBody::FileBody(File& file) : file_(file), size_(file.Size()) { FileBody::Rewind(); }

std::size_t FileBody::Read(std::span<char> buffer) {
  const std::size_t count = file_.Read(buffer);
  position_ += count;
  if (position_ > size_ || (count < buffer.size() && position_ < size_)) {
    throw Exception(fmt::format("The file \"{}\" changed while it was being sent.", file_.path().string()));
  }
  return count;
}

void FileBody::Rewind() {
  if (lseek(file_.descriptor(), 0, SEEK_SET) < 0) {
    throw EOSError(fmt::format("Cannot read file \"{}\"", file_.path().string()), errno);
  }
  position_ = 0;
}

}  // namespace rvx
