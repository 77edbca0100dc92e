#include "platform/zlib_stream.h"

#define ZLIB_CONST
#include <fmt/core.h>
#include <zlib.h>

#include <array>
#include <memory>
#include <new>

namespace rvx {
namespace {

using StreamEnder = std::unique_ptr<z_stream, int (*)(z_stream*)>;

/// Gives the stream the next piece once it has used up the last. False at the end of the source.
bool Refill(z_stream& stream, const ByteSource& source) {
  if (stream.avail_in > 0) return true;
  const std::string_view piece = source();
  stream.next_in = reinterpret_cast<const Bytef*>(piece.data());
  stream.avail_in = static_cast<uInt>(piece.size());
  return !piece.empty();
}

/// Runs `step` once, hands its output to `sink` and answers its status.
int Advance(z_stream& stream, int (*step)(z_stream*, int), int flush, const ByteSink& sink) {
  std::array<char, 64 * 1024> output;
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = output.size();
  const int status = step(&stream, flush);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  if (stream.avail_out < output.size()) sink({output.data(), output.size() - stream.avail_out});
  return status;
}

}  // namespace

void Deflate(const ByteSource& source, const ByteSink& sink) {
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
  const StreamEnder ender(&stream, deflateEnd);
  while (Refill(stream, source)) Advance(stream, deflate, Z_NO_FLUSH, sink);
  while (Advance(stream, deflate, Z_FINISH, sink) == Z_OK) continue;
}

void Inflate(const ByteSource& source, const ByteSink& sink) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  const StreamEnder ender(&stream, inflateEnd);
  int status = Z_OK;
  while (status == Z_OK) {
    // At the end of the source there may still be output to fetch; after that zlib answers Z_BUF_ERROR.
    Refill(stream, source);
    status = Advance(stream, inflate, Z_NO_FLUSH, sink);
  }
  if (status == Z_STREAM_END) return;
  if (status == Z_BUF_ERROR) throw ECompressError("The compressed data is cut short");
  throw ECompressError(fmt::format("The compressed data is damaged: {}", stream.msg ? stream.msg : zError(status)));
}

}  // namespace rvx
