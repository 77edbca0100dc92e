#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/net/download_ceiling.h"
#include "platform/zlib_stream.h"

namespace rvx {

/// How an operation on files ended. True when the output is whole.
struct CompressResult {
  enum class Outcome {
    Whole,
    /// The input is at fault: empty, cut short, corrupt, not of its announced size, or too large.
    BadInput,
    /// A local file could not be opened, read or written, which says nothing about the input's content.
    IoFailure,
  };

  Outcome outcome = Outcome::Whole;
  /// Why it is not whole.
  std::string reason;

  explicit operator bool() const { return outcome == Outcome::Whole; }
};

/// The compressed format of packets, cached structures and stored streams: the plain size in four bytes, low byte
/// first, then a zlib stream. Bytes after that are ignored.
class TCompress {
 public:
  // The file operations work in fixed memory and never throw. After a failure the output may be partly written.

  /// Does nothing to `output` when `input` is missing.
  static CompressResult CompressFile(const fs::path& input, const fs::path& output);
  /// When `input` is missing or has no size field, `output` keeps its content, or is created empty.
  static CompressResult DecompressFile(const fs::path& input, const fs::path& output);
  /// Writes into a file of the caller's, such as that of an AtomicFile, and never more than the announced size, nor
  /// more than `ceiling` lets in, if there is one: the announced size counts against it before the first byte.
  /// `on_progress` runs after each piece.
  static CompressResult DecompressInto(const fs::path& input, File& output, DownloadCeiling* ceiling = nullptr,
                                       const std::function<void()>& on_progress = {});

  // The stream operations throw ECompressError.

  static std::string CompressStream(std::string_view plain);
  /// With `utfdecode` the result is valid UTF-8, a stray byte being read as Latin-1. Without it, it is the bytes.
  static std::string DecompressStream(std::string_view compressed, bool utfdecode = false);
};

}  // namespace rvx
